// Moving a job between operations and accounts with the client's balances, on the real
// server; the operator's answers come from a script.
#include "jobs/despatch/joblists/job_move.h"

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/stmsum.h"
#include "jobs/despatch/joblists/job_list_common.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/decimal.h"
#include "platform/db/statement.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::test;
using namespace vok::ui;
using V = std::vector<std::string>;

// Moves jobs between operations and accounts and compares the job's status, the client's four
// balances and the last sale date in the tables. moveJobBetweenOpsAndAccts takes a job number,
// while MoveJobToAccts and MoveJobToOps start from the job already held in the global INV, as a
// list would leave it. The second way lets a test change the table after the read and see whether
// the move notices. Answers are queued before the call, in the order the messages will appear.
static auto* const jobMoveTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("despatch_job_move"));

namespace {

class JobMove : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"INV", "CUSTFILE", "STMSUM"});
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = "ABC";
    CUSTFILE.TOTAL_OS = *Decimal::parse("100.00");
    CUSTFILE.CURR_OS = *Decimal::parse("50.00");
    CUSTFILE.YTD_SALES = *Decimal::parse("1000.00");
    CUSTFILE.CURR_SALES = *Decimal::parse("200.00");
    // Ten days back, so a job of today moves the date forward and a job of 30 days ago would not.
    CUSTFILE.LAST_SALE = Date::today() - 10;
    ASSERT_EQ(ACCESS_CUSTFILE.add(), 0) << ACCESS_CUSTFILE.errorText();
  }
  // Every job carries a charge of 20.10 and GST of 2.01, so a move changes what the client owes by
  // 22.11 and the sales by 20.10.
  static void putJob(std::uint32_t no, const char* status, Date date, std::uint8_t cash = 0,
                     const char* client = "ABC") {
    INV = {};
    INV.JOB_NO = no;
    INV.STATUS = status;
    INV.JOB_DATE = date;
    INV.CLIENT_CODE = client;
    INV.CASH_JOB = cash;
    INV.INV_CHG = *Decimal::parse("20.10");
    INV.GST_AMT = *Decimal::parse("2.01");
    ASSERT_EQ(ACCESS_INV.add(), 0) << ACCESS_INV.errorText();
  }
  // Gives one text per client row with the fields joined by bars. ABC is the only client, so one
  // entry is expected.
  static V client() { return rowsOf("SELECT TOTAL_OS, CURR_OS, YTD_SALES, CURR_SALES FROM custfile"); }
  static std::string lastSale() { return rowsOf("SELECT LAST_SALE FROM custfile").at(0); }
  static std::string status(int job) {
    return rowsOf("SELECT IFNULL(STATUS, '') FROM inv WHERE JOB_NO = " + std::to_string(job)).at(0);
  }
  // Has to match the amounts and the column order used above; the tests compare against it to show
  // that nothing was changed.
  const V before{"100.00|50.00|1000.00|200.00"};
};

const char* const kInvoiced =
    "This job has already been invoiced to the client. It is illegal to move it back to operations.";

TEST_F(JobMove, ToAccountsAndBackKeepsTheBalancesInStep) {
  putJob(1, "", Date::today());
  EXPECT_TRUE(despatch::moveJobBetweenOpsAndAccts(1));
  EXPECT_EQ(status(1), "A");
  // The amounts owed rise with GST, 100.00 + 22.11 and 50.00 + 22.11. The sales rise without it,
  // 1000.00 + 20.10 and 200.00 + 20.10.
  EXPECT_EQ(client(), V{"122.11|72.11|1020.10|220.10"});
  EXPECT_EQ(lastSale(), Date::today().toSql()) << "a later job date is the last sale";
  // Only the way back to operations asks first; the move to accounts above ran without a question.
  script.answer("Move job to operations?", Button::Yes);
  EXPECT_TRUE(despatch::moveJobBetweenOpsAndAccts(1));
  EXPECT_EQ(status(1), "");
  EXPECT_EQ(client(), before);
  EXPECT_EQ(lastSale(), Date::today().toSql()) << "the later date stays";
  expectCleanRun();
}

TEST_F(JobMove, RefusalsAndAnsweringNoWriteNothing) {
  putJob(2, "", Date::today() + 1);
  putJob(3, "A", Date::today());
  putJob(4, "A", Date::today());
  // Job 4 is billed by its date alone and its status stays A, unlike job 5, which has the billed
  // status.
  ASSERT_EQ(ACCESS_INV.sendSql("UPDATE inv SET DATE_BILLED = ? WHERE JOB_NO = 4", {Date::today().toSql()}),
            0);
  putJob(5, "B", Date::today());
  // The answers follow the order of the loop: job 2 is in the future, job 3 is answered with No
  // and job 4 is invoiced. Job 5 brings up no message, which is why three are counted at the end.
  script.answer("A job dated into the future cannot be moved to accounts.", Button::Ok)
      .answer("Move job to operations?", Button::No)
      .answer(kInvoiced, Button::Ok);
  // The result tells whether the job was found and not whether it moved: refused jobs give true,
  // and the missing job 99 gives false.
  for (std::uint32_t job : {2u, 3u, 4u, 5u}) EXPECT_TRUE(despatch::moveJobBetweenOpsAndAccts(job)) << job;
  EXPECT_FALSE(despatch::moveJobBetweenOpsAndAccts(99)) << "a job deleted meanwhile";
  EXPECT_EQ(rowsOf("SELECT JOB_NO, IFNULL(STATUS, '') FROM inv ORDER BY JOB_NO"),
            (V{"2|", "3|A", "4|A", "5|B"}));
  EXPECT_EQ(client(), before);
  expectCleanRun();
  EXPECT_EQ(script.messages().size(), 3u);
}

// Whichever mark bills a job, the desk moves it neither way, in the words of the move's
// own refusal: asked of the job's rules on the list's row and again on the held row
// (billed after the list read it).
TEST_F(JobMove, ABilledJobIsNotMovedByAnyMarkOfBilling) {
  struct Case {
    const char* name;
    const char* status;
    const char* mark;  // SQL that bills job 10
    bool billedAfterTheListRead;
    const char* question;  // asked before the held row is read; nullptr: none
  } cases[] = {
      {"invoice run's date, still in operations", "",
       "UPDATE inv SET DATE_BILLED = CURDATE() WHERE JOB_NO = 10", false, nullptr},
      {"invoice number only", "", "UPDATE inv SET INVOICE_BILLED = 7 WHERE JOB_NO = 10", false, nullptr},
      {"billed in accounts while the list showed it", "A",
       "UPDATE inv SET DATE_BILLED = CURDATE(), INVOICE_BILLED = 7 WHERE JOB_NO = 10", true,
       "Move job to operations?"},
      {"billed in operations while the list showed it", "",
       "UPDATE inv SET DATE_BILLED = CURDATE() WHERE JOB_NO = 10", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the jobs are emptied. The client row stays from the set-up, and since no case may
    // change it, the same balances hold for all of them.
    test::emptyTables({"INV"});
    putJob(10, c.status, Date::today());
    if (!c.billedAfterTheListRead) {
      ASSERT_TRUE(db::Connection::forThread().execute(c.mark));
    }
    INV.JOB_NO = 10;
    // Stands for the list's read: INV now holds the job as the operator sees it.
    ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0);
    // The table row is billed while INV still shows it unbilled, so only reading the row again can
    // stop the move.
    if (c.billedAfterTheListRead) {
      ASSERT_TRUE(db::Connection::forThread().execute(c.mark));
    }
    // The question comes before the second read, so the operator can answer Yes and still be
    // refused.
    if (c.question) script.answer(c.question, Button::Yes);
    // The refusal names the move's direction: back to operations in the invoice's words.
    script.answer(std::string(c.status).empty() ? std::string(jobrules::kBilledText) : kInvoiced, Button::Ok);
    if (std::string(c.status).empty())
      MoveJobToAccts();
    else
      MoveJobToOps();
    EXPECT_EQ(status(10), c.status);
    EXPECT_EQ(client(), before);
    expectCleanRun();
  }
}

TEST_F(JobMove, CashJobsOnlyMoveTheLastSaleAndStatementsWarnBothWays) {
  // A statement row for the client is what brings up the reprint message in both directions.
  ASSERT_TRUE(db::Connection::forThread().execute("INSERT INTO stmsum (CLIENT_CODE) VALUES ('ABC')"));
  putJob(6, "", Date::today(), 1);
  script.answer("The Invoice/Statement for client ABC must be reprinted.", Button::Ok)
      .answer("Move job to operations?", Button::Yes)
      .answer("The Invoice/Statement for client ABC must be reprinted.", Button::Ok);
  despatch::moveJobBetweenOpsAndAccts(6);
  EXPECT_EQ(status(6), "A");
  // A cash job leaves all four balances alone, though its date still becomes the last sale.
  EXPECT_EQ(client(), before);
  EXPECT_EQ(lastSale(), Date::today().toSql());
  despatch::moveJobBetweenOpsAndAccts(6);
  EXPECT_EQ(status(6), "");
  EXPECT_EQ(client(), before);
  expectCleanRun();
}

TEST_F(JobMove, AJobWithoutAClientRecordStillMoves) {
  putJob(7, "", Date::today() - 30, 0, "NOBODY");
  despatch::moveJobBetweenOpsAndAccts(7);
  EXPECT_EQ(status(7), "A");
  // The only client row is ABC's, so this shows that a job with an unknown client does not touch
  // another client's record.
  EXPECT_EQ(client(), before);
  EXPECT_EQ(lastSale(), (Date::today() - 10).toSql()) << "an earlier job leaves the last sale";
  expectCleanRun();
}

TEST_F(JobMove, AJobMovedByAnotherOperatorIsNotCountedTwice) {
  putJob(8, "", Date::today());
  // The list read the job in operations; meanwhile someone else moved it.
  INV.JOB_NO = 8;
  ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0);
  ASSERT_TRUE(db::Connection::forThread().execute("UPDATE inv SET STATUS = 'A' WHERE JOB_NO = 8"));
  // INV still says operations while the table says accounts. Going by INV alone would add 22.11 to
  // the balances for a job that had already been moved.
  MoveJobToAccts();
  EXPECT_EQ(status(8), "A");
  EXPECT_EQ(client(), before) << "the balances were not changed for a move that did not happen";
  expectCleanRun();
}

}  // namespace
