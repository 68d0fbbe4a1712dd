// The site edition's driver jobs board and client jobs list on the real server: the
// board's branch limit, its buttons and rights and its "Update Pickup" without a window;
// the client list's cross-reference column and the site job form it opens.
#include <string>
#include <vector>

#include "jobs/despatch/driverboard/driver_board.h"
#include "jobs/despatch/morelists/client_jobs_list.h"
#include "platform/base/picture.h"
#include "platform/ui/scripted_event_source.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_despatch/despatch_booking_fixture.h"
#include "tests/jobs_despatch/site_jobs_fixture.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

static auto* const siteListsTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("despatch_site_lists"));

namespace {

using V = std::vector<std::string>;

using SiteListsTest = SiteJobsTest;

// The site driver board: no device buttons, Delete under its right, "Update Pickup"
// stamps the selected despatched job at once; the operator's branch limits the drivers
// for a typed date too.
TEST_F(SiteListsTest, DriverBoardStampsThePickupAndKeepsTheBranch) {
  TestRights rights;
  rights.set("BrowseDRIVERjobs_ZENTA", 1u);
  GLO.MULTI_BRANCH = "Y";
  for (const auto& [driver, branch] : {std::pair{7, "MEL"}, std::pair{8, "SYD"}}) {
    putCurrentDriver(static_cast<std::int16_t>(driver));
    runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, BRANCH) VALUES (?, ?, ?)",
          {driver, Date::today().toSql(), std::string(branch)});
  }
  putDriverLine(2, 7);
  runOk("UPDATE inv_driv SET JOB_DATE = ?", {Date::today().toSql()});
  script.expectWindow("Driver Jobs (ZENTA)")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, "Drivers", 0), V{"7"}) << "the SYD driver is not shown";
        EXPECT_TRUE(w["Resend"].hidden);
        EXPECT_TRUE(w["C1"].hidden);
        EXPECT_TRUE(w["Delete"].disabled);
      })
      .type("WORKING_DATE", formatDate(Date::today(), "@d6"))
      .check([](Window& w) { EXPECT_EQ(listColumn(w, "Drivers", 0), V{"7"}) << "also for a typed date"; })
      .choose("Jobs", 0)
      .press("Update Pickup")
      .press("Close");
  BrowseDRIVERjobs_ZENTA();
  expectCleanRun();
  GLO.MULTI_BRANCH = "N";
  EXPECT_EQ(
      text("SELECT DATE_PICKED_UP = CURDATE() AND TIME_PICKED_UP IS NOT NULL FROM inv WHERE JOB_NO = 2"),
      "1");
}

// "Previous date" re-reads the driver list only; the job list keeps the lines it
// shows, and "Remove Job from Driver" then takes off the driver of the listed line, not
// the driver now selected above it.
TEST_F(SiteListsTest, DriverBoardPreviousDateReReadsTheDriversOnly) {
  const Date today = Date::today();
  for (const auto& [driver, date] : {std::pair{7, today}, std::pair{8, today - 1}}) {
    putCurrentDriver(static_cast<std::int16_t>(driver));
    runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, BRANCH) VALUES (?, ?, '')", {driver, date.toSql()});
    putDriverLine(2, static_cast<std::int16_t>(driver));
    runOk("UPDATE inv_driv SET JOB_DATE = ? WHERE DRIVER_CODE = ?", {date.toSql(), driver});
  }
  constexpr int kLineDriver = 17;
  script.expectWindow("Driver Jobs (ZENTA)")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, "Drivers", 0), V{"7"});
        EXPECT_EQ(listColumn(w, "Jobs", kLineDriver), V{"7"});
      })
      .press("PreviousDate")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, "Drivers", 0), V{"8"});
        EXPECT_EQ(listColumn(w, "Jobs", kLineDriver), V{"7"}) << "the job list is not re-read";
      })
      .choose("Jobs", 0)
      .press("RemoveJob")
      .expectWindow("Un-Allocate Job from Driver")
      .check([](Window& w) { EXPECT_EQ(clip(left(w["DLG:DRIVER_CODE"].value)), "7"); })
      .press("&OK")
      .expectWindow("Driver Jobs (ZENTA)")
      .press("NextDate")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, "Drivers", 0), V{"7"});
        EXPECT_TRUE(listColumn(w, "Jobs", 0).empty()) << "Next date re-reads the jobs too";
      })
      .press("Close");
  BrowseDRIVERjobs_ZENTA();
  expectCleanRun();
  EXPECT_EQ(text("SELECT GROUP_CONCAT(DRIVER_CODE) FROM inv_driv WHERE JOB_NO = 2"), "8");
}

TEST_F(SiteListsTest, ClientJobsListShowsTheCrossReferenceAndOpensTheSiteForm) {
  script.expectWindow("Jobs File (ZENTA)")
      .type("SEL_STATUS", "Operations")
      .press("&Get Records")
      .check([](Window& w) {
        const auto& columns = w.listOf(w["List"]).columns;
        EXPECT_EQ(columns[4].header, "XREF Job");
        EXPECT_EQ(listColumn(w, 4).size(), 4u);
      })
      .choose("List", 0)
      .press("&Edit")
      .expectWindow("Changing a Job Record")
      .check([](Window& w) { EXPECT_NE(w.find("XJOB_PRE"), nullptr); })
      .press("&Cancel")
      .expectWindow("Jobs File (ZENTA)")
      .press("&Close");
  BrowseINVclient_ZENTA("ACME");
  expectCleanRun();
}

}  // namespace
