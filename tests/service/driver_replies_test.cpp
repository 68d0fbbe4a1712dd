// The replies that keep the driver's day and messages: log-on (again) and log-off, a
// message from the driver, the request for information messages and their reading, the
// device's version and its time request.
#include "tests/service/device_fixture.h"

using namespace vok;
using namespace vok::test;
using namespace vok::devices;

static auto* const driverRepliesTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices"));

namespace {

class DriverReplies : public DeviceServerTest {
 protected:
  void SetUp() override {
    DeviceServerTest::SetUp();
    putDeviceDriver(7);
    server.open();
  }
  void reply(const std::string& message) {
    gateway.reply(message);
    readDeviceMessages(server);
    ASSERT_EQ(gateway.waiting(), 0);
  }
  std::string today() const { return Date::today().toSql(); }
  DeviceServer server{Variant::Msglane};
};

TEST_F(DriverReplies, LogOnLogOffAndLogOnAgain) {
  reply("MsgType=LOGON\nUID=7");
  const std::string first = text("SELECT MDT_LOG_ON FROM drivlog WHERE DRIVER_CODE = 7");
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE MSG_DATE_CREATED = '2008-01-01'"), 3);
  EXPECT_EQ(text("SELECT GROUP_CONCAT(MSG_TYPE ORDER BY MSG_TIME_CREATED) FROM mdtxout"),
            "SYSTEM,CLEARMDT,LOGON");
  reply("MsgType=LOGOFF\nUID=7");
  EXPECT_NE(text("SELECT MDT_LOG_OFF FROM drivlog WHERE DRIVER_CODE = 7"), "<null>");
  reply("MsgType=LOGON\nUID=7");
  EXPECT_EQ(
      text("SELECT CONCAT_WS('|', MDT_LOG_ON, IFNULL(MDT_LOG_OFF, '-')) FROM drivlog WHERE DRIVER_CODE = 7"),
      first + "|-");
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout"), 6);
  reply("MsgType=LOGON\nUID=99");
  EXPECT_EQ(number("SELECT COUNT(*) FROM drivlog"), 1) << "an unknown driver changes nothing";
}

TEST_F(DriverReplies, MessagesForAndFromTheDriver) {
  reply("MsgType=LOGON\nUID=7");
  reply("MsgType=M\nUID=7\nJobID=\nDate=" + today() + "\nTime=09:00:00\nMsg=It's raining, \"late\"");
  EXPECT_EQ(text("SELECT CONCAT_WS('|', JOB_NO, MSG_TEXT) FROM drivmsghist"), "0|It's raining, \"late\"");
  EXPECT_EQ(text("SELECT UNREAD_MSG FROM drivlog WHERE DRIVER_CODE = 7"), "Y");

  runOk(
      "INSERT INTO drivfyimsg (DRIVER_CODE, CREATED_BY, MSG_TEXT) VALUES (7, 'OFFICE', 'Depot closes at 5'), "
      "(7, 'OFFICE', '')");
  reply("MsgType=GETMSG\nUID=7");
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE MSG_TYPE = 'FYIMSG'"), 1)
      << "the empty one is not queued";
  const long long fyi = number("SELECT REC_ID FROM mdtxout WHERE MSG_TYPE = 'FYIMSG'");
  reply("MsgType=MSGREAD\nMsgID=" + std::to_string(fyi));
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE MSG_TYPE = 'FYIMSG'"), 0);
  EXPECT_EQ(text("SELECT DATE_SEEN FROM drivfyimsg WHERE MSG_TEXT = 'Depot closes at 5'"), today());
  runOk("UPDATE drivfyimsg SET DATE_SEEN = CURDATE()");
  reply("MsgType=GETMSG\nUID=7");
  EXPECT_EQ(text("SELECT CONCAT_WS('|', XREF_NO, MSG_DATA) FROM mdtxout WHERE MSG_TYPE = 'FYIMSG'"),
            "0|*** NO MESSAGES ***");
}

TEST_F(DriverReplies, VersionAndTimeRequest) {
  reply("MsgType=LOGON\nUID=7");
  runOk("DELETE FROM mdtxout");
  reply("MsgType=SYSINFO\nUID=7\nVersion=4.2.1");
  EXPECT_EQ(text("SELECT PDA_SOFTWARE_VERSION FROM drivlog WHERE DRIVER_CODE = 7"), "4.2.1");
  reply("MsgType=TIMESYNC\nUID=7");
  EXPECT_EQ(text("SELECT CONCAT_WS('|', MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED) FROM mdtxout"),
            "SYSTEM|2008-01-01|00:00:02.00");
}

}  // namespace
