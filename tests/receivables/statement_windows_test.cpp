// The receivables windows around the entries: the debit journal form, the statements
// with their jobs, the statement summaries with their rights, and the options of the
// credit adjustment notice.
#include <gtest/gtest.h>

#include <filesystem>

#include "accounts/invoicing/invoice_run.h"
#include "accounts/receivables/posting.h"
#include "accounts/receivables/receivables_windows.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/dbjnl.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/pcjfile.h"
#include "dictionary/tables/stmnt.h"
#include "dictionary/tables/stmsum.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "services/mail/email_send.h"
#include "services/settings/settings_access.h"
#include "tests/receivables/books_fixture.h"
#include "tests/report/report_pages.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

static auto* const statementWindowsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("pcj_statements"));

namespace {

class StatementWindows : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::setUpBooks();
    test::emptyTables({"DBJNL", "STMSUM", "SYSTABLE"});  // the books keep their job in accounts
  }
};

TEST_F(StatementWindows, DebitJournalIsStoredAndNothingElse) {
  const auto before = test::balances();
  for (int attempt = 0; attempt < 2; ++attempt) {
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow("Adding a Debit Journal")
        .type("DBJ:CLIENT_CODE", "ACME")
        .type("DBJ:JNL_DATE", formatDate(Date::today(), "@d6"))
        .type("DBJ:JNL_AMT", "-12.50")
        .type("DBJ:GST_AMT", "1.14")
        .type("DBJ:COMMENT", "Fuel levy")
        .press("&OK");
    // The second journal of that client and day is refused on its key; the form stays.
    if (attempt == 1)
      s.answer("Duplicate Key Error", Button::Ok)
          .press("&Cancel")
          .answer("Changes will be lost!", Button::Yes);
    ASSERT_EQ(ACCESS_DBJNL.open(), 0);
    DBJNL = dict::DBJNL_Record{};
    GLOBALREQUEST = request::Insert;
    UpdateDBJNL();
    ACCESS_DBJNL.close();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(GLOBALRESPONSE, attempt == 0 ? response::Completed : response::Cancelled);
  }
  setEventSource(&script);
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, JNL_AMT, GST_AMT, COMMENT FROM dbjnl"),
            (V{"ACME|-12.50|1.14|Fuel levy"}));
  EXPECT_EQ(test::balances(), before);
  EXPECT_BOOKS_BALANCE();
}

TEST_F(StatementWindows, StatementsShowTheJobsTheyBilled) {
  test::exec(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS, SERVICE, JOB_DATE, DATE_BILLED, INVOICE_BILLED) VALUES "
      "(11, "
      "'ACME', 'B', 'STD', ?, ?, 502), (12, 'ACME', 'B', 'STD', ?, ?, 501)",
      {test::periodEnd(3).toSql(), test::periodEnd(2).toSql(), test::periodEnd(2).toSql(),
       test::periodEnd(1).toSql()});
  test::exec("UPDATE stmnt SET STMNT_AMT_OS = 0 WHERE STMNT_NO = 505");  // paid (outside the books check)
  script.expectWindow("Invoice/Statement File").check([](Window& w) {
    EXPECT_EQ(test::listColumn(w, 2), (V{"502", "501"}));  // the outstanding ones of the last year
    EXPECT_EQ(test::listColumn(w, "Jobs", 1), (V{"11"}));  // those of the highlighted one
  });
  script.choose("List", 1).check([](Window& w) { EXPECT_EQ(test::listColumn(w, "Jobs", 1), (V{"12"})); });
  // "&Get Records" with "O/S Only" on leaves the paid one out; off, it is listed too.
  script.type("SEL_CLIENT", "ACME").press("&Get Records").check([](Window& w) {
    EXPECT_EQ(test::listColumn(w, 2), (V{"502", "501"}));
  });
  script.press("O/S Only").press("&Get Records").check([](Window& w) {
    EXPECT_EQ(test::listColumn(w, 2), (V{"505", "502", "501"}));
  });
  script.key(Key::Esc);
  BrowseSTMNT();
  expectCleanRun();
}

TEST_F(StatementWindows, SummariesNeedTheirRights) {
  test::exec("INSERT INTO stmsum (CLIENT_CODE, STMNT_NO, STMNT_AMT) VALUES ('ACME', 7, 99.00)");
  {
    test::TestRights rights;
    rights.set("BrowseSTMSUM", 0b0001);  // "Access" only
    script.expectWindow("Current Client Statement/Invoice Summaries").check([](Window& w) {
      EXPECT_TRUE(w["&Add"].hidden);
      EXPECT_TRUE(w["&Change"].hidden);
      EXPECT_TRUE(w["&Delete"].hidden);
    });
    script.doubleClick("List", 0).key(Key::Esc);  // opens nothing
    BrowseSTMSUM();
    expectCleanRun();
  }
  ScriptedEventSource s;
  setEventSource(&s);
  s.expectWindow("Current Client Statement/Invoice Summaries").choose("List", 0).press("&Change");
  s.expectWindow("Changing a Statement Summary").type("SUM:STMNT_AMT", "120.00").press("&OK");
  s.expectWindow("Current Client Statement/Invoice Summaries").key(Key::Esc);
  BrowseSTMSUM();
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  setEventSource(&script);
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, STMNT_NO, STMNT_AMT FROM stmsum"), (V{"ACME|7|120.00"}));
}

// A summary added from the list for a client the look-up found (a code no client has
// opens the client selection; cancelled, the focus stays in the code), a second one for
// that client refused by its key with the form kept open, and the row deleted again;
// the other copies are told each time.
TEST_F(StatementWindows, SummariesAreAddedForALookedUpClientOnceAndDeleted) {
  test::exec("UPDATE custfile SET STATUS = 'A'");
  test::exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, STATUS, BILLING_PER) VALUES ('ACORN', 'Acorn', 'A', 'W')");
  constexpr const char* kList = "Current Client Statement/Invoice Summaries";
  constexpr const char* kAdding = "Adding a Statement Summary";
  test::SentRefreshLists sent;
  script.expectWindow(kList)
      .press("&Add")
      .expectWindow(kAdding)
      .type("SUM:CLIENT_CODE", "ZZ")
      .expectWindow("Select Client")
      .press("Cancel")
      .expectWindow(kAdding)
      .check([](Window& w) { EXPECT_EQ(w.focus, w["SUM:CLIENT_CODE"].id); })
      .type("SUM:CLIENT_CODE", "AC")  // the clients that begin with it
      .expectWindow("Select Client")
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, 0), (V{"ACME", "ACORN"}));
      })
      .chooseText("List", "ACORN")
      .press("Select")
      .expectWindow(kAdding)
      .check([](Window& w) { EXPECT_EQ(clip(w["SUM:CLIENT_CODE"].value), "ACORN"); })
      .type("SUM:STMNT_NO", "1003")
      .type("SUM:STMNT_AMT", "88.00")
      .type("SUM:GST_CHARGES", "8.00")
      .type("SUM:GST_CREDITS", "1.00")
      .type("SUM:ADMIN_CHARGE", "5.00")
      .press("&OK")
      .expectWindow(kList)
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, 0), (V{"ACORN"})); })
      .press("&Add")
      .expectWindow(kAdding)
      .type("SUM:CLIENT_CODE", "ACORN")  // a client: no selection
      .type("SUM:STMNT_AMT", "1.00")
      .press("&OK")
      .answer("Duplicate Key Error", Button::Ok)
      .expectWindow(kAdding)
      .press("&Cancel")
      .answer("Changes will be lost!", Button::Yes)
      .expectWindow(kList)
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, 0), (V{"ACORN"}));
        EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, STMNT_NO, STMNT_AMT, GST_CHARGES, GST_CREDITS, "
                               "ADMIN_CHARGE FROM stmsum"),
                  (V{"ACORN|1003|88.00|8.00|1.00|5.00"}));
      })
      .chooseText("List", "ACORN")
      .press("&Delete")
      .answer("Confirm Delete", Button::Yes)
      .expectWindow(kList)
      .check([](Window& w) { EXPECT_TRUE(test::listColumn(w, 0).empty()); })
      .key(Key::Esc);
  BrowseSTMSUM();
  expectCleanRun();
  EXPECT_TRUE(test::column("SELECT CLIENT_CODE FROM stmsum").empty());
  // The add, the refused add (a form tells after every save, whatever its outcome) and
  // the delete.
  EXPECT_EQ(sent.lists(), (V{"|STMSUM|", "|STMSUM|", "|STMSUM|"}));
}

// "View Highlighted Job" opens the job form, read only, on the job highlighted in the
// jobs of the highlighted statement: here the second of two jobs a daily invoice run
// billed on one statement.
TEST_F(StatementWindows, TheHighlightedJobOfAStatementIsViewed) {
  const Date billed = Date::today() - 1;
  test::exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, BILLING_PER, CURR_OS, TOTAL_OS) VALUES "
      "('DAILY', 'Daily Freight', 'D', 66.00, 66.00)");
  test::exec(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS, SERVICE, JOB_DATE, INV_CHG, GST_AMT, CASH_JOB, FR_LOC, "
      "TO_LOC) VALUES (21, 'DAILY', 'A', 'EXP', ?, 40.00, 4.00, 0, 'Alpha', 'Beta'), (22, 'DAILY', 'A', "
      "'STD', ?, 20.00, 2.00, 0, 'Gamma', 'Delta')",
      {billed.toSql(), billed.toSql()});
  {
    test::ScratchFolder archive;
    test::ReportCapture capture;
    ScriptedEventSource running;  // the run's progress windows go their own way
    running.idle(std::chrono::milliseconds(60000));
    setEventSource(&running);
    invoicing::InvoiceRunSettings run;
    run.billingPeriod = "D";
    run.runDate = billed;
    run.fromClient = run.toClient = "DAILY";
    run.archiveRoot = archive.path().string();
    invoicing::InvoiceRunHooks hooks;
    hooks.confirmBilling = [](const std::string&) { return true; };
    V told;
    hooks.tell = [&told](const std::string& text, const std::string&) { told.push_back(text); };
    const auto done = invoicing::runInvoices(run, hooks);
    setEventSource(&script);
    ASSERT_EQ(done.size(), 1u);
    ASSERT_TRUE(done[0].billed) << ::testing::PrintToString(told);
  }
  const std::string number = test::column("SELECT STMNT_NO FROM stmnt WHERE CLIENT_CODE = 'DAILY'").at(0);
  std::uint32_t viewed = 0;
  script.expectWindow("Invoice/Statement File")
      .type("SEL_CLIENT", "DAILY")
      .press("&Get Records")
      .check([&number](Window& w) {
        EXPECT_EQ(test::listColumn(w, 2), (V{number}));
        EXPECT_EQ(test::listColumn(w, "Jobs", 1), (V{"21", "22"}));
      })
      .choose("Jobs", 1)
      .press("View Highlighted Job")
      .expectWindow("View Record")
      .check([&viewed](Window& w) {
        viewed = INV.JOB_NO;
        EXPECT_EQ(clip(w["INV:FR_LOC"].value), "Gamma");
      })
      .key(Key::Esc)
      .expectWindow("Invoice/Statement File")
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, "Jobs", 1), (V{"21", "22"}));
      })
      .key(Key::Esc);
  BrowseSTMNT();
  expectCleanRun();
  EXPECT_EQ(viewed, 22u);
  EXPECT_EQ(
      test::rowsOf("SELECT JOB_NO, STATUS, FR_LOC FROM inv WHERE CLIENT_CODE = 'DAILY' ORDER BY JOB_NO"),
      (V{"21|A|Alpha", "22|A|Gamma"}));  // viewing changed nothing
}

// "&Print Adjustment Note" on either list of entries opens the notice's options for the
// highlighted entry (of two credit notes entered and allocated on the entry form): its
// file is named for that entry, and OK writes it.
TEST_F(StatementWindows, TheAdjustmentNoteOfTheHighlightedEntry) {
  test::ScratchFolder root;
  SET_SYSTABLE_VALUE("PDF-Folder", root.path().string());
  constexpr const char* kList = "Payments/Credit Notes/Credit Journals";
  for (const char* reference : {"CN1", "CN2"}) {
    script.expectWindow(kList)
        .press("&Add")
        .expectWindow("Record Will Be Added")
        .type("PCJ:CLIENT_CODE", "ACME")
        .type("PCJ:TYPE", "C/N")
        .type("PCJ:AMOUNT", "11.00")
        .type("PCJ:REFERENCE", reference)
        .press("&Allocate to Statements")
        .expectWindow("Select Statements to Allocate")
        .choose("List", 1)  // the period 2 statement
        .press("&Allocate to Selected Invoice/Statement")
        .expectWindow("Allocate Credit to Statement")
        .type("STM:PCJ_AMT_APPLIED", "11.00")
        .press("&OK")
        .expectWindow("Select Statements to Allocate")
        .press("Return to Main Screen")
        .press("&OK")
        .expectWindow(kList)
        .key(Key::Esc);
    BrowsePCJFILE();
  }
  expectCleanRun();
  // The second entered: a list's first row is not what is highlighted by chance.
  const std::string second = test::column("SELECT REC_NO FROM pcjfile WHERE REFERENCE = 'CN2'").at(0);
  const fs::path pdf = root.path() / "TEMP" / ("ACME_CreditAdjustment_" + second + ".pdf");
  for (const bool general : {true, false}) {
    SCOPED_TRACE(general ? "every client's entries" : "the client's entries");
    fs::remove(pdf);
    test::ReportCapture capture;
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow(kList)
        .chooseText("List", "CN2")
        .press("&Print Adjustment Note")
        .expectWindow("Client Credit Adjustment Options")
        .check([&pdf](Window& w) { EXPECT_EQ(clip(w["GLO:PDF_FILENAME"].value), pdf.string()); })
        .type("GLO:EMAILTO", "")
        .press("&OK")
        .waitForWindow(kList, std::chrono::milliseconds(60000))
        .key(Key::Esc);
    if (general)
      BrowsePCJFILE();
    else
      BrowsePCJFILEclient("ACME");
    setEventSource(&script);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(fs::is_regular_file(pdf));
    EXPECT_EQ(capture.prints, 1);
    EXPECT_NE(capture.text().find("CN2"), std::string::npos) << capture.text();
    EXPECT_EQ(capture.text().find("CN1"), std::string::npos) << capture.text();
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(root.path() / "TEMP"), fs::directory_iterator()), 1);
}

// UPDATESTMNT on a statement that receivables lines name: neither its client code nor
// its date can change, and it cannot be deleted; a statement without lines can.
TEST_F(StatementWindows, StatementWithLinesKeepsItsKeyAndStays) {
  test::exec(
      "INSERT INTO pcjitems (REC_NO, CLIENT_CODE, STMNT_DATE, STMNT_AMT, AMOUNT) VALUES (9, 'ACME', ?, "
      "100.00, 10.00)",
      {test::periodEnd(2).toSql()});
  test::exec("INSERT INTO custfile (CLIENT_CODE, NAME, BILLING_PER) VALUES ('OTHER', 'Other', 'W')");
  const V before = test::rowsOf("SELECT CLIENT_CODE, STMNT_DATE, STMNT_NO FROM stmnt ORDER BY STMNT_NO");
  auto openForm = [](int period, int req) {
    ASSERT_EQ(ACCESS_STMNT.open(), 0);
    STMNT = dict::STMNT_Record{};
    STMNT.CLIENT_CODE = "ACME";
    STMNT.STMNT_DATE = test::periodEnd(period);
    ASSERT_EQ(ACCESS_STMNT.tryFetch(dict::STMNT_Record::STMNT_KEY), 0);
    GLOBALREQUEST = static_cast<std::uint8_t>(req);
    UPDATESTMNT();
    ACCESS_STMNT.close();
  };
  const struct {
    const char* field;
    std::string value;
  } changes[] = {{"STM:CLIENT_CODE", "OTHER"}, {"STM:STMNT_DATE", formatDate(test::periodEnd(3), "@d6")}};
  for (const auto& c : changes) {
    ScriptedEventSource s;
    setEventSource(&s);
    s.answerAlways("Changes will be lost!", Button::Yes);
    s.expectWindow("Changing a Statement")
        .type(c.field, c.value)
        .press("OK")
        .answer("Referential Integrity Update Error", Button::Ok)
        .press("Cancel");
    openForm(2, request::Change);
    setEventSource(&script);
    EXPECT_TRUE(s.problems().empty()) << c.field << ::testing::PrintToString(s.problems());
    EXPECT_NE(GLOBALRESPONSE, response::Completed) << c.field;
    EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, STMNT_DATE, STMNT_NO FROM stmnt ORDER BY STMNT_NO"), before)
        << c.field;
  }
  {
    ScriptedEventSource s;
    setEventSource(&s);
    s.answer("Confirm Delete", Button::Yes).answer("Referential Integrity Delete Error", Button::Ok);
    openForm(2, request::Delete);
    setEventSource(&script);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
    EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, STMNT_DATE, STMNT_NO FROM stmnt ORDER BY STMNT_NO"), before);
  }
  // The period 1 statement has no line: its client code changes.
  script.expectWindow("Changing a Statement").type("STM:CLIENT_CODE", "OTHER").press("OK");
  openForm(1, request::Change);
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(test::column("SELECT CLIENT_CODE FROM stmnt WHERE STMNT_NO = 501"), V{"OTHER"});
}

// OK on the notice's options: the PDF is always written; with an address the "Send
// Email" window opens with it attached and nothing is printed, without one the notice
// is printed and no e-mail window opens.
TEST_F(StatementWindows, AdjustmentNoticeIsWrittenThenMailedOrPrinted) {
  test::ScratchFolder root;
  SET_SYSTABLE_VALUE("PDF-Folder", root.path().string());
  SET_SYSTABLE_VALUE("SmtpSenderAddress", "accounts@varno.test");
  test::exec(
      "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TYPE, STATUS, AMOUNT, TRAN_DATE) VALUES (1234, 'ACME', "
      "'C/N', 'NEW', 10.00, ?)",
      {Date::today().toSql()});
  test::exec(
      "INSERT INTO pcjitems (REC_NO, CLIENT_CODE, STMNT_DATE, STMNT_AMT, AMOUNT, GST_CREDIT) VALUES (1234, "
      "'ACME', ?, 100.00, 10.00, 0.91)",
      {test::periodEnd(2).toSql()});
  const fs::path pdf = root.path() / "TEMP" / "ACME_CreditAdjustment_1234.pdf";
  struct Sent {
    std::string to, files, subject;
  };
  const struct {
    bool keepAddress;
    int printed;
    int mailed;
  } cases[] = {{true, 0, 1}, {false, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keepAddress ? "address as proposed" : "address emptied");
    fs::remove(pdf);
    std::vector<Sent> sent;
    mail::setSendWindow([&sent] {
      sent.push_back(
          {clip(GLO.EMAILTO.view()), clip(GLO.EMAILFILELIST.view()), clip(GLO.EMAILSUBJECT.view())});
      return mail::SendResult{};
    });
    test::ReportCapture capture;
    PCJFILE = dict::PCJFILE_Record{};
    PCJFILE.CLIENT_CODE = "ACME";
    PCJFILE.REC_NO = 1234;
    ScriptedEventSource s;
    setEventSource(&s);
    std::string proposed;
    s.expectWindow("Client Credit Adjustment Options").check([&proposed](Window& w) {
      proposed = clip(w["GLO:EMAILTO"].value);
    });
    if (!c.keepAddress) s.type("GLO:EMAILTO", "");
    s.press("&OK").idle(std::chrono::milliseconds(60000));
    ClientCreditAdjustmentParams(1234);
    setEventSource(&script);
    mail::setSendWindow(nullptr);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(proposed, "accounts@varno.test");
    EXPECT_TRUE(fs::is_regular_file(pdf));
    EXPECT_EQ(capture.prints, c.printed);
    ASSERT_EQ(static_cast<int>(sent.size()), c.mailed);
    if (c.mailed) {
      EXPECT_EQ(sent[0].to, "accounts@varno.test");
      EXPECT_EQ(sent[0].files, pdf.string());
      EXPECT_EQ(sent[0].subject, "Credit Adjustment for: ACME");
    }
  }
}

TEST_F(StatementWindows, AdjustmentNoticeIsNamedForItsClientAndEntryInTheTempFolder) {
  const fs::path root = fs::temp_directory_path() / ("vok_pcj_pdf_" + std::to_string(::getpid()));
  fs::remove_all(root);
  SET_SYSTABLE_VALUE("PDF-Folder", root.string());
  PCJFILE = dict::PCJFILE_Record{};
  PCJFILE.CLIENT_CODE = "ACME";
  PCJFILE.REC_NO = 1234;
  script.expectWindow("Client Credit Adjustment Options").check([&](Window& w) {
    EXPECT_EQ(clip(w["GLO:PDF_FILENAME"].value), (root / "TEMP" / "ACME_CreditAdjustment_1234.pdf").string());
  });
  script.press("&Cancel");
  ClientCreditAdjustmentParams(1234);
  expectCleanRun();
  EXPECT_TRUE(fs::is_directory(root / "TEMP"));

  // A folder that cannot be made: no file name, and OK says so.
  SET_SYSTABLE_VALUE("PDF-Folder", "/dev/null/pdf");
  ScriptedEventSource s;
  setEventSource(&s);
  s.answerAlways("Not Found", Button::Ok).answerAlways("Not Created", Button::Ok);
  s.expectWindow("Client Credit Adjustment Options").press("&OK").answer("Warning", Button::Ok);
  ClientCreditAdjustmentParams(1234);
  setEventSource(&script);
  ASSERT_FALSE(s.messages().empty());
  EXPECT_EQ(s.messages().back().text, "Cannot access directory: /dev/null/pdf/TEMP");
  fs::remove_all(root);
}

}  // namespace
