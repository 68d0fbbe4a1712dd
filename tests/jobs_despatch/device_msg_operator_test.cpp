// The despatcher's messages to a device: the free-text message keeps a history copy and
// clears the day's unread mark, lists only the driver's messages of the board's day and
// keeps an apostrophe as typed; data requests choose their type and leg; re-sending a
// job goes only to its holders; the sync row is stamped 00:00:02; a driver who left
// gets nothing silently, one without a device type is told so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/drivmsghist.h"
#include "dictionary/tables/mdtxout.h"
#include "jobs/despatch/devicemsgs/device_msg_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::test;
using namespace vok::ui;

static auto* const deviceMsgOperatorTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("despatch_devmsg_operator"));

namespace {

using V = std::vector<std::string>;

V queued() {
  return column(
      "SELECT CONCAT_WS('/', DRIVER, MDT_ID, MSG_TYPE, MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR, "
      "COALESCE(JOB_NO, '-'), SENT_BY, MSG_DATA) FROM mdtxout ORDER BY REC_ID");
}

class OperatorMessages : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"DRIVFILE", "MDTXOUT", "DRIVMSGHIST", "DRIVLOG"});
    GLO.LOGIN_ID = "TESTER";
    GLO.MDT_SYSTEM = "N";             // operator messages go whether or not devices are in use
    putDeviceDriver(30, "N", "ABC");  // operator messages do not look at the flag
    putDeviceDriver(31, "N", "");
    putDeviceDriver(32, "N", "ABC", true);
  }
  void TearDown() override {
    GLO.LOGIN_ID.clear();
    GLO.MDT_SYSTEM.clear();
    test::ScriptedTest::TearDown();
  }
  const Date board = Date::fromYmd(2024, 5, 6);
};

TEST_F(OperatorMessages, AMessageAboutAJobIsKeptInTheHistoryAndQueuedAsTyped) {
  exec(
      "INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, UNREAD_MSG) VALUES (30, '2024-05-06', 'Y'), "
      "(30, '2024-05-07', 'Y')");
  exec(
      "INSERT INTO drivmsghist (DRIVER_CODE, MSG_DATE, MSG_TIME, JOB_NO, CREATED_BY, MSG_TEXT) VALUES "
      "(30, '2024-05-06', '08:00:00', 0, 'DEVICE', 'On my way'), (30, '2024-05-05', '08:00:00', 0, 'DEVICE', "
      "'Yesterday'), (31, '2024-05-06', '08:00:00', 0, 'DEVICE', 'Other driver')");
  const std::string opening = "Re Job: 1234  BOTANY --> MASCOT\r\n";
  script.expectWindow("Send Driver a Message")
      .check([&](Window& w) {
        EXPECT_EQ(w["DRIVER_MSG"].value, opening);
        const auto& rows = w.listOf(w["List"]).rows;
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(clip(rows[0].cells.at(5).text), "On my way");
      })
      .type("DRIVER_MSG", opening + "It's late")
      .press("&Send Msg");
  SendDriverMessage(30, board, 1234, "BOTANY   ", "MASCOT  ");
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(column("SELECT CONCAT_WS('/', LOG_DATE, UNREAD_MSG) FROM drivlog ORDER BY LOG_DATE"),
            (V{"2024-05-06/", "2024-05-07/Y"}));
  EXPECT_EQ(
      column("SELECT CONCAT_WS('/', DRIVER_CODE, MSG_DATE = CURDATE(), JOB_NO, CREATED_BY, MSG_TEXT) FROM "
             "drivmsghist WHERE CREATED_BY = 'TESTER'"),
      V{"30/1/1234/TESTER/" + opening + "It's late"});
  EXPECT_EQ(queued(), V{"30/UNIT30/MESSAGE/N///1234/TESTER/" + opening + "It's late"});
}

TEST_F(OperatorMessages, AMessageWithoutAJobStartsEmptyAndIsWrittenForJobZero) {
  script.expectWindow("Send Driver a Message")
      .check([](Window& w) { EXPECT_EQ(w["DRIVER_MSG"].value, ""); })
      .type("DRIVER_MSG", "Call the office")
      .press("&Send Msg");
  SendDriverMessage(30, board, 0, "", "");
  expectCleanRun();
  EXPECT_EQ(queued(), V{"30/UNIT30/MESSAGE/N///0/TESTER/Call the office"});
  EXPECT_EQ(column("SELECT JOB_NO FROM drivmsghist"), V{"0"});
}

TEST_F(OperatorMessages, DriversWhoLeftGetNothingAndDriversWithoutADeviceTypeAreReported) {
  script.type("DRIVER_MSG", "Hello").press("&Send Msg");
  SendDriverMessage(32, board, 0, "", "");
  script.press("&Send Sync Time")
      .answer("Driver does not have an appropriate device to send message to.", Button::Ok);
  SendTimeSyncMsg(31);
  expectCleanRun();
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].caption, "Information");
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(column("SELECT COUNT(*) FROM drivmsghist"), V{"0"});
}

TEST_F(OperatorMessages, DataRequestsChooseTheirTypeAndLeg) {
  struct Case {
    const char* leg;  // radio text, nullptr: none chosen
    const char* legNo;
    const char* kind;
    const char* row;
  };
  const Case cases[] = {
      {"Other Leg (specify No.)", "7", nullptr, "30/UNIT30/RESEND/N///55/TESTER/007"},
      {"Other Leg (specify No.)", "0", nullptr, "30/UNIT30/RESEND/N///55/TESTER/"},
      {"First Leg (Pickup)", "", "Images and Photographs", "30/UNIT30/RESEND IMG/N///55/TESTER/001"},
      {"All Job Legs", "4", "Times, Dates  and Signatures", "30/UNIT30/RESEND/N///55/TESTER/"},
      {nullptr, "12", nullptr, "30/UNIT30/RESEND/N///55/TESTER/012"},
  };
  for (const auto& c : cases) {
    test::emptyTables({"MDTXOUT"});
    script.expectWindow("Send Driver a Message");
    if (c.leg) script.press(c.leg);
    if (*c.legNo) script.type("LEG_NO", c.legNo);
    if (c.kind) script.press(c.kind);
    script.press("&Send Request");
    RequestJobData(30, 55);
    expectCleanRun();
    EXPECT_EQ(queued(), V{c.row}) << (c.leg ? c.leg : "-") << " " << c.legNo;
  }
}

// Resending a job goes only to the drivers who hold it: each holder's current job row is
// sent again, never the rows of a driver handed over from or taken off, nor an older row;
// the board's driver holding the job without a current job row (removed from his device
// only) gets one; a driver who does not hold the job is told so and gets nothing.
TEST_F(OperatorMessages, ResendingAJobGoesOnlyToTheDriversWhoHoldIt) {
  test::emptyTables({"INV_DRIV"});
  exec(
      "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, LINE_ROLE) VALUES (77, 30, ''), (77, 33, 'H'), (78, 30, "
      "''), "
      "(80, 30, ''), (80, 34, '')");
  exec(
      "INSERT INTO mdtxout (DRIVER, MDT_ID, MSG_TYPE, MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR, JOB_NO, "
      "SENT_BY, MSG_DATA) VALUES (30, 'UNIT30', 'JOB', 'Y', 'A', 'In PDA', 77, 'X', 'NEW'), "
      "(33, 'UNIT33', 'JOB', 'Y', 'A', 'In PDA', 77, 'X', 'NEW'), "
      "(34, 'UNIT34', 'JOB', 'Y', 'A', 'In PDA', 79, 'X', 'NEW'), "
      "(30, 'UNIT30', 'JOB', 'Y', 'A', 'In PDA', 80, 'X', 'NEW'), "
      "(30, 'UNIT30', 'UNALLOCATE', 'Y', 'A', 'In PDA', 80, 'X', ''), "
      "(34, 'UNIT34', 'JOB', 'Y', 'A', 'In PDA', 80, 'X', 'NEW')");
  for (const std::uint32_t job : {77u, 78u, 80u}) {
    script.press("&Re-Send Job to Driver");
    ResendJobToDriver(30, job);
  }
  script.press("&Re-Send Job to Driver")
      .answer("Driver 30 does not hold job 79: it is not sent to his device.", Button::Ok);
  ResendJobToDriver(30, 79);
  script.press("&Cancel");
  ResendJobToDriver(30, 81);
  expectCleanRun();
  EXPECT_EQ(queued(), (V{"30/UNIT30/JOB/N///77/X/NEW", "33/UNIT33/JOB/Y/A/In PDA/77/X/NEW",
                         "34/UNIT34/JOB/Y/A/In PDA/79/X/NEW", "30/UNIT30/JOB/Y/A/In PDA/80/X/NEW",
                         "30/UNIT30/UNALLOCATE/Y/A/In PDA/80/X/", "34/UNIT34/JOB/N///80/X/NEW",
                         "30/UNIT30/JOB/N///78/TESTER/", "30/UNIT30/JOB/N///80/TESTER/"}));
}

TEST_F(OperatorMessages, TheTimeSyncIsStampedEarlyInTheDay) {
  script.expectWindow("Synchronise Time on MDT").press("&Send Sync Time");
  SendTimeSyncMsg(30);
  expectCleanRun();
  EXPECT_EQ(column("SELECT CONCAT_WS('/', DRIVER, MSG_TYPE, MSG_DATE_CREATED = CURDATE(), MSG_TIME_CREATED, "
                   "MSG_SENT_FLAG, MSG_DATA) FROM mdtxout"),
            V{"30/SYSTEM/1/00:00:02.00/N/"});
}

TEST(DriverMessageOpening, NamesTheJobAndItsSuburbs) {
  EXPECT_EQ(driverMessageOpening(0, "A", "B"), "");
  EXPECT_EQ(driverMessageOpening(42, "ST KILDA  ", "RICHMOND "), "Re Job: 42  ST KILDA --> RICHMOND\r\n");
}

}  // namespace
