// Replies no device should send: an SQL-looking job id, a megabyte of text, a signature
// that is not base64, a path in a file extension or job id, a date that is no date.
// Each is logged and set aside for the office with its reason, and nothing else changes:
// no job, queue row, event or file.
#include <filesystem>
#include <fstream>

#include "tests/service/device_fixture.h"

using namespace vok;
using namespace vok::test;
using namespace vok::devices;

// Feeds device replies to a DeviceServer of the Msglane variant and checks what is left in the
// database, the folders and the log. A test queues a reply with gateway.reply, runs the server's
// reading step with readDeviceMessages, and reads from gateway.waiting how many replies are still
// kept. The first test sends malformed replies; the other two send well-formed ones that a row
// lock or a blocked folder stops, and check order, retries and recovery. A reply set aside stays
// stored, and a mdtxout row of type REPLY marks it, with the reply's ID in XREF_NO.
static auto* const hostileRepliesTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices"));

namespace {

class HostileReplies : public DeviceServerTest {
 protected:
  // Everything a reply could change, as one text.
  std::string state() {
    // REPLY rows are left out because each refusal adds one, so the text would differ after every
    // case. The sort orders keep the text the same for the same rows. inv_triggers, completedjobs,
    // drivlog and drivmsghist are compared by row count only.
    return text(
               "SELECT CONCAT_WS('/', COUNT(*), GROUP_CONCAT(CONCAT_WS(',', JOB_NO, DATE_ACCEPTED, "
               "TIME_ACCEPTED, "
               "DATE_PICKED_UP, TO_DATE, TO_TIME, POD_NAME, DATE_DELIVERED, JOB_CLASS) ORDER BY JOB_NO)) "
               "FROM inv") +
           "|" + text("SELECT COUNT(*) FROM inv_triggers") + "|" +
           text("SELECT COUNT(*) FROM completedjobs") + "|" +
           text(
               "SELECT CONCAT_WS('/', COUNT(*), GROUP_CONCAT(CONCAT_WS(',', REC_ID, MSG_STATUS, "
               "MSG_STATUS_DESCR, "
               "MSG_SENT_FLAG) ORDER BY REC_ID)) FROM mdtxout WHERE MSG_TYPE <> 'REPLY'") +
           "|" + text("SELECT COUNT(*) FROM drivlog") + "|" + text("SELECT COUNT(*) FROM drivmsghist") + "|" +
           files();
  }
  // Lists paths, not contents: a new or removed file shows, a rewritten one does not. The etc
  // folder is watched because the path cases name one.
  std::string files() {
    std::string out;
    for (const auto& root : {dir.path / "signatures", dir.path / "images", dir.path / "etc"}) {
      std::error_code ec;
      // A folder not made yet counts as empty; the iterator below would throw on a missing path.
      if (!std::filesystem::exists(root, ec)) continue;
      for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        out += e.path().string() + ";";
    }
    return out;
  }
};

TEST_F(HostileReplies, AreLoggedAndRefusedAndChangeNothing) {
  putDeviceDriver(7);
  putTodaysJob(1001);
  putTodaysJob(1002);
  // Gives job 1001 a queue row already sent, so that state() has a row whose status a wrongly
  // applied reply could change.
  runOk(
      "INSERT INTO mdtxout (MSG_SENT_FLAG, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, DRIVER, JOB_NO, "
      "MSG_STATUS, MSG_STATUS_DESCR) VALUES ('Y', 'JOB', ?, '08:00:00', 7, 1001, 'A', 'Job sent to MDT')",
      {Date::today().toSql()});
  DeviceServer server(Variant::Msglane);
  server.open();
  const std::string today = Date::today().toSql();
  // A valid date and time, so that the bad job id is the only ground for refusing the delivery and
  // the pick-up that use it.
  const std::string stamp = "\nDate=" + today + "\nTime=10:00:00";
  struct Case {
    const char* what;
    std::string message;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"SQL in a job id", "MsgType=A\nJobID=1 OR 1=1\nUID=7", "the job id is not a job number"},
      {"SQL in a job id of a delivery", "MsgType=D\nJobID=1001 OR 1=1\nAtPos=2" + stamp + "\nPOD=X",
       "the job id is not a job number"},
      {"quote in a job id", "MsgType=P\nJobID=1001'--\nAtPos=1" + stamp, "the job id is not a job number"},
      {"a date that is no date",
       "MsgType=P\nJobID=1001\nAtPos=1\nDate=2024-13-45'; DROP TABLE inv; --\nTime=10:00",
       "the date or time is not valid"},
      {"a megabyte of text", "MsgType=M\nUID=7\nMsg=" + std::string(1 << 20, 'x'),
       "bytes is more than a device message holds"},
      {"a signature that is not base64",
       "MsgType=BINARY\nJobID=1001\nAtPos=2\nFileExt=gif\nContent=@@not base64@@",
       "the content is not base64"},
      {"a path in the extension",
       "MsgType=BINARY\nJobID=1001\nAtPos=2\nFileExt=../../../etc/x\nContent=" + kGifBase64,
       "file extension not allowed"},
      {"a path in the job id", "MsgType=BINARY\nJobID=../../etc\nAtPos=2\nFileExt=gif\nContent=" + kGifBase64,
       "the job id is not a job number"},
      {"a position beyond three digits",
       "MsgType=BINARY\nJobID=1001\nAtPos=4000\nFileExt=gif\nContent=" + kGifBase64, "position out of range"},
      {"a driver id that is no number", "MsgType=LOGON\nUID=7 OR 1=1",
       "the driver id is not a driver number"},
      {"a message id that is no number", "MsgType=MSGREAD\nMsgID=0 OR 1=1", "the message id is not a number"},
      {"a delivery report naming no row", "MsgType=MSGSTATUS\nStatus=UNREACHABLE",
       "the report names no queue row"},
  };
  const std::string before = state();
  long long kept = 0;
  for (const auto& c : cases) {
    // Counted before each reply because cases share reasons: the path in the job id is the fourth
    // with "the job id is not a job number", so its count goes from 3 to 4.
    const long long sameReason = setAside(c.reason);
    gateway.reply(c.message);
    readDeviceMessages(server);
    // The count runs on through the cases, since no refused reply leaves the store: it ends at 12,
    // one for each case.
    EXPECT_EQ(gateway.waiting(), ++kept) << c.what << ": the reply is kept";
    EXPECT_EQ(setAside(c.reason), sameReason + 1) << c.what << ": set aside once, with its reason";
    // Compared with the state before the first case, so a change made by one case also fails those
    // after it.
    EXPECT_EQ(state(), before) << c.what << ": something changed";
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE MSG_TYPE = 'REPLY' AND MSG_STATUS_DESCR = 'Reply set "
                   "aside' AND XREF_NO > 0"),
            kept);
  // Passed by on the next cycles, as every reply set aside is.
  readDeviceMessages(server);
  // A second marker for the same reply would raise this count above the number of replies.
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE MSG_TYPE = 'REPLY'"), kept);
  const std::string log = fileText(server.logFileName());
  std::size_t refusals = 0;
  for (auto at = log.find("refused"); at != std::string::npos; at = log.find("refused", at + 1)) ++refusals;
  EXPECT_GE(refusals, cases.size()) << log.substr(0, 4000);
  EXPECT_TRUE(gateway.take().empty());
}

// A failure that may pass is treated unlike a malformed reply: no marker is expected, and the
// delivery queued behind the pick-up must not overtake it.
TEST_F(HostileReplies, ARepliesDatabaseFailureKeepsItAndTheLaterOnesForTheNextCycle) {
  putDeviceDriver(7);
  putTodaysJob(1001);
  putOnDriver(1001, 7);
  DeviceServer server(Variant::Msglane);
  server.open();
  const std::string today = Date::today().toSql();
  gateway.reply("MsgType=P\nJobID=1001\nUID=7\nAtPos=1\nDate=" + today + "\nTime=10:00:00");
  gateway.reply("MsgType=D\nJobID=1001\nUID=7\nAtPos=2\nDate=" + today + "\nTime=11:00:00\nPOD=A");
  // The job row is held by another writer: the pick-up cannot be applied now.
  db::Connection other;
  ASSERT_TRUE(other.connect(db::Connection::defaultConnectionString()));
  ASSERT_TRUE(other.execute("SET SESSION innodb_lock_wait_timeout = 50"));
  ASSERT_TRUE(other.execute("START TRANSACTION"));
  // The row lock lasts until the ROLLBACK below, which frees the row without changing it.
  ASSERT_TRUE(other.execute("SELECT * FROM inv WHERE JOB_NO = 1001 FOR UPDATE"));
  // Ends the wait for the locked row after one second instead of 50. It acts only on the session
  // runOk uses, and is put back once the read has failed.
  runOk("SET SESSION innodb_lock_wait_timeout = 1");
  readDeviceMessages(server);
  runOk("SET SESSION innodb_lock_wait_timeout = 50");
  EXPECT_EQ(gateway.waiting(), 2) << "the failed reply and the one after it wait";
  ASSERT_TRUE(other.execute("ROLLBACK"));
  readDeviceMessages(server);
  EXPECT_EQ(gateway.waiting(), 0);
  EXPECT_EQ(
      text("SELECT CONCAT_WS('|', TIME_PICKED_UP, TIME_DELIVERED, POD_NAME) FROM inv WHERE JOB_NO = 1001"),
      "10:00:00.00|11:00:00.00|A");
  // The SQL error file has the log's name with its last four characters replaced by ".sqlerr". The
  // failure stays on record there although the reply was applied later.
  EXPECT_NE(fileText(server.logFileName().substr(0, server.logFileName().size() - 4) + ".sqlerr")
                .find("*** SQL STATEMENT ERROR ***"),
            std::string::npos);
}

// A reply that fails for good (here its job's folder cannot be made) is tried a few
// cycles, then set aside where the office sees it, and the replies after it go on; once
// the office has mended the cause and deleted the marker row, it is applied.
TEST_F(HostileReplies, AReplyThatKeepsFailingIsSetAsideAndTheLaterOnesGoOn) {
  putDeviceDriver(7);
  putTodaysJob(1001);
  putOnDriver(1001, 7);
  DeviceServer server(Variant::Msglane);
  server.open();
  server.replyTries = 3;
  // A folder cannot be made beneath a regular file, so every try to store the signature fails
  // until setFolders names another place.
  std::ofstream(dir.path / "blocked") << "a file where a folder should be";
  server.setFolders((dir.path / "blocked" / "signatures").string(), (dir.path / "images").string());
  const std::string today = Date::today().toSql();
  gateway.reply("MsgType=BINARY\nJobID=1001\nAtPos=2\nFileType=SIGNATURE\nFileExt=gif\nContent=" +
                kGifBase64);
  // Must be read before the next reply is queued, while the highest ID is still that of the
  // signature.
  const long long stuck = number("SELECT MAX(ID) FROM ws_message_in");
  gateway.reply("MsgType=P\nJobID=1001\nUID=7\nAtPos=1\nDate=" + today + "\nTime=10:00:00");
  auto pickedUp = [&] { return text("SELECT IFNULL(TIME_PICKED_UP, '-') FROM inv WHERE JOB_NO = 1001"); };
  // Hides the fixture's setAside, which counts by reason; this one gives the marker row as text,
  // or "<no row>" while there is none.
  auto setAside = [&] {
    return text(
        "SELECT CONCAT_WS('|', MSG_TYPE, MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR, XREF_NO, JOB_NO) FROM "
        "mdtxout WHERE MSG_TYPE = 'REPLY'");
  };
  // Tries 1 and 2 of the 3 allowed: the signature still blocks the pick-up behind it and no marker
  // exists.
  for (int attempt = 1; attempt < 3; ++attempt) {
    readDeviceMessages(server);
    EXPECT_EQ(gateway.waiting(), 2) << "attempt " << attempt << ": the later reply keeps its order";
    EXPECT_EQ(pickedUp(), "-");
    EXPECT_EQ(setAside(), "<no row>");
  }
  // The third try fails too, and this same cycle both writes the marker and applies the pick-up.
  readDeviceMessages(server);
  // The marker's own JOB_NO is 0; the job number stands only in its MSG_DATA text, checked below.
  EXPECT_EQ(setAside(), "REPLY|Y|!|Reply set aside|" + std::to_string(stuck) + "|0");
  EXPECT_EQ(pickedUp(), "10:00:00.00") << "the replies after it go on";
  EXPECT_EQ(gateway.waiting(), 1) << "the reply set aside is kept";
  EXPECT_NE(text("SELECT MSG_DATA FROM mdtxout WHERE MSG_TYPE = 'REPLY'")
                .find("Reply " + std::to_string(stuck) + " (BINARY, job 1001) not applied after 3 tries"),
            std::string::npos);
  EXPECT_NE(server.displayText().find("set aside on the device queue"), std::string::npos);

  // Passed by from now on: neither tried again nor sent to a device.
  const std::string log = fileText(server.logFileName());
  readDeviceMessages(server);
  server.sendPending();
  // An unchanged log shows that neither the read nor the send step wrote anything about the reply.
  EXPECT_EQ(fileText(server.logFileName()), log);
  EXPECT_TRUE(gateway.take().empty());

  // The office makes the folder possible and deletes the marker: the reply is applied.
  server.setFolders((dir.path / "signatures").string(), (dir.path / "images").string());
  // The folders are mended first: with the marker gone, the next read tries the reply again.
  runOk("DELETE FROM mdtxout WHERE MSG_TYPE = 'REPLY'");
  readDeviceMessages(server);
  EXPECT_EQ(gateway.waiting(), 0);
  // The file is named by job and position, the position padded to three digits: 1001 and 2 give
  // 1001_002. It holds the decoded bytes, not the base64 text.
  EXPECT_EQ(fileText(dir.path / "signatures" / "0" / "1" / "1001_002.gif"), kGifBytes);
}

}  // namespace
