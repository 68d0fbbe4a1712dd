// The invoice run on the company of invoice_fixture.h: statement numbers, totals, which
// jobs are marked billed, the client balances, the PDF's text, a refused write in the
// middle of one client, a re-run after it, and the answer No.
#include "accounts/invoicing/invoice_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "accounts/invoicing/invoice_archive.h"
#include "accounts/receivables/receivables_check.h"
#include "dictionary/library/glo.h"
#include "platform/base/picture.h"
#include "tests/invoicing/invoice_fixture.h"
#include "tests/report/report_pages.h"

using namespace vok;
using namespace std::chrono_literals;
using V = std::vector<std::string>;

static auto* const invoiceRunTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("invoicing_run"));

namespace {

class InvoiceRun : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::setUpCompany();
    script.idle(60000ms);
  }
  invoicing::InvoiceRunSettings daily() {
    invoicing::InvoiceRunSettings s;
    s.billingPeriod = "D";
    s.runDate = test::runDate();
    s.archiveRoot = dir.path().string();
    s.company = "Varno Couriers";
    return s;
  }
  std::vector<invoicing::ClientRun> run(const invoicing::InvoiceRunSettings& s, bool answerYes = true) {
    invoicing::InvoiceRunHooks hooks;
    hooks.confirmBilling = [&, answerYes](const std::string& client) {
      asked.push_back(client);
      return answerYes;
    };
    hooks.tell = [&](const std::string& text, const std::string&) { told.push_back(text); };
    return invoicing::runInvoices(s, hooks);
  }
  static std::string r() { return test::runDate().toSql(); }
  test::ScratchFolder dir;
  V asked, told;
};

TEST_F(InvoiceRun, DailyRunNumbersBillsAndStoresEachClient) {
  test::ReportCapture capture;
  auto done = run(daily());
  ASSERT_EQ(done.size(), 2u);  // DAY3 has only a cash receipt
  EXPECT_EQ(done[0].client, "DAY1");
  EXPECT_EQ(done[0].statementNo, 1001u);
  EXPECT_EQ(done[1].client, "DAY2");
  EXPECT_EQ(done[1].statementNo, 1002u);
  EXPECT_EQ(asked, (V{"DAY1", "DAY2"}));
  EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
  EXPECT_EQ(test::column("SELECT LAST_STMNT FROM control"), V{"1002"});
  EXPECT_EQ(
      test::rowsOf(
          "SELECT CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS, GST_CHARGES, ADMIN_CHARGE, "
          "FUEL_CHARGE, TRANSPORT_TOTAL FROM stmnt ORDER BY STMNT_NO"),
      (V{"DAY1|" + r() + "|1001|170.75|170.75|15.75|5.00|5.00|150.00",
         "DAY2|" + r() + "|1002|88.00|88.00|8.00|0.00|0.00|80.00"}));
  EXPECT_TRUE(test::column("SELECT CLIENT_CODE FROM stmsum").empty());
  const std::string before = (test::runDate() - 8).toSql();
  EXPECT_EQ(test::billing("DAY1"),
            (V{"101|" + r() + "|1001", "102|" + r() + "|1001", "103|<null>|0", "104|" + before + "|900",
               "105|" + r() + "|1001", "106|<null>|0", "107|<null>|0", "108|<null>|0"}));
  // The statements are owed: the client balances carry them in period 1, the jobs they
  // billed have left the current balance (DAY1 keeps job 106, dated after the run), and
  // the books agree.
  EXPECT_EQ(test::rowsOf("SELECT CURR_OS, TOTAL_OS, PER_BAL1 FROM custfile WHERE CLIENT_CODE IN ('DAY1', "
                         "'DAY2') ORDER BY CLIENT_CODE"),
            (V{"44.00|214.75|170.75", "0.00|88.00|88.00"}));
  EXPECT_EQ(pcj::checkReceivables("DAY1"), V{});
  EXPECT_EQ(pcj::checkReceivables("DAY2"), V{});

  // The stored PDF, as the client reads it.
  const std::string file = invoicing::invoiceArchiveFile(dir.path().string(), "DAY1", test::runDate());
  EXPECT_EQ(done[0].pdfFile, file);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_NE(file.find("/YEAR_" + formatDate(test::runDate(), "@d12").substr(0, 4) + "/MONTH_"),
            std::string::npos);
  const std::string text = test::pdfText(file);
  for (const char* want : {"TAX INVOICE", "1001", "Day One Pty", "Payment Due Date:", "170.75", "15.75",
                           "Note: Fuel surcharge of $5.00 is included in the job charges.",
                           "TOLL Surcharge of $4.00 is included in the job charges", "Account Fee", "0.75",
                           "Waiting time ( $20.00 )", "Total Job Charges", "PO-101", "PO-102"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " missing from\n" << text;
  for (const char* absent : {"PO-103", "PO-104", "PO-105", "PO-106", "PO-107", "Total Amount Due"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " on the invoice\n" << text;
}

// After DAY1's invoice was printed and before the run bills it, an operator changes a
// figure of a job on it, moves the job to another client, bills it or takes it out of
// accounts: DAY1 is not billed at other figures than it printed, the run says which job
// changed (not one that the same billing had marked before it met the change), and DAY2
// is billed.
TEST_F(InvoiceRun, AJobChangedAfterItsInvoiceWasPrintedRefusesThatClient) {
  struct Case {
    const char* what;
    const char* change;
    const char* said;
  } cases[] = {
      {"charge", "UPDATE inv SET INV_CHG = 127.43 WHERE JOB_NO = 101",
       "job 101: charge 100.00 printed, 127.43 now"},
      {"GST", "UPDATE inv SET GST_AMT = 12.00 WHERE JOB_NO = 102", "job 102: GST 5.00 printed, 12.00 now"},
      {"toll", "UPDATE inv SET TOLL_CHG = 0 WHERE JOB_NO = 102", "job 102: toll 4.00 printed, 0.00 now"},
      {"moved", "UPDATE inv SET CLIENT_CODE = 'WEEK1' WHERE JOB_NO = 101", "job 101: moved to account WEEK1"},
      {"billed meanwhile", "UPDATE inv SET DATE_BILLED = CURDATE() WHERE JOB_NO = 105",
       "job 105: no longer unbilled in accounts"},
      {"a cent", "UPDATE inv SET INV_CHG = 100.01 WHERE JOB_NO = 101",
       "job 101: charge 100.00 printed, 100.01 now"},
      {"fuel surcharge", "UPDATE inv SET FUEL_SURCHARGE_AMT = 6.50 WHERE JOB_NO = 101",
       "job 101: fuel surcharge 5.00 printed, 6.50 now"},
      {"cash flag", "UPDATE inv SET CASH_JOB = 0 WHERE JOB_NO = 105", "job 105: cash flag changed"},
      {"left accounts", "UPDATE inv SET STATUS = 'B' WHERE JOB_NO = 102",
       "job 102: no longer unbilled in accounts"},
      {"deleted", "DELETE FROM inv WHERE JOB_NO = 105", "a listed job is no longer stored"},
      // A code that differs only in case is another code to the check, as it was before.
      {"code's case", "UPDATE inv SET CLIENT_CODE = 'day1' WHERE JOB_NO = 102",
       "job 102: moved to account day1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::setUpCompany();
    told.clear();
    asked.clear();
    invoicing::InvoiceRunHooks hooks;
    hooks.confirmBilling = [&](const std::string& client) {
      if (client == "DAY1") test::exec(c.change);  // printed, not yet billed
      return true;
    };
    hooks.tell = [&](const std::string& text, const std::string&) { told.push_back(text); };
    auto done = invoicing::runInvoices(daily(), hooks);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_FALSE(done[0].billed);
    EXPECT_TRUE(done[1].billed);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_NE(told[0].find("Jobs for account DAY1 changed after the invoice was printed ("),
              std::string::npos)
        << told[0];
    EXPECT_NE(told[0].find(c.said), std::string::npos) << told[0];
    EXPECT_EQ(test::column("SELECT COUNT(*) FROM inv WHERE INVOICE_BILLED = 1001"), V{"0"});
    EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, STMNT_NO FROM stmnt"), V{"DAY2|1002"});
    EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, STMNT_NO FROM stmsum"), V{"DAY1|1001"});
    EXPECT_EQ(test::column("SELECT TOTAL_OS FROM custfile WHERE CLIENT_CODE = 'DAY1'"), V{"209.00"});
  }
}

// The books check finds a daily statement whose billed jobs no longer carry the charges
// it printed.
TEST_F(InvoiceRun, BooksCheckComparesEachStatementWithItsBilledJobs) {
  auto done = run(daily());
  ASSERT_EQ(done.size(), 2u);
  ASSERT_TRUE(done[0].billed);
  EXPECT_EQ(pcj::checkReceivables("DAY1"), V{});
  test::exec("UPDATE inv SET INV_CHG = 127.43 WHERE JOB_NO = 101");
  EXPECT_EQ(pcj::checkReceivables("DAY1"),
            V{"statement DAY1 " + r() +
              ": TRANSPORT_TOTAL 150.00 is not the charges of the jobs it billed 177.43"});
  EXPECT_EQ(pcj::checkReceivables("DAY2"), V{});
}

// A trigger refuses DAY1's statement row: DAY1 stays exactly as it was (its jobs, its
// balances, its summary row with the number it printed) and DAY2 is billed. Once the
// fault is gone the re-run bills DAY1 under the same number and DAY2 nothing twice.
TEST_F(InvoiceRun, RefusedWriteLeavesThatClientUnbilledAndTheRunGoesOn) {
  test::exec(
      "CREATE TRIGGER refuse_statement BEFORE INSERT ON stmnt FOR EACH ROW BEGIN IF NEW.CLIENT_CODE = 'DAY1' "
      "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused for the test'; END IF; END");
  const V jobsBefore = test::billing("DAY1");
  auto done = run(daily());
  test::exec("DROP TRIGGER refuse_statement");
  ASSERT_EQ(done.size(), 2u);
  EXPECT_FALSE(done[0].billed);
  EXPECT_TRUE(done[1].billed);
  EXPECT_EQ(
      told,
      (V{"Statement record for account DAY1 could not be created. You must rerun this invoice again."}));
  EXPECT_EQ(test::billing("DAY1"), jobsBefore);
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, STMNT_NO FROM stmsum"), V{"DAY1|1001"});
  EXPECT_EQ(test::rowsOf("SELECT CURR_OS, TOTAL_OS, PER_BAL1 FROM custfile WHERE CLIENT_CODE = 'DAY1'"),
            V{"209.00|209.00|0.00"});
  EXPECT_EQ(test::column("SELECT CLIENT_CODE FROM stmnt"), V{"DAY2"});

  told.clear();
  done = run(daily());
  ASSERT_EQ(done.size(), 1u);  // DAY2 has nothing left to bill
  EXPECT_EQ(done[0].client, "DAY1");
  EXPECT_EQ(done[0].statementNo, 1001u);
  EXPECT_TRUE(done[0].billed);
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, STMNT_NO FROM stmnt ORDER BY STMNT_NO"),
            (V{"DAY1|1001", "DAY2|1002"}));
  EXPECT_EQ(test::column("SELECT LAST_STMNT FROM control"), V{"1002"});
  EXPECT_EQ(pcj::checkReceivables("DAY1"), V{});
}

TEST_F(InvoiceRun, AnsweringNoKeepsTheNumberForTheReprint) {
  auto done = run(daily(), false);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(told[0],
            "Jobs for account DAY1 have NOT been marked as Billed. You will need to reprint the invoice "
            "to mark them as Billed.");
  EXPECT_TRUE(test::column("SELECT CLIENT_CODE FROM stmnt").empty());
  EXPECT_EQ(test::column("SELECT INVOICE_BILLED FROM inv WHERE JOB_NO = 101"), V{"0"});
  done = run(daily(), true);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].statementNo, 1001u);
  EXPECT_EQ(done[1].statementNo, 1002u);
  EXPECT_EQ(test::column("SELECT LAST_STMNT FROM control"), V{"1002"});
}

// A weekly statement: every job in accounts whatever its date, the opening balance, the
// credit note with its GST credit and the cash receipt; nothing is billed (the period
// end takes the summary row).
TEST_F(InvoiceRun, WeeklyStatementShowsBalanceAndCreditsAndKeepsTheSummary) {
  auto s = daily();
  s.billingPeriod = "W";
  s.statement = true;
  s.pageFormat = "L";
  auto done = run(s);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(
      test::rowsOf("SELECT CLIENT_CODE, STMNT_NO, STMNT_AMT, GST_CHARGES, GST_CREDITS, TRANSPORT_TOTAL FROM "
                   "stmsum"),
      V{"WEEK1|1001|330.00|30.00|10.00|300.00"});
  EXPECT_EQ(test::column("SELECT DATE_BILLED FROM inv WHERE JOB_NO = 301"), V{"<null>"});
  const std::string text = test::pdfText(done[0].pdfFile);
  for (const char* want :
       {"Balance Brought Forward", "200.00", "Credit Note", "-110.00", "-10.00", "-100.00",
        "Payment - Thank You", "-50.00", "Total Amount Due", "$370.00", "Due from Previous Periods"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " missing from\n" << text;
}

TEST_F(InvoiceRun, LayoutAndLinesPerPageFollowTheWindow) {
  using invoicing::LayoutKind;
  struct Case {
    const char* format;
    const char* page;
    bool fuel;
    LayoutKind layout;
    const char* portrait;
    const char* landscape;
    int lines;
  } cases[] = {
      {"", "P", true, LayoutKind::Portrait, "", "", 37},
      {"", "P", false, LayoutKind::Portrait, "0", "", 37},
      {"", "P", false, LayoutKind::Portrait, "40", "30", 40},
      {"", "L", false, LayoutKind::Landscape, "40", "", 22},
      {"", "L", true, LayoutKind::LandscapeFuel, "", "18", 18},
      {"kdw", "L", true, LayoutKind::Kdw, "", "", 37},
      {"YRB", "P", false, LayoutKind::Yrb, "30", "", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + "/" + c.page);
    EXPECT_EQ(invoicing::layoutFor(c.format, c.page, c.fuel), c.layout);
    EXPECT_EQ(invoicing::linesPerPage(c.layout, c.portrait, c.landscape), c.lines);
  }
}

}  // namespace
