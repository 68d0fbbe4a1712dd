// What the job lists share (the drivers and document columns) and the main jobs list's
// selection, on the real server.
#include "jobs/despatch/joblists/job_list_common.h"

#include <gtest/gtest.h>

#include <set>

#include "jobs/booking/windows/quote_printer.h"
#include "jobs/despatch/joblists/job_list_selection.h"
#include "platform/db/connection.h"
#include "tests/support/dictionary_db.h"
#include "tests/support/picked_rows.h"

using namespace vok;
using namespace vok::despatch;

// Checks the helpers behind the job lists against rows in a test database. A selection is turned
// into a condition, and the condition is run on the inv table to see which job numbers it yields.
// The driver, document, sort key and quote helpers are called directly. The environment is
// registered during static initialisation, so googletest, which then owns it, has it before the
// first test runs. The fixture refills inv for each of its tests, and the column test empties its
// own two tables, so neither depends on rows left behind.
static auto* const jobListCommonTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("despatch_job_lists"));

namespace {

Date day(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// ASSERT_TRUE leaves only this helper, so a calling test goes on with its next statement after a
// failed insert. The message therefore carries the SQL and the server's error.
void run(const std::string& sql) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql)) << sql << ": " << c.lastError().describe();
}

// Jobs of two clients over statuses, dates and branches, for the selection to pick from.
class JobListSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    test::emptyTables({"INV"});
    // Jobs 1, 2, 3, 6 and 7 share one client and one date, so only status and branch can tell them
    // apart. An empty status stands for operations, A for accounts, B for billed and Q for a
    // quote.
    run("INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, STATUS, BRANCH) VALUES "
        "(1, 'ABC', '2024-03-10', 'A', 'NTH'), (2, 'ABC', '2024-03-10', 'A', ''), "
        "(3, 'ABC', '2024-03-10', 'A', 'SYD'), (4, 'XY', '2024-05-02', 'B', ''), "
        "(5, 'XY', '2024-01-01', 'Q', ''), (6, 'ABC', '2024-03-10', '', 'SYD'), "
        "(7, 'ABC', '2024-03-10', 'Q', ''), (77, 'XY', '2024-02-02', '', 'MEL')");
  }
  // Runs the condition on the real table and returns a set, so the order of the rows is not
  // checked.
  static std::set<long long> picked(const MainJobsCondition& c) {
    return test::pickedRows(c.rows, &dict::INV_Record::JOB_NO);
  }
};

TEST_F(JobListSelection, GetRecordsPicksTheJobsAndSetsTheButtons) {
  using Jobs = std::set<long long>;
  struct Case {
    // Filled from __LINE__, so a failure inside the loop names the case it came from.
    int line;
    // The values stand in the order list name, client, from date, to date, job number (0 for none)
    // and branch.
    MainJobsSelection sel;
    bool multiBranch;
    const char* loginBranch;
    Jobs picked;
    // When true the selection is refused, and the expected jobs above are not compared.
    bool needsClientOrDates;
    bool moveShown, quoteShown;
    std::string moveText;
  };
  const Case cases[] = {
      // Jobs without a branch belong to every branch.
      {__LINE__,
       {"Accounts", "ABC", day(2024, 3, 1), day(2024, 3, 31), 0, "NTH"},
       true,
       "",
       {1, 2},
       false,
       true,
       false,
       "Move Job to Operations"},
      {__LINE__,
       {"Operations", "", {}, {}, 0, ""},
       false,
       "",
       {6, 77},
       false,
       true,
       false,
       "Move Job to Accounts"},
      // One date given: the range is that single day.
      {__LINE__,
       {"Billed", "", {}, day(2024, 5, 2), 0, ""},
       false,
       "",
       {4},
       false,
       false,
       false,
       "Move Job to Accounts"},
      {__LINE__,
       {"Billed", "", {}, day(2024, 5, 3), 0, ""},
       false,
       "",
       {},
       false,
       false,
       false,
       "Move Job to Accounts"},
      {__LINE__, {"Quotes", "XY", {}, {}, 0, ""}, false, "", {5}, false, false, true, "Move Job to Accounts"},
      // A job number finds the job whatever the rest says, but only in the branch.
      {__LINE__,
       {"Quotes", "ABC", day(2024, 1, 1), {}, 77, "SYD"},
       true,
       "MEL",
       {77},
       false,
       false,
       true,
       "Move Job to Accounts"},
      {__LINE__,
       {"Quotes", "XY", {}, {}, 6, "SYD"},
       true,
       "MEL",
       {},
       false,
       false,
       true,
       "Move Job to Accounts"},
      // Every status but quotes.
      {__LINE__,
       {"All Jobs", "ABC", {}, {}, 0, "SYD"},
       true,
       "MEL",
       {2},
       false,
       false,
       false,
       "Move Job to Accounts"},
      {__LINE__,
       {"All Jobs", "ABC", {}, {}, 0, ""},
       false,
       "",
       {1, 2, 3, 6},
       false,
       false,
       false,
       "Move Job to Accounts"},
      // All or billed jobs need a client or a date range: nothing new is listed.
      {__LINE__, {"All Jobs", "", {}, {}, 0, ""}, true, "", {}, true, false, false, "Move Job to Accounts"},
      {__LINE__, {"Billed", "", {}, {}, 0, ""}, false, "", {}, true, false, false, "Move Job to Accounts"},
  };
  // Each case is copied because mainJobsCondition writes the dates and branch it settled on back
  // into the selection, and the checks below read them there.
  for (Case c : cases) {
    SCOPED_TRACE(c.line);
    const auto got = mainJobsCondition(c.sel, c.multiBranch, c.loginBranch);
    EXPECT_EQ(got.needsClientOrDates, c.needsClientOrDates);
    // Only the row check differs for a refused selection; the buttons are checked either way.
    if (c.needsClientOrDates)
      EXPECT_TRUE(got.rows.empty()) << "the list keeps its rows";
    else
      EXPECT_EQ(picked(got), c.picked);
    EXPECT_EQ(got.buttons.moveShown, c.moveShown);
    EXPECT_EQ(got.buttons.quoteShown, c.quoteShown);
    EXPECT_EQ(got.buttons.moveText, c.moveText);
    // With only the to date 2024-05-02 given, from is filled in as well and job 4 of that day is
    // picked. The same selection with 2024-05-03 picks nothing, so a lone date is not read as "up
    // to".
    EXPECT_EQ(c.sel.from.empty(), c.sel.to.empty()) << "one date stands for both";
    if (*c.loginBranch) {
      EXPECT_EQ(c.sel.branch, c.loginBranch) << "the login branch always wins";
    }
  }
}

TEST_F(JobListSelection, FirstListShowsOperationsOfTheBranch) {
  MainJobsSelection sel;
  // Without multiple branches the login branch is ignored, so job 6 of SYD is listed beside job 77
  // of MEL.
  EXPECT_EQ(picked(initialMainJobsCondition(sel, false, "MEL")), (std::set<long long>{6, 77}));
  EXPECT_EQ(picked(initialMainJobsCondition(sel, true, "MEL")), std::set<long long>{77});
  EXPECT_EQ(sel.branch, "MEL");
  // The calls share one selection, and the branch written by the call before would otherwise still
  // be in it.
  sel.branch.clear();
  EXPECT_TRUE(picked(initialMainJobsCondition(sel, true, "")).empty()) << "no branch: only branchless jobs";
}

TEST(JobListColumns, DriversAndDocumentFlagsComeFromTheJobsRows) {
  test::emptyTables({"INV_DRIV", "INV_MISC"});
  run("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE) VALUES (5, 12), (5, 7), (6, 3)");
  // Each driver takes five characters with its leading space, so four of the six fill the 20
  // exactly and 1004 and 1005 drop out.
  for (int d = 1000; d < 1006; ++d)
    run("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE) VALUES (8, " + std::to_string(d) + ")");
  // The NOTES row shows that another record type sets neither flag: job 6 has images only.
  run("INSERT INTO inv_misc (JOB_NO, RECORD_TYPE) VALUES (5, 'SIGNATURES'), (6, 'IMAGES'), (6, 'NOTES'), "
      "(7, 'IMAGES'), (7, 'SIGNATURES')");
  const std::string five = jobDriverList(5);
  // The order of a job's drivers is not fixed here, so both orders pass.
  EXPECT_TRUE(five == " 12 7" || five == " 7 12") << five;
  EXPECT_EQ(jobDriverList(6), " 3");
  EXPECT_EQ(jobDriverList(9), "");
  EXPECT_EQ(jobDriverList(8), " 1000 1001 1002 1003") << "cut at 20";
  struct Case {
    std::uint32_t job;
    const char *s, *i;
  } cases[] = {{5, "Y", ""}, {6, "", "Y"}, {7, "Y", "Y"}, {9, "", ""}};
  for (const auto& c : cases) {
    const auto flags = jobDocumentFlags(c.job);
    EXPECT_EQ(flags.signatures, c.s) << c.job;
    EXPECT_EQ(flags.images, c.i) << c.job;
  }
}

TEST(JobListColumns, SortKeysOfTheJobColumns) {
  EXPECT_EQ(jobSortKey("JOB_NO"), "JOB_NO_KEY");
  EXPECT_EQ(jobSortKey("DATE_DELIVERED"), "DELIVERED_KEY");
  EXPECT_EQ(jobSortKey("DATE_BILLED"), "BILLED_KEY");
  EXPECT_EQ(jobSortKey("JOB_DATE"), "");
}

TEST(JobListQuote, OnlyAQuoteIsPrintedAndOnlyWithAPrinter) {
  // Static, so that the lambda below can reach it without a capture. It outlives the test body,
  // hence the clear before use.
  static std::vector<std::uint32_t> printed;
  printed.clear();
  // Has to come before a printer is installed, since this refusal depends on there being none.
  EXPECT_FALSE(booking::printQuoteOf(3, "Q")) << "no quote report installed";
  booking::setQuotePrinter([](std::uint32_t job) { printed.push_back(job); });
  EXPECT_FALSE(booking::printQuoteOf(4, "A"));
  EXPECT_TRUE(booking::printQuoteOf(5, "Q"));
  // The printer is kept outside this test, so it is taken out again before later tests run.
  booking::setQuotePrinter(nullptr);
  EXPECT_EQ(printed, std::vector<std::uint32_t>{5});
}

}  // namespace
