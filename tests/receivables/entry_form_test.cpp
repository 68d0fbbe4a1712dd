// The receivables windows driven as an operator drives them: the list, the entry form,
// the statements to allocate and the amount of one allocation. After every sequence
// the books are checked and the client's balances compared with figures worked out by
// hand from the fixture (books_fixture.h).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "accounts/receivables/posting.h"
#include "accounts/receivables/receivables_windows.h"
#include "dictionary/library/glo.h"
#include "dictionary/library/vokglob.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/pcjfile.h"
#include "maintenance/clients/client_windows.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/request.h"
#include "tests/receivables/books_fixture.h"
#include "tests/receivables/ended_connection.h"
#include "tests/receivables/entry_windows.h"
#include "tests/receivables/other_program.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

static auto* const entryFormTestEnv = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("pcj_forms"));

namespace {

using test::kAllocate;
using test::kClaim;
using test::kList;
using test::kStatements;

std::string shown(Window& w, const char* control) { return clip(left(w[control].value)); }

// In the statements window the rows stand oldest first: period 5, period 2, period 1.
enum Row { kPeriod5 = 0, kPeriod2 = 1, kPeriod1 = 2 };

class EntryForms : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::setUpBooks();
  }
  void TearDown() override {
    test::exec("DROP TRIGGER IF EXISTS refuse_last_write");
    ScriptedTest::TearDown();
  }
  // One allocation of `amount` (empty: take what is proposed) to the statement in `row`.
  static void allocate(ScriptedEventSource& s, int row, const char* amount, const char* proposed = nullptr) {
    s.choose("List", row).press(kAllocate).expectWindow(kClaim);
    if (proposed) s.check([proposed](Window& w) { EXPECT_EQ(shown(w, "STM:PCJ_AMT_APPLIED"), proposed); });
    if (amount) s.type("STM:PCJ_AMT_APPLIED", amount);
    s.press("&OK").expectWindow(kStatements);
  }
  // A new entry from the general list: client ACME, `type`, `amount`, then `allocations`.
  void addEntry(const char* type, const char* amount,
                const std::function<void(ScriptedEventSource&)>& allocations) {
    script.expectWindow(kList).press("&Add").expectWindow("Record Will Be Added");
    script.type("PCJ:CLIENT_CODE", "ACME").type("PCJ:TYPE", type).type("PCJ:AMOUNT", amount);
    if (allocations) {
      script.press("&Allocate to Statements").expectWindow(kStatements);
      allocations(script);
      script.press("Return to Main Screen");
    }
    script.press("&OK").expectWindow(kList).key(Key::Esc);
    BrowsePCJFILE();
    expectCleanRun();
    EXPECT_BOOKS_BALANCE();
  }
};

TEST_F(EntryForms, ReceiptOverTwoStatementsThenItsReversal) {
  script.expectWindow(kList).press("&Add").expectWindow("Record Will Be Added");
  script.type("PCJ:CLIENT_CODE", "ACME").type("PCJ:AMOUNT", "100.00").check([](Window& w) {
    EXPECT_EQ(shown(w, "PCJ:UNALLOC_AMT"), "100.00");
    EXPECT_EQ(shown(w, "PCJ:CHQ_NAME"), "Acme Pty");
    EXPECT_EQ(shown(w, "CST:NAME"), "Acme");
    EXPECT_EQ(shown(w, "PCJ_STATUS_LIT"), "");
  });
  script.press("&Allocate to Statements").expectWindow(kStatements);
  allocate(script, kPeriod2, "60.00", "100.00");
  script.check([](Window& w) {
    EXPECT_EQ(shown(w, "AMT_ALLOCATED"), "60.00");
    EXPECT_EQ(shown(w, "AMT_TO_ALLOCATE"), "40.00");
  });
  allocate(script, kPeriod5, nullptr, "40.00");
  script.press("Return to Main Screen").press("&OK").expectWindow(kList).check([](Window& w) {
    EXPECT_EQ(test::listColumn(w, 7), (V{"0.00"}));  // unallocated
  });
  script.key(Key::Esc);
  BrowsePCJFILE();
  expectCleanRun();
  EXPECT_EQ(test::balances(),
            test::expectBalances("150.00", "30.00", {{1, "50.00"}, {2, "40.00"}, {5, "30.00"}}, "0.00"));
  EXPECT_BOOKS_BALANCE();

  // Deleted from the list after the operator confirms: everything goes back.
  ScriptedEventSource s;
  setEventSource(&s);
  s.expectWindow(kList)
      .choose("List", 0)
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) { EXPECT_TRUE(w.listOf(w["List"]).rows.empty()); });
  s.key(Key::Esc);
  BrowsePCJFILE();
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  setEventSource(&script);
  EXPECT_EQ(test::balances(),
            test::expectBalances("250.00", "30.00", {{1, "50.00"}, {2, "100.00"}, {5, "70.00"}}, "0.00"));
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM pcjfile"), (V{"0"}));
  EXPECT_BOOKS_BALANCE();
}

TEST_F(EntryForms, PartPaymentCreditNoteAndCreditJournal) {
  // Part of the period 2 statement paid.
  addEntry("CSH", "25.00", [](ScriptedEventSource& s) { allocate(s, kPeriod2, nullptr, "25.00"); });
  EXPECT_EQ(test::balances(),
            test::expectBalances("225.00", "30.00", {{1, "50.00"}, {2, "75.00"}, {5, "70.00"}}, "0.00"));
  // A credit note of 22.00 on the period 2 statement: GST 10% of it credited (2.00).
  addEntry("C/N", "22.00", [](ScriptedEventSource& s) { allocate(s, kPeriod2, nullptr, "22.00"); });
  EXPECT_EQ(test::balances(),
            test::expectBalances("203.00", "30.00", {{1, "50.00"}, {2, "53.00"}, {5, "70.00"}}, "0.00"));
  EXPECT_EQ(test::rowsOf("SELECT P.TYPE, I.AMOUNT, I.GST_CREDIT FROM pcjitems I JOIN pcjfile P ON P.REC_NO = "
                         "I.REC_NO ORDER BY P.REC_NO"),
            (V{"CSH|25.00|0.00", "C/N|22.00|2.00"}));
  EXPECT_EQ(test::rowsOf("SELECT CURR_SALES, YTD_SALES FROM custfile"), (V{"-22.00|-22.00"}));
  // A credit journal of 80.00 on period 1 (50.00 owed): 30.00 stays unallocated.
  addEntry("JNL", "80.00", [](ScriptedEventSource& s) { allocate(s, kPeriod1, "80.00"); });
  EXPECT_EQ(test::balances(),
            test::expectBalances("123.00", "30.00", {{2, "53.00"}, {5, "70.00"}}, "-30.00"));
  EXPECT_EQ(test::rowsOf("SELECT TYPE, UNALLOC_AMT FROM pcjfile ORDER BY REC_NO"),
            (V{"CSH|0.00", "C/N|0.00", "JNL|30.00"}));

  // Each reversed, newest first, through the list.
  for (int i = 0; i < 3; ++i) {
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow(kList).clickHeader("List", 12).choose("List", 0);
    s.press("Delete").answer("Confirm Delete", Button::Yes).key(Key::Esc);
    BrowsePCJFILE();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    setEventSource(&script);
    EXPECT_BOOKS_BALANCE();
  }
  EXPECT_EQ(test::balances(),
            test::expectBalances("250.00", "30.00", {{1, "50.00"}, {2, "100.00"}, {5, "70.00"}}, "0.00"));
  // The sales come back; the last payment stays the reversed receipt's, as a reversal
  // leaves it.
  EXPECT_EQ(test::rowsOf("SELECT CURR_SALES, YTD_SALES, LAST_CASH_DATE, LAST_CASH_AMT FROM custfile"),
            (V{"0.00|0.00|" + Date::today().toSql() + "|25.00"}));
}

TEST_F(EntryForms, OverPaymentStaysUnallocatedUntilAnOldCreditIsAllocated) {
  addEntry("CSH", "300.00", [](ScriptedEventSource& s) { allocate(s, kPeriod5, nullptr, "70.00"); });
  EXPECT_EQ(test::balances(),
            test::expectBalances("-50.00", "30.00", {{1, "50.00"}, {2, "100.00"}}, "-230.00"));
  // A period end closed it with money left.
  test::exec("UPDATE pcjfile SET STATUS = 'NA'");
  script.expectWindow(kList).type("SEL_STATUS", "Partially Allocated").press("&Get Records");
  script.choose("List", 0).press("&Edit").expectWindow("Record Will Be Changed").check([](Window& w) {
    EXPECT_TRUE(w["PCJ:AMOUNT"].disabled);
    EXPECT_TRUE(w["PCJ:CLIENT_CODE"].disabled);
    EXPECT_FALSE(w["&Allocate to Statements"].disabled);
    EXPECT_EQ(shown(w, "PCJ:UNALLOC_AMT"), "230.00");
  });
  script.type("PCJ:REFERENCE", "OLD CREDIT").press("&Allocate to Statements").expectWindow(kStatements);
  allocate(script, 0, nullptr, "100.00");  // period 2, now the oldest that owes
  allocate(script, 1, nullptr, "50.00");   // period 1
  script.press("Return to Main Screen").press("&OK").expectWindow(kList).key(Key::Esc);
  BrowsePCJFILE();
  expectCleanRun();
  EXPECT_EQ(test::balances(), test::expectBalances("-50.00", "30.00", {}, "-80.00"));
  EXPECT_EQ(test::rowsOf("SELECT STATUS, REFERENCE, UNALLOC_AMT FROM pcjfile"), (V{"NA|OLD CREDIT|80.00"}));
  EXPECT_BOOKS_BALANCE();
}

TEST_F(EntryForms, EntryDatedAfterThePeriodIsFutureAndLeavesTheBalances) {
  const std::string future = formatDate(test::currentPeriodEnd() + 1, "@d6");
  script.expectWindow(kList).press("&Add").expectWindow("Record Will Be Added");
  script.type("PCJ:CLIENT_CODE", "ACME").type("PCJ:TYPE", "JNL").type("PCJ:AMOUNT", "20.00");
  script.type("PCJ:TRAN_DATE", future).check([](Window& w) {
    EXPECT_EQ(shown(w, "PCJ_STATUS_LIT"), "Future Period Transaction");
  });
  script.type("PCJ:TRAN_DATE", formatDate(test::currentPeriodEnd(), "@d6")).check([](Window& w) {
    EXPECT_EQ(shown(w, "PCJ_STATUS_LIT"), "");
  });
  script.type("PCJ:TRAN_DATE", future).press("&Allocate to Statements").expectWindow(kStatements);
  allocate(script, kPeriod1, nullptr, "20.00");
  script.press("Return to Main Screen").press("&OK").expectWindow(kList).key(Key::Esc);
  BrowsePCJFILE();
  expectCleanRun();
  EXPECT_EQ(test::rowsOf("SELECT STATUS, UNALLOC_AMT FROM pcjfile"), (V{"FUT|0.00"}));
  EXPECT_EQ(test::statements().front(), "501|30.00|0|0.00");
  EXPECT_EQ(test::balances(),
            test::expectBalances("250.00", "30.00", {{1, "50.00"}, {2, "100.00"}, {5, "70.00"}}, "0.00"));
  EXPECT_BOOKS_BALANCE();
}

TEST_F(EntryForms, ListsSelectByDatesNumbersClientAndStatus) {
  auto put = [](std::uint32_t recNo, const char* client, const char* status, Date date) {
    test::exec(
        "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TYPE, STATUS, TRAN_DATE) VALUES (?, ?, 'CSH', ?, ?)",
        {recNo, client, status, date.toSql()});
  };
  const Date d = Date::today();
  put(100, "ACME", "NEW", d);
  put(101, "ACME", "NA", d - 40);
  put(102, "ABC", "FUT", d + 9);
  put(103, "XYZ", "OLD", d - 80);
  auto numbers = [](Window& w) { return test::listColumn(w, 12); };
  script.expectWindow(kList).check([&](Window& w) { EXPECT_EQ(numbers(w), (V{"100"})); });
  script.type("SEL_STATUS", "All").press("&Get Records");
  script.answer("Please enter selection parameters otherwise result set may be too large.", Button::Ok);
  script.check([&](Window& w) { EXPECT_EQ(numbers(w), (V{"100"})); });
  script.type("SEL_CLIENT", "A").press("&Get Records").check([&](Window& w) {
    EXPECT_EQ(numbers(w), (V{"100", "101", "102"}));  // every client whose code begins with A
  });
  script.type("SEL_CLIENT", "").type("FR_REC_NO", "103").press("&Get Records").check([&](Window& w) {
    EXPECT_EQ(numbers(w), (V{"103"}));
    EXPECT_EQ(shown(w, "TO_REC_NO"), "103");
  });
  script.type("FR_REC_NO", "").type("TO_REC_NO", "").type("FR_DATE", formatDate(d - 40, "@d6"));
  script.press("&Get Records").check([&](Window& w) { EXPECT_EQ(numbers(w), (V{"101"})); });  // that one day
  script.type("SEL_STATUS", "Future").type("FR_DATE", "").type("TO_DATE", "").press("&Get Records");
  script.check([&](Window& w) { EXPECT_EQ(numbers(w), (V{"102"})); });
  script.key(Key::Esc);
  BrowsePCJFILE();
  expectCleanRun();

  // One client's list: both dates empty and "All" lists all of its entries and shows
  // today as the "To Date".
  ScriptedEventSource s;
  setEventSource(&s);
  s.expectWindow(kList).check([&](Window& w) { EXPECT_EQ(test::listColumn(w, 12), (V{"100"})); });
  s.type("SEL_STATUS", "All").press("&Get Records").check([&](Window& w) {
    EXPECT_EQ(test::listColumn(w, 12), (V{"101", "100"}));  // by date
    EXPECT_EQ(shown(w, "TO_DATE"), formatDate(Date::today(), "@d6"));
  });
  s.key(Key::Esc);
  BrowsePCJFILEclient("ACME");
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  setEventSource(&script);
}

// While "From Date" holds a date the list refused, the buttons that read no criterion
// go through: "&Add" opens the entry form and the clear-selection button empties the
// criteria, the refused date with them. "&Get Records", which selects by them, waits
// with the refusal told again until the date is mended.
TEST_F(EntryForms, ARefusedDateHoldsBackOnlyGetRecords) {
  const char* refusal = "From Date must be a date like 31/12/2026.";
  script.expectWindow(kList)
      .type("TO_REC_NO", "7")
      .type("FR_DATE", "31/02/2026")
      .answer(refusal, Button::Ok)
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .press("&Cancel")
      .expectWindow(kList)
      .press("&Get Records")
      .answer(refusal, Button::Ok)
      .check([](Window& w) {
        EXPECT_EQ(w.control(w.focus).name, "FR_DATE");
        EXPECT_EQ(w["FR_DATE"].value, "31/02/2026");
        EXPECT_EQ(test::listColumn(w, 12), (V{"1", "2"}));  // as the list opened
      })
      .press("ClearSelection")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["FR_DATE"].value), "");
        EXPECT_EQ(clip(w["TO_REC_NO"].value), "");
      })
      .type("FR_DATE", "31/02/2026")
      .answer(refusal, Button::Ok)
      .type("FR_DATE", formatDate(Date::today(), "@d6"))
      .press("&Get Records")
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, 12), (V{"2"})); })
      .key(Key::Esc);
  for (const std::uint32_t recNo : {1u, 2u})
    test::exec(
        "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TYPE, STATUS, TRAN_DATE) VALUES (?, 'ACME', 'CSH', 'NEW', "
        "?)",
        {recNo, (Date::today() - (recNo == 1 ? 3 : 0)).toSql()});
  BrowsePCJFILE();
  expectCleanRun();
  EXPECT_EQ(script.messages().size(), 3u);
}

TEST_F(EntryForms, CancelReleasesClaimsAndTheNumberIsNotReused) {
  script.expectWindow(kList).press("&Add").expectWindow("Record Will Be Added");
  script.type("PCJ:CLIENT_CODE", "ACME").type("PCJ:AMOUNT", "10.00");
  script.press("&Allocate to Statements").expectWindow(kStatements);
  allocate(script, kPeriod1, nullptr, "10.00");
  script.check([](Window&) {
    EXPECT_EQ(test::column("SELECT PCJ_REC_NO FROM stmnt WHERE STMNT_NO = 501"), (V{"1"}));
  });
  script.press("Return to Main Screen").press("&Cancel").answer("Changes will be lost!", Button::Yes);
  script.expectWindow(kList).press("&Add").expectWindow("Record Will Be Added").check([](Window& w) {
    EXPECT_EQ(shown(w, "PCJ:REC_NO"), "2");
  });
  script.press("&Cancel").expectWindow(kList).key(Key::Esc);
  BrowsePCJFILE();
  expectCleanRun();
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM stmnt WHERE PCJ_REC_NO <> 0 OR PCJ_AMT_APPLIED <> 0"),
            (V{"0"}));
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM pcjfile"), (V{"0"}));
  EXPECT_BOOKS_BALANCE();
}

// The posting refused at its last write: the operator is told once everything is
// rolled back, the form stays open, and Cancel then lets its claims go.
TEST_F(EntryForms, RefusedPostingKeepsTheFormAndChangesNothing) {
  const auto before = test::everything();
  test::exec(
      "CREATE TRIGGER refuse_last_write BEFORE INSERT ON pcjfile FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
      "MESSAGE_TEXT = 'refused'");
  script.expectWindow(kList).press("&Add").expectWindow("Record Will Be Added");
  script.type("PCJ:CLIENT_CODE", "ACME").type("PCJ:AMOUNT", "60.00");
  script.press("&Allocate to Statements").expectWindow(kStatements);
  allocate(script, kPeriod2, nullptr, "60.00");
  script.press("Return to Main Screen").press("&OK");
  script.answer("Transaction rolled back", Button::Ok).check([&](Window& w) {
    EXPECT_EQ(w.title, "Record Will Be Added");
    // No lock is held while the operator reads the message: another operator's
    // thread takes the client's row at once.
    bool free = false;
    std::thread other([&free] {
      auto& c = db::Connection::forThread();
      free = c.execute("SET SESSION innodb_lock_wait_timeout = 1") &&
             c.execute("UPDATE custfile SET NAME = NAME WHERE CLIENT_CODE = 'ACME'");
    });
    other.join();
    EXPECT_TRUE(free);
  });
  script.press("&Cancel").answer("Changes will be lost!", Button::Yes).expectWindow(kList).key(Key::Esc);
  BrowsePCJFILE();
  expectCleanRun();
  ASSERT_FALSE(script.messages().empty());
  EXPECT_NE(script.messages().front().text.find("Transaction rolled back"), std::string::npos);
  EXPECT_EQ(test::everything(), before);
  EXPECT_BOOKS_BALANCE();
}

// A statement update refused while posting: the operator reads the step's own message,
// then that nothing was posted.
TEST_F(EntryForms, RefusedStatementUpdateShowsItsOwnMessageFirst) {
  const auto before = test::everything();
  script.expectWindow(kList).press("&Add").expectWindow("Record Will Be Added");
  script.type("PCJ:CLIENT_CODE", "ACME").type("PCJ:AMOUNT", "60.00");
  script.press("&Allocate to Statements").expectWindow(kStatements);
  allocate(script, kPeriod2, nullptr, "60.00");
  script.press("Return to Main Screen").check([](Window&) {
    test::exec(
        "CREATE TRIGGER refuse_last_write BEFORE UPDATE ON stmnt FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
        "MESSAGE_TEXT = 'refused'");
  });
  script.press("&OK")
      .answer("Error updating statement record. Please try again.", Button::Ok)
      .answer("SQL error: Transaction rolled back. No updates performed.", Button::Ok)
      .expectWindow("Record Will Be Added")
      .check([](Window&) { test::exec("DROP TRIGGER refuse_last_write"); });
  script.press("&Cancel").answer("Changes will be lost!", Button::Yes).expectWindow(kList).key(Key::Esc);
  BrowsePCJFILE();
  expectCleanRun();
  ASSERT_GE(script.messages().size(), 2u);
  EXPECT_EQ(script.messages()[0].text, "Error updating statement record. Please try again.");
  EXPECT_EQ(script.messages()[0].caption, "Error");
  EXPECT_EQ(script.messages()[1].text, "SQL error: Transaction rolled back. No updates performed.");
  EXPECT_EQ(test::everything(), before);
  EXPECT_BOOKS_BALANCE();
}

TEST_F(EntryForms, AmountsBeyondTheFieldOrBelowZeroAreRefused) {
  script.expectWindow(kList).press("&Add").expectWindow("Record Will Be Added");
  script.type("PCJ:CLIENT_CODE", "ACME")
      .type("PCJ:AMOUNT", "10000000.00")
      .answer("Invalid Entry", Button::Ok);
  script.type("PCJ:AMOUNT", "-5.00").press("&OK").answer("Warning", Button::Ok);
  script.check([](Window& w) { EXPECT_EQ(w.title, "Record Will Be Added"); });
  script.type("PCJ:AMOUNT", "9999999.99").press("&Allocate to Statements").expectWindow(kStatements);
  script.choose("List", kPeriod1).press(kAllocate).expectWindow(kClaim);
  script.type("STM:PCJ_AMT_APPLIED", "-1.00").press("&OK").answer("Warning", Button::Ok);
  script.type("STM:PCJ_AMT_APPLIED", "99999999.00").answer("Invalid Entry", Button::Ok);
  script.press("&Cancel").expectWindow(kStatements).press("Return to Main Screen");
  script.press("&Cancel").answer("Changes will be lost!", Button::Yes).expectWindow(kList).key(Key::Esc);
  BrowsePCJFILE();
  expectCleanRun();
  std::vector<std::string> texts;
  for (const auto& m : script.messages()) texts.push_back(m.caption + ": " + m.text.substr(0, 40));
  EXPECT_EQ(texts.size(), 5u) << ::testing::PrintToString(texts);
  EXPECT_EQ(script.messages()[1].text, "The amount must be more than zero. Nothing was posted.");
  EXPECT_EQ(script.messages()[2].text, "The amount to allocate cannot be negative.");
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM pcjfile"), (V{"0"}));
  EXPECT_BOOKS_BALANCE();
}

// Two operators with two entries allocate one statement: the second is asked before it
// takes the first one's claim; an allocation typed against a statement another entry
// has paid meanwhile is cut to what it still owes.
TEST_F(EntryForms, TwoOperatorsOnOneStatementNeverOverAllocate) {
  // The other operator's entry 77 already claims the period 1 statement.
  ASSERT_TRUE(pcj::setClaim(77, "ACME", test::periodEnd(1), Decimal(50), Decimal(50)).done);
  script.expectWindow(kList).press("&Add").expectWindow("Record Will Be Added");
  script.type("PCJ:CLIENT_CODE", "ACME").type("PCJ:AMOUNT", "50.00");
  script.press("&Allocate to Statements").expectWindow(kStatements);
  script.choose("List", kPeriod1).press(kAllocate).expectWindow(kClaim).press("&OK");
  script.answer("Statement Allocated", Button::No).press("&Cancel").expectWindow(kStatements);
  // Meanwhile the other operator posts entry 77: the statement owes nothing now.
  script.choose("List", kPeriod1).press(kAllocate).expectWindow(kClaim).check([](Window&) {
    dict::PCJFILE_Record other{};
    other.REC_NO = 77;
    other.CLIENT_CODE = "ACME";
    other.TYPE = "CSH";
    other.AMOUNT = 50;
    other.TRAN_DATE = Date::today();
    EXPECT_TRUE(pcj::postEntry(other, true, nullptr).done);
  });
  script.type("STM:PCJ_AMT_APPLIED", "50.00").press("&OK").expectWindow(kStatements).check([](Window& w) {
    EXPECT_EQ(shown(w, "AMT_ALLOCATED"), "0.00");
  });
  script.press("Return to Main Screen").press("&OK").expectWindow(kList).key(Key::Esc);
  BrowsePCJFILE();
  expectCleanRun();
  EXPECT_EQ(test::column("SELECT SUM(AMOUNT) FROM pcjitems"), (V{"50.00"}));
  EXPECT_EQ(test::statements().front(), "501|0.00|0|0.00");
  EXPECT_EQ(test::balances(),
            test::expectBalances("150.00", "30.00", {{2, "100.00"}, {5, "70.00"}}, "-50.00"));
  EXPECT_BOOKS_BALANCE();
}

// A program killed while its new entry holds a claim leaves the claim on the statement.
// While that program runs, another clerk is asked before taking it; once it is gone
// (its entry stored nowhere), the claim stands in no one's way: the next allocation
// takes it without the question.
TEST_F(EntryForms, AClaimOfAKilledProgramIsTakenWithoutTheQuestion) {
  auto sessions = [] {
    return test::column("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE()").at(0);
  };
  const std::string sessionsBefore = sessions();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    // The first clerk's program: its form on a thread of its own, with a connection of
    // its own; it holds the claim, then waits to be killed.
    ::close(ready[0]);
    std::thread clerk([&] {
      ScriptedEventSource s;
      setEventSource(&s);
      s.expectWindow("Record Will Be Added").type("PCJ:CLIENT_CODE", "ACME").type("PCJ:AMOUNT", "50.00");
      s.press("&Allocate to Statements").expectWindow(kStatements);
      allocate(s, kPeriod1, nullptr, "50.00");
      s.check([&](Window&) {
        const char claimed = 'c';
        if (::write(ready[1], &claimed, 1) == 1)
          for (;;) ::pause();
      });
      GLOBALREQUEST = request::Insert;
      UpdatePCJFILE();
    });
    clerk.join();
    ::_exit(1);  // only when the script went wrong
  }
  ::close(ready[1]);
  pollfd wait{ready[0], POLLIN, 0};
  char claimed = 0;
  const bool heard = ::poll(&wait, 1, 120000) == 1 && ::read(ready[0], &claimed, 1) == 1;
  ::close(ready[0]);
  if (!heard) ::kill(first, SIGKILL);
  ASSERT_TRUE(heard) << "the first clerk's program never claimed";
  EXPECT_EQ(test::statements().front(), "501|50.00|1|50.00");

  script.expectWindow(kList).press("&Add").expectWindow("Record Will Be Added");
  script.type("PCJ:CLIENT_CODE", "ACME").type("PCJ:AMOUNT", "50.00");
  script.press("&Allocate to Statements").expectWindow(kStatements);
  // The program runs: its claim is asked about.
  script.choose("List", kPeriod1).press(kAllocate).expectWindow(kClaim).press("&OK");
  script.answer("Statement Allocated", Button::No).press("&Cancel").expectWindow(kStatements);
  script.check([&](Window&) {
    ::kill(first, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The server has seen the program go.
    for (int i = 0; i < 200 && sessions() != sessionsBefore; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sessions(), sessionsBefore);
    EXPECT_EQ(test::statements().front(), "501|50.00|1|50.00");  // the claim outlived it
  });
  // Gone: the allocation takes the claim without asking.
  allocate(script, kPeriod1, nullptr, "50.00");
  script.press("Return to Main Screen").press("&OK").expectWindow(kList).key(Key::Esc);
  BrowsePCJFILE();
  expectCleanRun();
  int asked = 0;
  for (const auto& m : script.messages()) asked += m.caption == "Statement Allocated";
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(test::rowsOf("SELECT REC_NO, STMNT_NO, AMOUNT FROM pcjitems JOIN stmnt USING (CLIENT_CODE, "
                         "STMNT_DATE)"),
            (V{"2|501|50.00"}));
  EXPECT_EQ(test::statements().front(), "501|0.00|0|0.00");
  EXPECT_EQ(test::balances(), test::expectBalances("200.00", "30.00", {{2, "100.00"}, {5, "70.00"}}, "0.00"));
  EXPECT_BOOKS_BALANCE();
}

// The clerk's connection ends while his changed entry holds a claim, and another program
// opens the entry and allocates it before his program connects again. Back on the entry
// the clerk hears at once what happened and what he can still do; the form's reads go on
// (no list error before or after), OK and the allocation are shut, and Cancel leaves
// both claims to the other program.
TEST_F(EntryForms, AnEntryTakenOverWhileItsConnectionWasGoneSaysSoAtOnce) {
  addEntry("CSH", "50.00", nullptr);
  test::OtherProgram other;
  script.expectWindow(kList).choose("List", 0).press("&Edit").expectWindow("Record Will Be Changed");
  script.press("&Allocate to Statements").expectWindow(kStatements);
  allocate(script, kPeriod1, "20.00");
  script.check([&](Window&) {
    test::endThisThreadsConnection("vok.pcj.1.");
    other.start([] {
      const auto r = pcj::setClaim(1, "ACME", test::periodEnd(2), Decimal(10), Decimal(50));
      EXPECT_TRUE(r.done) << r.message;
    });
  });
  script.press("Return to Main Screen").answer(pcj::kTakenOver, Button::Ok);
  script.expectWindow("Record Will Be Changed").check([](Window& w) {
    EXPECT_TRUE(w["&OK"].disabled);
    EXPECT_TRUE(w["&Allocate to Statements"].disabled);
    EXPECT_EQ(shown(w, "PCJ:REC_NO"), "1");
    EXPECT_EQ(shown(w, "PCJ:CLIENT_CODE"), "ACME");
  });
  script.answerAlways("Changes will be lost!", Button::Yes);
  script.press("&Cancel").expectWindow(kList).key(Key::Esc);
  BrowsePCJFILE();
  other.end();
  expectCleanRun();
  std::vector<std::string> told;
  for (const auto& message : script.messages()) told.push_back(message.caption + ": " + message.text);
  EXPECT_EQ(told, (V{"Warning: " + std::string(pcj::kTakenOver)}));
  EXPECT_EQ(test::statements(), (V{"501|50.00|1|20.00", "502|100.00|1|10.00", "505|70.00|0|0.00"}));
  EXPECT_BOOKS_BALANCE();
}

TEST_F(EntryForms, WithoutUpdateNothingPostsOrReverses) {
  test::TestRights rights;
  rights.set("UpdatePCJFILE", 0b01);  // "Access" only
  ASSERT_TRUE(pcj::setClaim(5, "ACME", test::periodEnd(1), Decimal(5), Decimal(5)).done);
  dict::PCJFILE_Record e{};
  e.REC_NO = 5;
  e.CLIENT_CODE = "ACME";
  e.TYPE = "CSH";
  e.AMOUNT = 5;
  e.TRAN_DATE = Date::today();
  ASSERT_TRUE(pcj::postEntry(e, true, nullptr).done);
  script.expectWindow(kList).check([](Window& w) {
    EXPECT_TRUE(w["&Add"].disabled);
    EXPECT_TRUE(w["&Edit"].disabled);
    EXPECT_TRUE(w["Delete"].disabled);
  });
  script.key(Key::Esc);
  BrowsePCJFILE();
  expectCleanRun();
  // The client's list opens the form for viewing only; a change opened otherwise
  // cannot post or allocate.
  ScriptedEventSource s;
  setEventSource(&s);
  s.expectWindow("Record Will Be Changed").check([](Window& w) {
    EXPECT_TRUE(w["&OK"].disabled);
    EXPECT_TRUE(w["&Allocate to Statements"].disabled);
  });
  s.press("&Cancel");
  PCJFILE = e;
  GLOBALREQUEST = request::Change;
  UpdatePCJFILE();
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  setEventSource(&script);
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM pcjfile"), (V{"1"}));
  EXPECT_BOOKS_BALANCE();
}

TEST_F(EntryForms, ClientFormOpensTheClientsEntriesForViewing) {
  ui::registerProcedures(pcj::receivablesProcedures());
  test::exec("UPDATE custfile SET REF_LEN = 1, FUEL_SURCHARGE_FLAG = 'N'");
  ASSERT_TRUE(pcj::setClaim(5, "ACME", test::periodEnd(1), Decimal(5), Decimal(5)).done);
  dict::PCJFILE_Record e{};
  e.REC_NO = 5;
  e.CLIENT_CODE = "ACME";
  e.TYPE = "CSH";
  e.AMOUNT = 5;
  e.TRAN_DATE = Date::today();
  e.REFERENCE = "R5";
  ASSERT_TRUE(pcj::postEntry(e, true, nullptr).done);
  script.expectWindow("Changing a Client Record").check([](Window& w) {
    EXPECT_FALSE(w["Payments and Credits"].disabled);
  });
  script.press("Payments and Credits").expectWindow(kList).check([](Window& w) {
    EXPECT_EQ(test::listColumn(w, 4), (V{"R5"}));
    EXPECT_TRUE(w.find("&Add") == nullptr);
  });
  script.press("&View").expectWindow("View Record").check([](Window& w) {
    EXPECT_EQ(test::listColumn(w, "Lines", 2), (V{"5.00"}));
  });
  script.press("&OK")
      .expectWindow(kList)
      .key(Key::Esc)
      .expectWindow("Changing a Client Record")
      .press("&Cancel");
  // Nothing was changed on the client: Cancel asks nothing and nothing is saved.
  ASSERT_EQ(ACCESS_CUSTFILE.open(), 0);
  CUSTFILE.CLIENT_CODE = "ACME";
  ASSERT_EQ(ACCESS_CUSTFILE.fetch(CUSTFILE.CODE_KEY), 0);
  GLOBALREQUEST = request::Change;
  UpdateCUSTFILE();
  ACCESS_CUSTFILE.close();
  ui::unregisterProcedure("BROWSEPCJFILECLIENT");
  ui::unregisterProcedure("BROWSEPCJFILE");
  expectCleanRun();
  EXPECT_BOOKS_BALANCE();
}

}  // namespace
