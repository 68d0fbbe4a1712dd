// The service statistics on the real server: charges divided between a job's own
// service and its legs' services, quoted jobs kept whole, quotes and excluded clients
// left out, the branch and the range applied, and the window showing the services
// that have figures.
#include "accounts/periodend/service_statistics.h"

#include <gtest/gtest.h>

#include <thread>

#include "accounts/periodend/period_end_windows.h"
#include "dictionary/library/vokglob.h"
#include "platform/base/picture.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::periodend;
using namespace vok::ui;
using V = std::vector<std::string>;

// Checks how job charges are divided among services, both by calling the computation and through
// its window. The set-up stores six jobs and their legs; a run selects jobs by date and branch,
// writes figures per service to service_stats and returns the totals. The tests read those rows
// back on the same thread that ran the computation, because each thread sees only its own figures.
static auto* const serviceStatisticsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("periodend_service_stats"));

namespace {

// The jobs are dated relative to this day: most on it, job 3 one day later and job 6 five days
// later, so a range can pick out one job.
const Date kDay = Date::fromYmd(2026, 3, 10);

class ServiceStats : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"SERVICE", "INV", "INV_FOJ", "CUSTFILE", "BRANCHES"});
    test::exec(
        "INSERT INTO service (SERVICE, DESCR, TEMP_VAL1) VALUES ('STD', 'Standard', 0), ('EXP', 'Express', "
        "0), ('LEG', 'Leg', 0), ('OLD', 'Old', 12.00)");
    test::exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, EXCLUDE_FROM_STATS) VALUES ('ACME', 'Acme', ''), ('SKIP', "
        "'Skip', 'Y')");
    test::exec(
        "INSERT INTO inv (JOB_NO, CLIENT_CODE, SERVICE, JOB_DATE, STATUS, INV_CHG, QUOTED_JOB, BRANCH) "
        "VALUES "
        "(1, 'ACME', 'STD', ?, 'A', 100.00, '', 'B1'), (2, 'ACME', 'EXP', ?, '', 50.00, 'Y', 'B1'), "
        "(3, 'ACME', 'STD', ?, 'B', 10.00, '', 'B2'), (4, 'SKIP', 'STD', ?, 'A', 999.00, '', 'B1'), "
        "(5, 'ACME', 'STD', ?, 'Q', 7.00, '', 'B1'), (6, 'ACME', 'STD', ?, 'A', 40.00, '', 'B1')",
        {kDay.toSql(), kDay.toSql(), (kDay + 1).toSql(), kDay.toSql(), kDay.toSql(), (kDay + 5).toSql()});
    test::exec(
        "INSERT INTO inv_foj (JOB_NO, POSITION, SERVICE, LEG_CHG) VALUES (1, 3, 'LEG', 30.00), (2, 3, 'LEG', "
        "20.00), (3, 3, 'EXP', 15.00)");
  }
  // The four values are the service's charge, its percentage of the total charge, its jobs and its
  // percentage of the jobs. A service with legs but no jobs of its own still appears, because
  // either a charge or a job count is enough.
  static V figures() {
    return test::rowsOf(
        "SELECT SERVICE, TEMP_VAL1, TEMP_VAL2, TEMP_VAL3, TEMP_VAL4 FROM service_stats WHERE TEMP_VAL1 <> 0 "
        "OR TEMP_VAL3 <> 0 ORDER BY SERVICE");
  }
};

// Over both days, job 1 gives STD 70.00 and LEG 30.00, quoted job 2 gives EXP its full 50.00, and
// job 3 gives STD 10.00 - 15.00 = -5.00 and EXP 15.00. That makes 65.00 each for STD and EXP, or
// 40.63% of 160.00. The five legs fit two each for jobs 1 and 3 and one for the quoted job. With
// an empty end date only the starting day counts: job 6, four days later, stays out.
TEST_F(ServiceStats, ChargesDivideBetweenJobsAndTheirLegs) {
  struct Case {
    Date from, to;
    const char* branch;
    const char* total;
    long long jobs, legs;
    V shown;
  } cases[] = {
      {kDay,
       kDay + 1,
       "",
       "160.00",
       3,
       5,
       {"EXP|65.00|40.63|1.00|33.33", "LEG|30.00|18.75|0.00|0.00", "STD|65.00|40.63|2.00|66.67"}},
      {kDay, kDay + 1, "B2", "10.00", 1, 2, {"EXP|15.00|150.00|0.00|0.00", "STD|-5.00|-50.00|1.00|100.00"}},
      {kDay + 1, Date(), "", "10.00", 1, 2, {"EXP|15.00|150.00|0.00|0.00", "STD|-5.00|-50.00|1.00|100.00"}},
      {kDay + 2, kDay + 3, "", "0.00", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.toSql() + " " + c.branch);
    auto s = computeServiceStatistics(c.from, c.to, c.branch);
    ASSERT_TRUE(s.done) << s.message;
    EXPECT_EQ(s.totalCharge.toString(), c.total);
    EXPECT_EQ(s.totalJobs, c.jobs);
    EXPECT_EQ(s.totalLegs, c.legs);
    EXPECT_EQ(figures(), c.shown);
  }
}

// Two operators at once: another thread's opening and run neither clear nor overwrite
// this run's figures, nor does this run reach the shared service table.
TEST_F(ServiceStats, EachRunKeepsItsOwnFigures) {
  ASSERT_TRUE(computeServiceStatistics(kDay, kDay + 1, "").done);
  const V mine = figures();
  // Makes sure there are figures to lose; two empty lists would compare equal at the end and prove
  // nothing.
  ASSERT_EQ(mine.size(), 3u);
  V theirs;
  std::thread other([&theirs] {
    // The new thread sets up the dictionary for itself before it uses the tables.
    dict::DictionaryInit();
    EXPECT_TRUE(clearServiceStatistics());
    EXPECT_TRUE(computeServiceStatistics(kDay + 5, kDay + 5, "").done);
    // Read inside the thread, since the main thread would see its own rows instead. Only job 6
    // falls on that day, hence 40.00 and 100%.
    theirs = figures();
  });
  // The join must come before theirs is read, as the other thread writes to it.
  other.join();
  EXPECT_EQ(theirs, V{"STD|40.00|100.00|1.00|100.00"});
  EXPECT_EQ(figures(), mine);
  EXPECT_EQ(test::rowsOf("SELECT SERVICE, TEMP_VAL1 FROM service WHERE TEMP_VAL1 <> 0"), V{"OLD|12.00"});
}

TEST_F(ServiceStats, WindowClearsOldFiguresAndShowsTheNewOnes) {
  script.expectWindow("Service Statistics")
      .check([](Window& w) { EXPECT_TRUE(test::listColumn(w, 0).empty()); })
      .type("FromDate", formatDate(kDay, "@d6"))
      .type("ToDate", formatDate(kDay + 1, "@d6"))
      .press("&Get Statistics")
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, 0), (V{"EXP", "LEG", "STD"}));
        // The totals are compared with their leading spaces, so a change to the display width
        // fails here even when the number is right.
        EXPECT_EQ(w.find("TotalCharge")->value, "       160.00");
        EXPECT_EQ(w.find("TotalLegs")->value, "        5");
      })
      .press("Close");
  BrowseServiceStats();
  expectCleanRun();
}

}  // namespace
