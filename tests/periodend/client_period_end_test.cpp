// The client period end on the real server: a company closed twice with postings in
// between, every figure worked out by hand; the books check after each step; refusals
// and a failure half-way leaving the database as it was; the dates it proposes.
#include "accounts/periodend/client_period_end.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/base/picture.h"
#include "tests/periodend/period_end_fixture.h"
#include "tests/ui/rights_fixture.h"

using namespace vok;
using namespace vok::periodend;
using V = std::vector<std::string>;

// Closes client billing periods against a database holding a small company and compares the stored
// balances, statements, jobs, ledger entries and summary lines with figures worked out by hand.
// The fixture sets the company up again before each test, and the tests then post what they need
// straight into the tables. Postings made that way must also adjust the client's balances, or the
// books check would fail for a reason unrelated to the close. The refusal and failure tests take a
// picture of the whole database before the close and expect the same picture after it.
static auto* const clientPeriodEndTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("periodend_client"));

namespace {

// A weekly request: the period end being closed, the next one to propose to clients, and whether
// the year closes too.
ClientPeriodEndRequest weekly(Date end, Date next, bool year = false) { return {'W', end, next, year}; }

class ClientPeriodEnd : public ::testing::Test {
 protected:
  void SetUp() override { test::setUpCompany(); }
  // Triggers outlive the rows the fixture resets, so this one is dropped even when its test stops
  // early. IF EXISTS covers the tests that never create it and the one that has already dropped
  // it.
  void TearDown() override { test::exec("DROP TRIGGER IF EXISTS refuse_in_period_end"); }
};

TEST_F(ClientPeriodEnd, TwoWeeklyClosesWithPostingsBetween) {
  // The starting figures are checked first, so that a later imbalance can be put down to the
  // close. ACME's total is 30.00 current + 50.00 + 60.00 + 70.00 in the periods - 5.00 = 205.00.
  EXPECT_BOOKS_BALANCE();
  EXPECT_EQ(test::balances("ACME"),
            test::expectBalances("205.00", "30.00", {{1, "50.00"}, {2, "60.00"}, {5, "70.00"}}, "-5.00"));
  // The whole row is kept, not chosen columns, so that a change to any field of this client, which
  // the weekly close must pass over, is noticed.
  const std::string bigco = test::rowsOf("SELECT * FROM custfile WHERE CLIENT_CODE = 'BIGCO'").at(0);

  V lines;
  auto r =
      closeClientPeriod(weekly(test::openEnd(), test::openEnd() + 7),
                        [&](const std::string& a, const std::string& b) { lines.push_back(a + "/" + b); });
  ASSERT_TRUE(r.done) << r.message;
  EXPECT_EQ(r.clients, 2);
  EXPECT_BOOKS_BALANCE();
  // ACME: the summary (43.20, of which 13.20 warehouse) replaces the 30.00 of jobs; the
  // balances move a period older; the future credit note of 10.00 comes in and lowers
  // period 6, where its statement now stands.
  EXPECT_EQ(test::balances("ACME"),
            test::expectBalances("208.20", "0.00", {{1, "43.20"}, {2, "50.00"}, {3, "60.00"}, {6, "60.00"}},
                                 "-5.00"));
  // BFWD is taken before the future credit note comes in: 205.00 - 30.00 + 43.20 = 218.20, while
  // the total after the note is 208.20. The note counts in the new period's sales, which therefore
  // start at -10.00, and the closed period's 27.00 moves to PER_SALES1.
  EXPECT_EQ(
      test::rowsOf("SELECT BFWD, CURR_SALES, PER_SALES1, YTD_SALES FROM custfile WHERE CLIENT_CODE = 'ACME'"),
      (V{"218.20|-10.00|27.00|390.00"}));
  // DAILY: its daily statement stays in period 1, the one it belongs to after the close.
  EXPECT_EQ(test::balances("DAILY"), test::expectBalances("11.00", "0.00", {{1, "11.00"}}, "0.00"));
  EXPECT_EQ(test::rowsOf("SELECT * FROM custfile WHERE CLIENT_CODE = 'BIGCO'").at(0), bigco);
  const std::string e0 = test::openEnd().toSql(), daily = (test::openEnd() - 2).toSql();
  EXPECT_EQ(
      test::rowsOf("SELECT CLIENT_CODE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS, GST_CHARGES, WAREHOUSE_TOTAL "
                   "FROM stmnt WHERE STMNT_DATE = ?",
                   {e0}),
      (V{"ACME|601|43.20|43.20|3.00|13.20"}));
  // The close uses up the summaries it turned into statements; the next close needs a new one,
  // which is inserted further down.
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM stmsum"), (V{"0"}));
  // Jobs: billed on the statement; the daily job keeps its daily invoice, the daily
  // cash job without one takes the period end; the job in operations stays.
  EXPECT_EQ(test::rowsOf("SELECT JOB_NO, STATUS, DATE_BILLED, INVOICE_BILLED FROM inv ORDER BY JOB_NO"),
            (V{"11|B|" + e0 + "|601", "12|B|" + e0 + "|601", "14||<null>|0", "21|B|" + daily + "|701",
               "22|B|" + e0 + "|0"}));
  EXPECT_EQ(
      test::rowsOf("SELECT ID, STATUS, INVOICE_DATE, INVOICE_NUMBER FROM warehouse_charges ORDER BY ID"),
      (V{"1|B|" + e0 + "|601", "2|B|<null>|0"}));
  // Entry 3 stays NEW and undated through this close. It is taken up by the second one, where it
  // is expected to be OLD.
  EXPECT_EQ(test::rowsOf("SELECT REC_NO, STATUS, PEND_DATE FROM pcjfile ORDER BY REC_NO"),
            (V{"1|OLD|" + e0, "2|NA|" + e0, "3|NEW|<null>"}));
  EXPECT_EQ(test::weeklyDates(), test::expectWeeklyDates(test::openEnd() + 7, test::openEnd()));
  // The closing balance is not the sum of the lines above it. It is what the closed clients owe,
  // ACME's 218.20 brought forward and DAILY's 11.00, which makes 229.20; the next close must open
  // with that figure.
  EXPECT_EQ(test::rowsOf("SELECT SEQ, PRINT_ACTION, DESCRIPTION, AMOUNT FROM pendsum WHERE PEND_DATE = ? AND "
                         "TYPE = 'C' AND BILLING_PERIOD = 'W' ORDER BY SEQ",
                         {e0}),
            (V{"1|B|Opening period balance .........|0.00", "2||Period Sales (Transport) .......|40.00",
               "3||Period Sales (Warehouse) .......|12.00", "4||Fuel surcharge amount ..........|2.00",
               "5|B|Account Fee charged ............|0.00", "6|B|GST charged for the period .....|4.20",
               "7||Cash Receipts ..................|-40.00", "8||Credit Notes ...................|0.00",
               "9|B|Credit Journals ................|-5.00", "10||Closing Period Balance .........|229.20"}));
  // Progress arrives as two texts joined here by a slash, so a trailing slash means that the
  // second text was empty.
  EXPECT_EQ(lines.front(), "Client: ACME/");
  EXPECT_EQ(lines.back(), "CLOSING FILES/");

  // The week after: ACME pays its statement, a new job reaches accounts and is invoiced.
  test::postEntry(4, "ACME", "CSH", "43.20", Date::today(), {{test::openEnd(), "43.20"}});
  test::exec(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS, SERVICE, JOB_DATE, INV_CHG, GST_AMT) VALUES (13, "
      "'ACME', 'A', 'STD', ?, 9.00, 0.90)",
      {Date::today().toSql()});
  // The job was inserted directly, so its 9.00 and 0.90 of GST have to be added to the balances by
  // hand, as the books check compares the two.
  test::exec(
      "UPDATE custfile SET CURR_OS = CURR_OS + 9.90, TOTAL_OS = TOTAL_OS + 9.90, CURR_SALES = CURR_SALES + "
      "9.00, YTD_SALES = YTD_SALES + 9.00 WHERE CLIENT_CODE = 'ACME'");
  test::exec(
      "INSERT INTO stmsum (CLIENT_CODE, STMNT_NO, STMNT_AMT, GST_CHARGES) VALUES ('ACME', 602, 9.90, 0.90)");
  EXPECT_BOOKS_BALANCE();
  // The payment takes 43.20 off period 1 and the new job adds 9.90 to the current balance: 208.20
  // - 43.20 + 9.90 = 174.90.
  EXPECT_EQ(test::balances("ACME"),
            test::expectBalances("174.90", "9.90", {{2, "50.00"}, {3, "60.00"}, {6, "60.00"}}, "-5.00"));

  // Closing the year too: the summary equals the current balance, so the total stays and
  // every balance moves exactly one period older.
  r = closeClientPeriod(weekly(test::openEnd() + 7, test::openEnd() + 14, true));
  ASSERT_TRUE(r.done) << r.message;
  EXPECT_BOOKS_BALANCE();
  EXPECT_EQ(test::balances("ACME"),
            test::expectBalances("174.90", "0.00", {{1, "9.90"}, {3, "50.00"}, {4, "60.00"}, {7, "60.00"}},
                                 "-5.00"));
  // In the first close this statement stayed in period 1; now it is a week older and moves to
  // period 2 like the others.
  EXPECT_EQ(test::balances("DAILY"), test::expectBalances("11.00", "0.00", {{2, "11.00"}}, "0.00"));
  // The period's sales are the credit note and the new job, -10.00 + 9.00 = -1.00, and the earlier
  // 27.00 moves on to PER_SALES2. Closing the year sets YTD_SALES to zero, although it stood at
  // 399.00.
  EXPECT_EQ(test::rowsOf("SELECT BFWD, CURR_SALES, PER_SALES1, PER_SALES2, YTD_SALES FROM custfile WHERE "
                         "CLIENT_CODE = 'ACME'"),
            (V{"174.90|0.00|-1.00|27.00|0.00"}));
  EXPECT_EQ(test::weeklyDates(), test::expectWeeklyDates(test::openEnd() + 14, test::openEnd() + 7));
  EXPECT_EQ(test::rowsOf("SELECT REC_NO, STATUS FROM pcjfile ORDER BY REC_NO"),
            (V{"1|OLD", "2|NA", "3|OLD", "4|OLD"}));
  // Nine lines instead of ten, as there is no fuel surcharge line this time. The figures now run
  // through: 229.20 + 9.00 + 0.90 - 43.20 - 10.00 = 185.90, which is again ACME's 174.90 and
  // DAILY's 11.00.
  EXPECT_EQ(test::column("SELECT AMOUNT FROM pendsum WHERE PEND_DATE = ? ORDER BY SEQ",
                         {(test::openEnd() + 7).toSql()}),
            (V{"229.20", "9.00", "0.00", "0.00", "0.90", "-43.20", "-10.00", "0.00", "185.90"}));
}

TEST_F(ClientPeriodEnd, AStatementAlreadyThereKeepsWhatWasPaidOnIt) {
  // A statement of 20.00 dated the period end, 5.00 of it paid: the summary's 43.20
  // replaces its amount, and it owes 38.20, not 43.20.
  test::exec(
      "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS) VALUES ('ACME', ?, "
      "599, "
      "20.00, 20.00)",
      {test::openEnd().toSql()});
  // The added statement must be owed in a balance as well, otherwise the books would be out before
  // the close begins.
  test::exec(
      "UPDATE custfile SET PER_BAL1 = PER_BAL1 + 20.00, TOTAL_OS = TOTAL_OS + 20.00 WHERE CLIENT_CODE = "
      "'ACME'");
  test::postEntry(9, "ACME", "CSH", "5.00", Date::today(), {{test::openEnd(), "5.00"}});
  EXPECT_BOOKS_BALANCE();
  ASSERT_TRUE(closeClientPeriod(weekly(test::openEnd(), test::openEnd() + 7)).done);
  EXPECT_EQ(test::rowsOf("SELECT STMNT_NO, STMNT_AMT, STMNT_AMT_OS FROM stmnt WHERE STMNT_DATE = ?",
                         {test::openEnd().toSql()}),
            (V{"601|43.20|38.20"}));
  // The 15.00 still owing on that statement does not age into period 2, which receives only the
  // old 50.00. Period 1 holds the 38.20, so the total is 5.00 below the 208.20 of an ordinary
  // first close.
  EXPECT_EQ(test::balances("ACME"),
            test::expectBalances("203.20", "0.00", {{1, "38.20"}, {2, "50.00"}, {3, "60.00"}, {6, "60.00"}},
                                 "-5.00"));
  EXPECT_BOOKS_BALANCE();
}

// The close purges the statements of the closed clients that are over 4000 days old and
// owe nothing: an old one still owing, a newer paid one and another cycle's client's stay.
TEST_F(ClientPeriodEnd, PurgesOnlyOldStatementsThatOweNothing) {
  // The limit itself is included: a paid statement dated exactly 4000 days before the period end
  // goes, and one dated a day later stays.
  const Date limit = test::openEnd() - 4000;
  struct Row {
    const char* client;
    Date date;
    const char* amount;
    const char* owing;
    int no;
    bool kept;
  } rows[] = {{"ACME", limit, "30.00", "0.00", 301, false},
              {"ACME", limit - 1, "25.00", "7.50", 302, true},
              {"ACME", limit + 1, "40.00", "0.00", 303, true},
              {"BIGCO", limit - 1, "35.00", "0.00", 304, true}};
  V kept;
  for (const Row& r : rows) {
    test::exec(
        "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS) VALUES (?, ?, ?, ?, "
        "?)",
        {r.client, r.date.toSql(), r.no, r.amount, r.owing});
    // The rows are listed in rising statement number, so this list can be compared directly with
    // the query's ordered result.
    if (r.kept) kept.push_back(std::to_string(r.no));
  }
  // What the old statement still owes stands in the oldest period balance.
  test::exec(
      "UPDATE custfile SET PER_BAL13 = PER_BAL13 + 7.50, TOTAL_OS = TOTAL_OS + 7.50 WHERE CLIENT_CODE = "
      "'ACME'");
  ASSERT_TRUE(closeClientPeriod(weekly(test::openEnd(), test::openEnd() + 7)).done);
  EXPECT_EQ(test::column("SELECT STMNT_NO FROM stmnt WHERE STMNT_NO BETWEEN 301 AND 304 ORDER BY STMNT_NO"),
            kept);
}

TEST_F(ClientPeriodEnd, AFailureHalfWayLeavesEverythingAsItWas) {
  // The database refuses the daily client's job, after ACME has been rolled.
  test::exec(
      "CREATE TRIGGER refuse_in_period_end BEFORE UPDATE ON inv FOR EACH ROW BEGIN IF NEW.JOB_NO = 21 THEN "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'job 21 is locked by the test'; END IF; END");
  const auto before = test::everything();
  auto r = closeClientPeriod(weekly(test::openEnd(), test::openEnd() + 7));
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.caption, "Error");
  // A result of 0 from rfind with start 0 means that the message begins with this text; the rest
  // of it varies.
  EXPECT_EQ(r.message.rfind("Update Error: Period End will be rolled back: ", 0), 0u) << r.message;
  // The operator gets a general reason and the last SQL command, but not the wording that the
  // database server returned.
  EXPECT_EQ(r.message.find("job 21 is locked by the test"), std::string::npos) << "the server's text";
  EXPECT_NE(r.message.find("The database refused the operation"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("; LAST SQL COMMAND: UPDATE `inv` SET"), std::string::npos) << r.message;
  // ACME had already been rolled when the trigger fired, so equality here shows that its changes
  // were undone together with the failing one.
  EXPECT_EQ(test::everything(), before);
  EXPECT_BOOKS_BALANCE();

  // Once the refusal is gone the same close runs whole.
  test::exec("DROP TRIGGER refuse_in_period_end");
  ASSERT_TRUE(closeClientPeriod(weekly(test::openEnd(), test::openEnd() + 7)).done);
  EXPECT_BOOKS_BALANCE();
}

TEST_F(ClientPeriodEnd, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    const char* setUp;  // SQL run before the close, or empty
    ClientPeriodEndRequest request;
    // A null message means that only the refusal itself is checked, not its wording.
    const char* message;
  };
  const Date e0 = test::openEnd();
  const Case cases[] = {
      {"summary missing", "DELETE FROM stmsum", weekly(e0, e0 + 7),
       "No Invoice/Statement printed for account ACME"},
      {"daily job not invoiced",
       "UPDATE custfile SET CURR_OS = 1.00, TOTAL_OS = 12.00 WHERE CLIENT_CODE = 'DAILY'", weekly(e0, e0 + 7),
       "Some DAILY invoices have not been printed for account DAILY"},
      {"period already closed", "", weekly(e0 - 7, e0), nullptr},
      {"next date not after", "", weekly(e0, e0),
       "The next period date must be after the current period date."},
      {"summary lines already there",
       "INSERT INTO pendsum (PEND_DATE, TYPE, BILLING_PERIOD, SEQ) VALUES (CURDATE() + INTERVAL 3 DAY, 'C', "
       "'W', 1)",
       weekly(e0, e0 + 7), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh company, because the SQL of the case before it is still in the
    // tables.
    test::setUpCompany();
    if (*c.setUp) test::exec(c.setUp);
    // Taken after the case's own SQL, so that only what the close does can make a difference.
    const auto before = test::everything();
    auto r = closeClientPeriod(c.request);
    EXPECT_FALSE(r.done);
    if (c.message) {
      EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(test::everything(), before);
  }
}

// Both threads ask for the same close, and exactly one may succeed. A second run would show as
// more than ten summary lines, a further move of the dates or a second statement 601.
TEST_F(ClientPeriodEnd, TwoOperatorsClosingTheSamePeriodCloseItOnce) {
  std::atomic<int> closed{0};
  // One slot for each thread, so the two never write to the same string and no lock is needed.
  std::vector<std::string> refusals(2);
  auto operatorThread = [&](int n) {
    auto r = closeClientPeriod(weekly(test::openEnd(), test::openEnd() + 7));
    if (r.done)
      ++closed;
    else
      refusals[static_cast<std::size_t>(n)] = r.message;
    // The connection belongs to the thread, so it is closed here, before the thread ends.
    db::Connection::forThread().disconnect();
  };
  std::thread a(operatorThread, 0), b(operatorThread, 1);
  a.join();
  b.join();
  EXPECT_EQ(closed.load(), 1) << refusals[0] << refusals[1];
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM pendsum"), V{"10"});
  EXPECT_EQ(test::weeklyDates(), test::expectWeeklyDates(test::openEnd() + 7, test::openEnd()));
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM stmnt WHERE STMNT_NO = 601"), V{"1"});
  EXPECT_BOOKS_BALANCE();
}

TEST_F(ClientPeriodEnd, WithoutTheRightToUpdateNothingCloses) {
  test::TestRights rights;
  rights.set("PeriodEndForClients", 1u);  // "Access" only
  const auto before = test::everything();
  auto r = closeClientPeriod(weekly(test::openEnd(), test::openEnd() + 7));
  EXPECT_FALSE(r.done);
  EXPECT_EQ(test::everything(), before);
}

// With no monthly client left the close still counts as done: the closed end moves to AGE_PER1_M
// and the next end takes its place in NEXT_PEND_M.
TEST_F(ClientPeriodEnd, AnEmptyMonthlyPeriodStillMovesItsDatesAndWritesNineLines) {
  test::exec("DELETE FROM custfile WHERE BILLING_PER = 'M'");
  ASSERT_TRUE(closeClientPeriod({'M', Date::fromYmd(2040, 1, 31), Date::fromYmd(2040, 2, 29)}).done);
  EXPECT_EQ(test::rowsOf("SELECT NEXT_PEND_M, AGE_PER1_M, AGE_PER2_M FROM control"),
            (V{"2040-02-29|2040-01-31|<null>"}));
  // V(9, "0.00") is nine copies of the text. An empty period has no fuel surcharge line, hence
  // nine and not ten.
  EXPECT_EQ(test::column("SELECT AMOUNT FROM pendsum WHERE BILLING_PERIOD = 'M' ORDER BY SEQ"), V(9, "0.00"));
  // The weekly dates must stay put when the monthly cycle is closed.
  EXPECT_EQ(test::weeklyDates(), test::expectWeeklyDates(test::openEnd(), test::closedEnd(1)));
}

// Weekly adds 7 days and fortnightly 14, also across the year's end. Monthly goes to the last day
// of the next month and not to the same day: 30 November gives 31 December, and 31 January gives
// 28 or, in a leap year, 29 February.
TEST(ClientPeriodEndDates, NextPeriodEndProposed) {
  struct Case {
    char period;
    Date current, next;
  } cases[] = {
      {'W', Date::fromYmd(2026, 12, 27), Date::fromYmd(2027, 1, 3)},
      {'F', Date::fromYmd(2026, 12, 27), Date::fromYmd(2027, 1, 10)},
      {'M', Date::fromYmd(2027, 1, 31), Date::fromYmd(2027, 2, 28)},
      {'M', Date::fromYmd(2028, 1, 31), Date::fromYmd(2028, 2, 29)},
      {'M', Date::fromYmd(2026, 11, 30), Date::fromYmd(2026, 12, 31)},
      {'M', Date::fromYmd(2026, 12, 31), Date::fromYmd(2027, 1, 31)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(proposedNextPeriodEnd(c.period, c.current).toSql(), c.next.toSql())
        << c.period << c.current.toSql();
}

}  // namespace
