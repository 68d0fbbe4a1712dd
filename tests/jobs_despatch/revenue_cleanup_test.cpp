// The clean-up of job-driver lines whose job is gone: which lines go, the progress text
// per line, a job booked meanwhile, and the window's rights and Cancel.
#include <algorithm>

#include "jobs/despatch/revenue/revenue_tools.h"
#include "jobs/despatch/revenue/revenue_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

// Runs during static initialisation, so the environment is registered before RUN_ALL_TESTS;
// GoogleTest then owns the object, and nothing here may delete it.
static auto* const revenueCleanupTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("despatch_revenue_cleanup"));

namespace {

// Every test starts with job 950 and its lines for drivers 7 and 8. No run may remove those, so
// each expected list begins with 950/7,950/8.
class OrphanCleanup : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    ErrorManager::current()->setSink(nullptr);
    installMessageWindows();
    putJob(950, [](auto&) {});
    putLine(950, 7, "P");  // paid lines of an existing job stay
    putLine(950, 8, "");
  }
  // The line goes through the shared INV_DRIV record, which is cleared first so that no field of
  // the line put before is carried over.
  void putLine(std::uint32_t jobNo, std::int16_t driver, const char* status) {
    INV_DRIV = {};
    INV_DRIV.JOB_NO = jobNo;
    INV_DRIV.DRIVER_CODE = driver;
    INV_DRIV.STATUS = status;
    ASSERT_EQ(ACCESS_INV_DRIV.add(), 0) << ACCESS_INV_DRIV.errorText();
  }
  std::string linesLeft() {
    // GROUP_CONCAT gives NULL over no rows, so COALESCE turns an empty table into an empty text;
    // the ORDER BY keeps the comparison independent of the order of the inserts.
    return text(
        "SELECT COALESCE(GROUP_CONCAT(CONCAT(JOB_NO, '/', DRIVER_CODE) ORDER BY JOB_NO, DRIVER_CODE), '') "
        "FROM inv_driv");
  }
  // Runs the window on `s`; `ok` presses OK, otherwise Cancel.
  void runWindow(ProgressScript& s, bool ok) {
    s.expectWindow("Clean Orphaned Job Driver records").press(ok ? "&OK" : "&Cancel");
    EventSource* before = setEventSource(&s);
    CleanInvDrivTable();
    setEventSource(before);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    EXPECT_TRUE(s.messages().empty());
    EXPECT_EQ(s.closed().size(), 1u);
    EXPECT_EQ(GLOBALRESPONSE, ok ? response::Completed : response::Cancelled);
  }
};

// Cancel is tried first on the same six lines, so the second run still has four to delete. The
// progress text comes once per line, not per job, hence 960 three times.
TEST_F(OrphanCleanup, DeletesTheLinesOfMissingJobsOnlyAndShowsEachLinesJob) {
  for (std::int16_t d : {7, 8, 9}) putLine(960, d, "");
  putLine(961, 7, "X");
  ProgressScript cancelled;
  runWindow(cancelled, false);
  EXPECT_EQ(linesLeft(), "950/7,950/8,960/7,960/8,960/9,961/7") << "Cancel does nothing";
  ProgressScript s;
  runWindow(s, true);
  EXPECT_EQ(linesLeft(), "950/7,950/8");
  std::sort(s.shown.begin(), s.shown.end());  // in the order the database returns the lines
  EXPECT_EQ(s.shown, (std::vector<std::string>{"960", "960", "960", "961"}));
}

TEST_F(OrphanCleanup, NothingOrphanedClosesAtOnce) {
  ProgressScript s;
  runWindow(s, true);
  EXPECT_TRUE(s.shown.empty());
  EXPECT_EQ(linesLeft(), "950/7,950/8");
}

// Both jobs are missing when the call starts, and job 971 is booked from inside its own progress
// callback. Its line survives only if the job is looked up again after the callback and before the
// delete. The result is still 2, so it counts the kept line too.
TEST_F(OrphanCleanup, AJobBookedDuringTheRunKeepsItsLines) {
  putLine(970, 7, "");
  putLine(971, 7, "");
  std::vector<std::string> shown;
  EXPECT_EQ(despatch::cleanOrphanDriverLines([&](const std::string& job) {
              shown.push_back(job);
              if (job == "971") runOk("INSERT INTO inv (JOB_NO, CLIENT_CODE) VALUES (971, 'ACME')");
            }),
            2);
  EXPECT_EQ(linesLeft(), "950/7,950/8,971/7");
}

TEST_F(OrphanCleanup, WithoutAllowedThereIsNoOk) {
  TestRights rights;
  putLine(960, 7, "");
  rights.set("CleanInvDrivTable", 1u);
  ProgressScript s;
  s.expectWindow("Clean Orphaned Job Driver records").check([](Window& w) { EXPECT_TRUE(w["OK"].hidden); });
  runWindow(s, false);
  EXPECT_EQ(linesLeft(), "950/7,950/8,960/7");
}

}  // namespace
