// The replies that keep the driver's day and messages: log-on (again) and log-off, a
// message from the driver, the request for information messages and their reading, the
// device's version and its time request.
#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/service/device_fixture.h"
#include "tests/support/killed_after_commit.h"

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

// A photo from the device (file type "PICTURE") goes to the job's images folder under a
// name with its position and time, byte for byte, and the job's list of pictures names
// it; it is no signature, so no check row is queued. Two photos of one stop in different
// seconds are two files.
TEST_F(DriverReplies, PictureIsStoredInTheJobsImagesFolderAndListed) {
  putTodaysJob(1001);
  const std::string jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\xff\xd9", 14);
  const std::string jpegBase64 = "/9j/4AAQSkZJRgAB/9k=";
  const std::string picture =
      "MsgType=BINARY\nJobID=1001\nAtPos=1\nFileType=PICTURE\nFileExt=jpg\nContent=" + jpegBase64;
  reply(picture);
  const auto folder = dir.path / "images" / "0" / "1";
  auto pictures = [&] {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto first = pictures();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].size(), std::string("1001_001_hhmmss.jpg").size());
  EXPECT_EQ(first[0].rfind("1001_001_", 0), 0u) << first[0];
  EXPECT_EQ(fileText(folder / first[0]), jpeg);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "signatures" / "0" / "1"));
  EXPECT_EQ(text("SELECT CONCAT_WS('|', RECORD_TYPE, DATA1) FROM inv_misc WHERE JOB_NO = 1001"),
            "IMAGES|" + first[0]);
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO = 1001"), 0) << "no signature to wait for";

  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  reply(picture);
  const auto both = pictures();
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(fileText(folder / both[1]), jpeg);
  EXPECT_EQ(text("SELECT CONCAT_WS('|', DATA1, DATA2) FROM inv_misc WHERE JOB_NO = 1001 AND RECORD_TYPE = "
                 "'IMAGES'"),
            both[0] + "|" + both[1]);
}

}  // namespace

namespace {

// A picture whose reply's work the server undoes once, a second after the picture was
// decided (the reply's removal pauses and then raises the deadlock error, standing in
// for a deadlock's wait): the work runs again in a later second, and the picture is
// written once, by the try that committed, and listed.
TEST_F(DriverReplies, APictureIsWrittenOnceWhenItsReplyIsUndoneAndRunAgain) {
  putTodaysJob(1002);
  runOk("DROP TABLE IF EXISTS undo_left");
  runOk("CREATE TABLE undo_left (n INT) ENGINE=MyISAM");  // kept by the undone try
  runOk("INSERT INTO undo_left VALUES (1)");
  runOk("DROP TRIGGER IF EXISTS ws_in_undone");
  runOk(
      "CREATE TRIGGER ws_in_undone BEFORE DELETE ON ws_message_in FOR EACH ROW BEGIN IF (SELECT n FROM "
      "undo_left) > 0 THEN UPDATE undo_left SET n = n - 1; SET @slept = SLEEP(1.1); SIGNAL SQLSTATE '40001' "
      "SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying to get lock'; END IF; END");
  reply("MsgType=BINARY\nJobID=1002\nAtPos=1\nFileType=PICTURE\nFileExt=jpg\nContent=/9j/4AAQSkZJRgAB/9k=");
  const long long left = number("SELECT n FROM undo_left");
  runOk("DROP TRIGGER ws_in_undone");
  runOk("DROP TABLE undo_left");
  EXPECT_EQ(left, 0) << "the first try was undone";
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir.path / "images" / "0" / "1", ec))
    names.push_back(e.path().filename());
  ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
  EXPECT_EQ(names[0].rfind("1002_001_", 0), 0u) << names[0];
  EXPECT_EQ(
      text("SELECT CONCAT_WS('|', RECORD_TYPE, DATA1, NULLIF(DATA2, '')) FROM inv_misc WHERE JOB_NO = 1002"),
      "IMAGES|" + names[0]);
}

}  // namespace

namespace {

// The server is stopped right after the commit that took a picture's reply, before the
// picture is written: the picture is owed, and the server started again writes it once,
// under the name its reply gave it, and lists it. Then the database server drops the
// answer to the commit of a reply it made: the picture is written once.
TEST_F(DriverReplies, APictureIsWrittenOnceWhenItsServerOrItsCommitsAnswerIsLost) {
  putTodaysJob(1003);
  const auto folder = dir.path / "images" / "0" / "1";
  auto pictures = [&] {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::string picture =
      "MsgType=BINARY\nJobID=1003\nAtPos=1\nFileType=PICTURE\nFileExt=jpg\nContent=/9j/4AAQSkZJRgAB/9k=";
  gateway.reply(picture);
  ASSERT_TRUE(
      test::killedAfterCommit([&] { readDeviceMessages(server); }, [&] { return gateway.waiting() == 0; }));
  EXPECT_EQ(gateway.waiting(), 0);
  EXPECT_EQ(pictures(), std::vector<std::string>{}) << "stopped before the picture";
  readDeviceMessages(server);
  const auto first = pictures();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].rfind("1003_001_", 0), 0u) << first[0];
  EXPECT_EQ(text("SELECT CONCAT_WS('|', RECORD_TYPE, DATA1) FROM inv_misc WHERE JOB_NO = 1003"),
            "IMAGES|" + first[0]);
  readDeviceMessages(server);
  EXPECT_EQ(pictures(), first) << "once";

  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a second picture, in another second
  gateway.reply(picture);
  bool dropped = false;  // the one commit whose answer is lost
  db::setCommitWatchForTests([&](db::Connection&, bool sent) {
    if (!sent || dropped || gateway.waiting() != 0) return false;
    return dropped = true;
  });
  readDeviceMessages(server);
  db::setCommitWatchForTests(nullptr);
  EXPECT_TRUE(dropped);
  readDeviceMessages(server);
  const auto both = pictures();
  ASSERT_EQ(both.size(), 2u) << ::testing::PrintToString(both);
  EXPECT_EQ(text("SELECT CONCAT_WS('|', DATA1, DATA2) FROM inv_misc WHERE JOB_NO = 1003 AND RECORD_TYPE = "
                 "'IMAGES'"),
            both[0] + "|" + both[1]);
}

}  // namespace
