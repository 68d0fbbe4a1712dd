// What the job lists share (the drivers and document columns) and the main jobs list's
// selection, on the real server.
#include "jobs/despatch/joblists/job_list_common.h"

#include <gtest/gtest.h>

#include "jobs/booking/windows/quote_printer.h"
#include "jobs/despatch/joblists/job_list_selection.h"
#include "platform/db/connection.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
using namespace vok::despatch;

static auto* const jobListCommonTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("despatch_job_lists"));

namespace {

Date day(int y, int m, int d) { return Date::fromYmd(y, m, d); }

std::vector<std::string> texts(const std::vector<db::Param>& params) {
  std::vector<std::string> out;
  for (const auto& p : params)
    out.push_back(p.kind() == db::Param::Kind::Integer ? std::to_string(p.integer()) : p.text());
  return out;
}

void run(const std::string& sql) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql)) << sql << ": " << c.lastError().describe();
}

TEST(JobListSelection, GetRecordsBuildsTheWhereClauseAndButtons) {
  using V = std::vector<std::string>;
  struct Case {
    int line;
    MainJobsSelection sel;
    bool multiBranch;
    const char* loginBranch;
    std::string sql;
    V params;
    bool moveShown, quoteShown;
    std::string moveText;
  };
  const std::string ops = "(INV.STATUS IS NULL OR INV.STATUS = '')";
  const std::string branch = "(INV.BRANCH = '' OR INV.BRANCH = ?)";
  const Case cases[] = {
      {__LINE__,
       {"Accounts", "ABC", day(2024, 3, 1), day(2024, 3, 31), 0, "NTH"},
       true,
       "",
       "INV.CLIENT_CODE = ? AND INV.JOB_DATE >= ? AND INV.JOB_DATE <= ? AND INV.STATUS = 'A' AND " + branch,
       {"ABC", "2024-03-01", "2024-03-31", "NTH"},
       true,
       false,
       "Move Job to Operations"},
      {__LINE__, {"Operations", "", {}, {}, 0, ""}, false, "", ops, {}, true, false, "Move Job to Accounts"},
      // One date given: the range is that single day.
      {__LINE__,
       {"Billed", "", {}, day(2024, 5, 2), 0, ""},
       false,
       "",
       "INV.JOB_DATE >= ? AND INV.JOB_DATE <= ? AND INV.STATUS = 'B'",
       {"2024-05-02", "2024-05-02"},
       false,
       false,
       "Move Job to Accounts"},
      {__LINE__,
       {"Quotes", "XY", {}, {}, 0, ""},
       false,
       "",
       "INV.CLIENT_CODE = ? AND INV.STATUS = 'Q'",
       {"XY"},
       false,
       true,
       "Move Job to Accounts"},
      // A job number finds the job whatever the rest says, but only in the branch.
      {__LINE__,
       {"Quotes", "XY", day(2024, 1, 1), {}, 77, "SYD"},
       true,
       "MEL",
       "INV.JOB_NO = ? AND " + branch,
       {"77", "MEL"},
       false,
       true,
       "Move Job to Accounts"},
      {__LINE__,
       {"All Jobs", "ABC", {}, {}, 0, "SYD"},
       true,
       "MEL",
       "INV.CLIENT_CODE = ? AND INV.STATUS <> 'Q' AND " + branch,
       {"ABC", "MEL"},
       false,
       false,
       "Move Job to Accounts"},
      // All or billed jobs need a client or a date range: nothing new is listed.
      {__LINE__, {"All Jobs", "", {}, {}, 0, ""}, true, "", "", {}, false, false, "Move Job to Accounts"},
      {__LINE__, {"Billed", "", {}, {}, 0, ""}, false, "", "", {}, false, false, "Move Job to Accounts"},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.line);
    const auto got = mainJobsCondition(c.sel, c.multiBranch, c.loginBranch);
    EXPECT_EQ(got.sql, c.sql);
    EXPECT_EQ(texts(got.params), c.params);
    EXPECT_EQ(got.needsClientOrDates, c.sql.empty());
    EXPECT_EQ(got.buttons.moveShown, c.moveShown);
    EXPECT_EQ(got.buttons.quoteShown, c.quoteShown);
    EXPECT_EQ(got.buttons.moveText, c.moveText);
    EXPECT_EQ(c.sel.from.empty(), c.sel.to.empty()) << "one date stands for both";
    if (*c.loginBranch) {
      EXPECT_EQ(c.sel.branch, c.loginBranch) << "the login branch always wins";
    }
  }
}

TEST(JobListSelection, FirstListShowsOperationsOfTheBranch) {
  MainJobsSelection sel;
  auto single = initialMainJobsCondition(sel, false, "MEL");
  EXPECT_EQ(single.sql, "(INV.STATUS = '' OR INV.STATUS IS NULL)");
  EXPECT_TRUE(single.params.empty());
  auto multi = initialMainJobsCondition(sel, true, "MEL");
  EXPECT_EQ(multi.sql, "(INV.STATUS = '' OR INV.STATUS IS NULL) AND (INV.BRANCH = '' OR INV.BRANCH = ?)");
  EXPECT_EQ(texts(multi.params), std::vector<std::string>{"MEL"});
  EXPECT_EQ(sel.branch, "MEL");
}

TEST(JobListColumns, DriversAndDocumentFlagsComeFromTheJobsRows) {
  test::emptyTables({"INV_DRIV", "INV_MISC"});
  run("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE) VALUES (5, 12), (5, 7), (6, 3)");
  for (int d = 1000; d < 1006; ++d)
    run("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE) VALUES (8, " + std::to_string(d) + ")");
  run("INSERT INTO inv_misc (JOB_NO, RECORD_TYPE) VALUES (5, 'SIGNATURES'), (6, 'IMAGES'), (6, 'NOTES'), "
      "(7, 'IMAGES'), (7, 'SIGNATURES')");
  const std::string five = jobDriverList(5);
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
  static std::vector<std::uint32_t> printed;
  printed.clear();
  EXPECT_FALSE(booking::printQuoteOf(3, "Q")) << "no quote report installed";
  booking::setQuotePrinter([](std::uint32_t job) { printed.push_back(job); });
  EXPECT_FALSE(booking::printQuoteOf(4, "A"));
  EXPECT_TRUE(booking::printQuoteOf(5, "Q"));
  booking::setQuotePrinter(nullptr);
  EXPECT_EQ(printed, std::vector<std::uint32_t>{5});
}

}  // namespace
