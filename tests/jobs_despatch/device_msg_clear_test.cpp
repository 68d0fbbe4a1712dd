// Clearing a device and withdrawing a job: OK queues one control row for the driver
// while devices are in use and the driver has one, Cancel writes nothing, and the job
// stays allocated to the driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/mdtxout.h"
#include "jobs/despatch/devicemsgs/device_msg_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::test;
using namespace vok::ui;

// Opens the clear and withdraw windows for a driver, answers them from a script and compares the
// rows left in mdtxout. Script steps are queued before each window call, and rows pile up within a
// test, so a later expectation includes those of earlier calls. Whether a row is written depends
// on the global device setting, the driver's device flag and the button pressed.
static auto* const deviceMsgClearTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("despatch_devmsg_clear"));

namespace {

using V = std::vector<std::string>;

// CONCAT_WS skips NULL values, which would shift the fields, so the job date and data are turned
// into '-' when NULL. The brackets make trailing blanks in the data visible.
V queuedClearMessages() {
  return column(
      "SELECT CONCAT_WS('/', DRIVER, MDT_ID, MSG_TYPE, MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR, JOB_NO, "
      "COALESCE(JOB_DATE, '-'), SENT_BY, CONCAT('[', COALESCE(MSG_DATA, '-'), ']')) FROM mdtxout ORDER BY "
      "REC_ID");
}

class DeviceClearing : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"DRIVFILE", "MDTXOUT", "INV", "INV_DRIV"});
    GLO.LOGIN_ID = "TESTER";
    GLO.MDT_SYSTEM = "Y";
    // Driver 40 has a device and driver 41 has the same setup with the flag off; 99, used below,
    // has no record.
    putDeviceDriver(40, "Y");
    putDeviceDriver(41, "N");
  }
  void TearDown() override {
    // GLO outlives the test, so the login and the device setting are cleared for whichever test
    // runs next.
    GLO.LOGIN_ID.clear();
    GLO.MDT_SYSTEM.clear();
    test::ScriptedTest::TearDown();
  }
  static std::string daysAgo(int days) { return Date(Date::today().value() - days).toSql(); }
};

// Four calls leave three rows, as the last is cancelled. The option is stored padded to 20
// characters, "CompletedJobs" with seven blanks. Without a typed date the row carries the day 15
// days back; the typed 01/03/2024 is read day first and stored as 2024-03-01.
TEST_F(DeviceClearing, ClearingWritesTheChosenOptionAndDate) {
  script.expectWindow("Clear MDT of all jobs")
      .check([](Window& w) {
        EXPECT_EQ(clip(left(w["DLG:DRIVER_CODE"].value)), "40");
        EXPECT_EQ(w["CLEAR_OPTION"].value, "CompletedJobs");
      })
      .press("&OK");
  ClearDriverMDT(40);
  script.press("All Jobs").press("&OK");
  ClearDriverMDT(40);
  script.type("CLEAR_DATE", "01/03/2024").press("Completed Jobs up to ").press("&OK");
  ClearDriverMDT(40);
  script.press("All Jobs").press("&Cancel");
  ClearDriverMDT(40);
  expectCleanRun();
  EXPECT_EQ(queuedClearMessages(),
            (V{
                "40/UNIT40/CLEARMDT/N//Clear jobs/0/" + daysAgo(15) + "/TESTER/[CompletedJobs       ]",
                "40/UNIT40/CLEARMDT/N//Clear jobs/0/" + daysAgo(15) + "/TESTER/[ClearAllDatabase    ]",
                "40/UNIT40/CLEARMDT/N//Clear jobs/0/2024-03-01/TESTER/[PartialDelete       ]",
            }));
}

// Three reasons for no row, each tried by itself: the flag is off, the driver is unknown, or
// devices are not in use. OK is pressed each time and no message appears.
TEST_F(DeviceClearing, NoRowWithoutDevicesOrForADriverWithoutOne) {
  script.press("&OK");
  ClearDriverMDT(41);
  script.press("&OK");
  ClearDriverMDT(99);
  GLO.MDT_SYSTEM = "N";
  script.press("&OK");
  ClearDriverMDT(40);
  expectCleanRun();
  EXPECT_TRUE(script.messages().empty());
  EXPECT_TRUE(queuedClearMessages().empty());
}

TEST_F(DeviceClearing, WithdrawingAJobLeavesItAllocated) {
  INV = {};
  INV.JOB_NO = 501;
  INV.JOB_DATE = Date::today();
  INV.FR_LOC = "BOTANY";
  INV.TO_LOC = "MASCOT";
  INV.TIME_DESPATCHED = Time::fromHms(8, 0, 0);
  ASSERT_EQ(ACCESS_INV.add(), 0) << ACCESS_INV.errorText();
  INV_DRIV = {};
  INV_DRIV.JOB_NO = 501;
  INV_DRIV.DRIVER_CODE = 40;
  ASSERT_EQ(ACCESS_INV_DRIV.add(), 0) << ACCESS_INV_DRIV.errorText();
  // Sets the driver in the DRIVLOG buffer only; no row is written to that table.
  DRIVLOG = {};
  DRIVLOG.DRIVER_CODE = 40;

  script.expectWindow("Remove Job from MDT only")
      .check([](Window& w) {
        EXPECT_EQ(clip(left(w["INV:JOB_NO"].value)), "501");
        EXPECT_EQ(clip(left(w["INV:FR_LOC"].value)), "BOTANY");
        EXPECT_EQ(clip(left(w["INVD:DRIVER_CODE"].value)), "40");
      })
      .press("&Cancel");
  RemoveJobFromMDTonly(501);
  // Checked before the second call, so that a row written by Cancel could not pass for the one
  // written by OK.
  EXPECT_TRUE(queuedClearMessages().empty());

  // Called for a job other than the one in the buffer: the named job is withdrawn.
  INV.JOB_NO = 777;
  script.press("&OK");
  RemoveJobFromMDTonly(501);
  expectCleanRun();
  EXPECT_EQ(queuedClearMessages(), V{"40/UNIT40/UNALLOCATE/N//Unallocate not sent/501/-/TESTER/[]"});
  // The despatch time and the inv_driv row are both unchanged, so the withdrawal touches the queue
  // and not the allocation.
  EXPECT_EQ(column("SELECT CONCAT_WS('/', JOB_NO, TIME_DESPATCHED) FROM inv"), V{"501/08:00:00.00"});
  EXPECT_EQ(column("SELECT CONCAT_WS('/', JOB_NO, DRIVER_CODE) FROM inv_driv"), V{"501/40"});
}

}  // namespace
