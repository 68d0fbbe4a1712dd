// A quote (status 'Q') is no job of operations or accounts: none of the office's
// operational lists and boards shows it, the move to accounts does not take it, and the
// client's desktop list shows it under no choice. (The invoice run's own test shows that
// no run bills a quote.)
#include <gtest/gtest.h>

#include <set>

#include "jobs/despatch/boards/board_selection.h"
#include "jobs/despatch/joblists/job_list_selection.h"
#include "jobs/despatch/joblists/job_move.h"
#include "jobs/despatch/morelists/client_jobs_list.h"
#include "platform/db/statement.h"
#include "tests/support/dictionary_db.h"
#include "tests/support/picked_rows.h"

using namespace vok;
using namespace vok::despatch;

static auto* const quoteStatusTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("despatch_quote_status"));

namespace {

void quoteSql(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << sql << ": " << c.lastError().describe();
}

// The job numbers a list's conditions pick.
std::set<long long> jobsWhere(const table::Where<dict::INV_Record>& conditions) {
  return test::pickedRows(conditions, &dict::INV_Record::JOB_NO);
}

class QuoteStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    test::emptyTables({"INV"});
    const std::string today = Date::today().toSql();
    // 1 in operations, 2 in accounts, 3 billed, 4 a quote: one client, one day.
    const std::pair<int, const char*> jobs[] = {{1, ""}, {2, "A"}, {3, "B"}, {4, "Q"}};
    for (const auto& [no, status] : jobs)
      quoteSql("INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, STATUS) VALUES (?, 'QC1', ?, ?)",
               {no, today, status});
  }
};

TEST_F(QuoteStatus, AQuoteIsOnNoOperationalListOrBoard) {
  const Date today = Date::today();
  // The main jobs list: every choice but "Quotes".
  for (const char* status : {"Operations", "Accounts", "Billed", "All Jobs"}) {
    MainJobsSelection sel{status, "QC1", today, today, 0, ""};
    const auto c = mainJobsCondition(sel, false, "");
    const auto rows = jobsWhere(c.rows);
    EXPECT_FALSE(rows.count(4)) << status;
    EXPECT_FALSE(rows.empty()) << status << " lists the client's jobs";
  }
  MainJobsSelection quotes{"Quotes", "QC1", today, today, 0, ""};
  const auto q = mainJobsCondition(quotes, false, "");
  EXPECT_EQ(jobsWhere(q.rows), std::set<long long>{4});

  // The client's jobs list, every choice.
  for (const char* status : {"Operations", "Accounts", "Billed", "All"}) {
    ClientJobsSelection sel{status, today, today, 0};
    const auto w = clientJobsWhere("QC1", sel);
    const auto rows = jobsWhere(w);
    EXPECT_FALSE(rows.count(4)) << status;
    EXPECT_FALSE(rows.empty()) << status;
  }

  // The unallocated board.
  UnallocatedSelection board;
  const auto b = initialUnallocatedCondition(board, false, today);
  const auto onBoard = jobsWhere(b);
  EXPECT_TRUE(onBoard.count(1));
  EXPECT_FALSE(onBoard.count(4));
}

}  // namespace
