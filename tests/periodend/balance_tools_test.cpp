// The balance tools on the real server: the rebuild gives back exactly the balances that
// posting and the period end keep (the books check agrees), the current-balance check
// mends only the current balance, both leave cash jobs and billed jobs out, a refusal
// half-way writes nothing, and both need their right.
#include "accounts/periodend/balance_tools.h"

#include <gtest/gtest.h>

#include "accounts/periodend/client_period_end.h"
#include "tests/periodend/period_end_fixture.h"
#include "tests/ui/rights_fixture.h"

using namespace vok;
using namespace vok::periodend;
using V = std::vector<std::string>;

static auto* const balanceToolsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("periodend_balances"));

namespace {

class BalanceTools : public ::testing::Test {
 protected:
  void SetUp() override { test::setUpCompany(); }
  void TearDown() override { test::exec("DROP TRIGGER IF EXISTS refuse_in_period_end"); }

  // Every balance of every client made wrong.
  static void spoilBalances(const char* where = "") {
    std::string set = "TOTAL_OS = 1.00, CURR_OS = 2.00, UNALLOC_AMT = 3.00";
    for (int n = 1; n <= 13; ++n) set += ", PER_BAL" + std::to_string(n) + " = " + std::to_string(n + 3);
    test::exec("UPDATE custfile SET " + set + where);
  }
  static V allBalances() {
    return {test::balances("ACME"), test::balances("BIGCO"), test::balances("DAILY")};
  }
};

TEST_F(BalanceTools, RebuildGivesBackWhatPostingAndPeriodEndKeep) {
  const V kept = allBalances();
  const auto others =
      test::rowsOf("SELECT CLIENT_CODE, BFWD, CURR_SALES, YTD_SALES FROM custfile ORDER BY 1");
  spoilBalances();
  auto r = rebuildClientBalances("");
  ASSERT_TRUE(r.done) << r.message;
  EXPECT_EQ(r.clients, 3);
  EXPECT_EQ(r.changed, 3);
  EXPECT_EQ(allBalances(), kept);
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, BFWD, CURR_SALES, YTD_SALES FROM custfile ORDER BY 1"), others);
  EXPECT_BOOKS_BALANCE();

  // After a period end, with the future credit note brought in, they still agree.
  ASSERT_TRUE(closeClientPeriod({'W', test::openEnd(), test::openEnd() + 7}).done);
  const V closed = allBalances();
  spoilBalances();
  ASSERT_TRUE(rebuildClientBalances("").done);
  EXPECT_EQ(allBalances(), closed);
  EXPECT_BOOKS_BALANCE();
}

TEST_F(BalanceTools, RebuildOfOneClientLeavesTheOthers) {
  const V kept = allBalances();
  spoilBalances();
  const V spoilt = allBalances();
  ASSERT_TRUE(rebuildClientBalances("ACME").done);
  EXPECT_EQ(allBalances(), (V{kept[0], spoilt[1], spoilt[2]}));
}

TEST_F(BalanceTools, ClientWithoutPeriodDatesIsLeftAsItIs) {
  test::exec("UPDATE custfile SET BILLING_PER = 'X' WHERE CLIENT_CODE = 'BIGCO'");
  spoilBalances(" WHERE CLIENT_CODE = 'BIGCO'");
  const std::string spoilt = test::balances("BIGCO");
  auto r = rebuildClientBalances("");
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.skipped, V{"BIGCO"});
  EXPECT_EQ(r.changed, 2);
  EXPECT_EQ(test::balances("BIGCO"), spoilt);
}

TEST_F(BalanceTools, CurrentBalanceCheckMendsTheCurrentBalanceOnly) {
  // ACME's current balance is its two jobs in accounts: 22.00 + 8.00; a cash job or a
  // job in operations never counts.
  test::exec("UPDATE custfile SET CURR_OS = 99.00, TOTAL_OS = TOTAL_OS + 69.00 WHERE CLIENT_CODE = 'ACME'");
  struct Case {
    const char *from, *to;
    int clients, changed;
  } cases[] = {{"BIGCO", "", 1, 0}, {"", "BIGCO", 2, 1}, {"", "", 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    auto r = checkClientCurrentBalances(c.from, c.to);
    ASSERT_TRUE(r.done) << r.message;
    EXPECT_EQ(r.clients, c.clients);
    EXPECT_EQ(r.changed, c.changed);
  }
  EXPECT_EQ(test::balances("ACME"),
            test::expectBalances("205.00", "30.00", {{1, "50.00"}, {2, "60.00"}, {5, "70.00"}}, "-5.00"));
  EXPECT_BOOKS_BALANCE();
  // A job made a cash job leaves the current balance, and the total with it.
  test::exec("UPDATE inv SET CASH_JOB = 1 WHERE JOB_NO = 11");
  ASSERT_TRUE(checkClientCurrentBalances("ACME", "").done);
  EXPECT_EQ(test::balances("ACME"),
            test::expectBalances("183.00", "8.00", {{1, "50.00"}, {2, "60.00"}, {5, "70.00"}}, "-5.00"));
  // And the rebuild agrees.
  spoilBalances();
  ASSERT_TRUE(rebuildClientBalances("ACME").done);
  EXPECT_EQ(test::balances("ACME"),
            test::expectBalances("183.00", "8.00", {{1, "50.00"}, {2, "60.00"}, {5, "70.00"}}, "-5.00"));
}

TEST_F(BalanceTools, ARefusalHalfWayWritesNothing) {
  test::exec(
      "CREATE TRIGGER refuse_in_period_end BEFORE UPDATE ON custfile FOR EACH ROW BEGIN IF NEW.CLIENT_CODE = "
      "'DAILY' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'DAILY is locked by the test'; END IF; END");
  spoilBalances(" WHERE CLIENT_CODE = 'ACME'");
  test::exec("UPDATE custfile SET CURR_OS = 99.00 WHERE CLIENT_CODE = 'ACME'");
  const V before = allBalances();
  for (int tool = 0; tool < 2; ++tool) {
    auto r = tool == 0 ? rebuildClientBalances("") : checkClientCurrentBalances("", "");
    if (tool == 1) {
      // DAILY's current balance is right, so the check writes ACME only and succeeds.
      ASSERT_TRUE(r.done) << r.message;
      continue;
    }
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message.find("DAILY is locked by the test"), std::string::npos) << "the server's text";
    EXPECT_NE(r.message.find("The database refused the operation"), std::string::npos) << r.message;
    EXPECT_EQ(allBalances(), before);
  }
}

TEST_F(BalanceTools, EachToolNeedsItsRight) {
  test::TestRights rights;
  rights.set("RebuildClientBalances", 1u);
  rights.set("CheckClientCurrBal", 1u);
  spoilBalances();
  const V before = allBalances();
  EXPECT_FALSE(rebuildClientBalances("").done);
  EXPECT_FALSE(checkClientCurrentBalances("", "").done);
  EXPECT_EQ(allBalances(), before);
}

}  // namespace
