// The driver list on the real server: current and former drivers, adding a driver
// through the form, and deleting drivers under the driver file's relation rules.
#include <gtest/gtest.h>

#include "dictionary/tables/auxded.h"
#include "dictionary/tables/auxpay.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivhist.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/inv_driv.h"
#include "maintenance/drivers/driver_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// The tests run BrowseDRIVFILE over three seeded drivers and compare the driver numbers it shows.
// The steps are queued beforehand and are used up while the browse is open, including the driver
// form it calls for an addition. Whether a driver counts as current or former follows from his
// termination date. The deletion test keeps its drivers from one case to the next, so the order of
// its cases matters.
static auto* const driversListTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_drivers_list"));

namespace {

// Column 0 holds the driver number, returned as text for each row shown.
V numbersShown(Window& w) { return test::listColumn(w, 0); }

class DriverList : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"DRIVFILE", "AUXDED", "AUXPAY", "DRIVHIST", "DRIVLOG", "INV_DRIV"});
    ASSERT_EQ(ACCESS_DRIVFILE.open(), 0);
    test::putDriver(7, "SYD", 1, {});
    test::putDriver(8, "SYD", 1, {});
    // Driver 9 is the one with a termination date. He is therefore missing from the list as it
    // opens and appears alone under Terminated.
    test::putDriver(9, "MEL", 1, Date::fromYmd(2024, 3, 31));
    ACCESS_DRIVFILE.close();
  }
};

TEST_F(DriverList, StatusChoiceShowsCurrentOrFormerDrivers) {
  script.expectWindow("Driver Master File")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["SEL_STATUS"].value), "Active");
        EXPECT_EQ(numbersShown(w), (V{"7", "8"}));
      })
      .type("SEL_STATUS", "Terminated")
      .check([](Window& w) {
        EXPECT_EQ(numbersShown(w), (V{"9"}));
        const auto& row = w.listOf(w["List"]).rows[0];
        EXPECT_EQ(clip(row.cells.back().text), "31/03/2024");  // Date Terminated
      })
      .type("SEL_STATUS", "Active")
      .check([](Window& w) {
        EXPECT_EQ(numbersShown(w), (V{"7", "8"}));
      })
      .type("Locator", "8")
      .check([](Window& w) { EXPECT_EQ(numbersShown(w), (V{"8"})); })
      .press("&Close");
  BrowseDRIVFILE();
  expectCleanRun();
}

TEST_F(DriverList, AddedDriverWithoutStartDateStartsToday) {
  test::SentRefreshLists sent;
  // The start date is left blank on purpose. In a new record it is filled with today's date,
  // whereas a changed record with a blank date is refused.
  script.press("&Add")
      .expectWindow("Adding a Driver Record")
      .type("DRV:DRIVER_CODE", "12")
      .type("DRV:NAME", "New Driver")
      .press("&OK")
      .check([](Window& w) {
        // The new driver appears in the list without its being reopened, in order of number and
        // not of text, as 12 follows 8.
        EXPECT_EQ(numbersShown(w), (V{"7", "8", "12"}));
      })
      .press("&Close");
  BrowseDRIVFILE();
  expectCleanRun();
  // LOG was not typed either: it is a default stored with the new record.
  EXPECT_EQ(
      test::rowsOf("SELECT NAME, START_DATE, LOGFILE_HOURS_TO_USE FROM drivfile WHERE DRIVER_CODE = 12"),
      (V{"New Driver|" + Date::today().toSql() + "|LOG"}));
  EXPECT_EQ(sent.lists(), (V{maint::kDriverRefreshList}));
}

TEST_F(DriverList, DeleteFollowsTheDriverFileRules) {
  struct Case {
    const char* blocker;  // a row that keeps the driver, or none
    bool deleted;
  };
  // The three blocked cases leave driver 7 in place for the next one. The case without a blocker
  // removes him, so it has to stay last.
  for (Case c :
       {Case{"INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, STATUS, TRUCK_REG) VALUES (1, 7, '', '')", false},
        Case{"INSERT INTO drivhist (DRIVER_CODE, PAY_PERIOD) VALUES (7, '2024-01-07')", false},
        Case{"INSERT INTO auxpay (DRIVER_CODE, STATUS, PAY_AMT) VALUES (7, 'A', 5)", false},
        Case{"", true}}) {
    SCOPED_TRACE(c.blocker);
    // The driver file is not among these tables. Only the related rows are reset, so each case is
    // held up by its own blocker alone.
    test::emptyTables({"AUXDED", "AUXPAY", "DRIVHIST", "DRIVLOG", "INV_DRIV"});
    // The deduction and log rows are present in each case, including the one that deletes. They do
    // not keep the driver but are removed along with him.
    test::exec("INSERT INTO auxded (REC_NO, DRIVER_CODE, STATUS, DED_AMT) VALUES (1, 7, 'A', 10)");
    test::exec("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, CHANNEL_NUM) VALUES (7, '2024-01-02', 1)");
    if (*c.blocker) test::exec(c.blocker);
    ScriptedEventSource s;
    setEventSource(&s);
    s.chooseText("List", "7").press("Delete").answer("Confirm Delete", Button::Yes);
    // The deletion is confirmed first and refused afterwards, so a blocked case has one more
    // message to answer.
    if (!c.deleted) s.answer("Referential Integrity Delete Error", Button::Ok);
    s.check([&c](Window& w) {
       EXPECT_EQ(numbersShown(w), c.deleted ? V{"8"} : (V{"7", "8"}));
     }).press("&Close");
    BrowseDRIVFILE();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    // One expected count serves all three tables: a refused deletion must leave the deduction and
    // log rows too, not just the driver.
    const V left = c.deleted ? V{"0"} : V{"1"};
    EXPECT_EQ(test::column("SELECT COUNT(*) FROM drivfile WHERE DRIVER_CODE = 7"), left);
    EXPECT_EQ(test::column("SELECT COUNT(*) FROM auxded WHERE DRIVER_CODE = 7"), left);
    EXPECT_EQ(test::column("SELECT COUNT(*) FROM drivlog WHERE DRIVER_CODE = 7"), left);
    // Leaving the loop here skips the line that restores the fixture's script, which is why it is
    // restored again after the loop.
    if (c.deleted) break;
    setEventSource(&script);
  }
  setEventSource(&script);
}

}  // namespace
