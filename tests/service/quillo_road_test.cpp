// QuilloCon on the same road as msglane: bar-form messages through the same tables, its
// own order of log-on rows, 'X' for sent rows, POD as sent, signatures in the folder of
// "Signature Folder" and no 'DELIVERY' event.
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/rules/job_roads.h"
#include "tests/service/device_fixture.h"

using namespace vok;
using namespace vok::test;
using namespace vok::devices;

// Takes jobs through a Quillo DeviceServer in both directions: the send pass turns mdtxout rows
// into gateway messages, and the read pass applies the gateway's replies to the job. One test
// follows an allocated job from the driver's log-on to its completed-job row, the other sends the
// same kinds of reply for a billed job. The log-on must be read before anything is sent, and a
// status reply finds its row by the REC_ID the message was sent with.
static auto* const quilloRoadTestEnv = ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices"));

namespace {

class QuilloRoad : public DeviceServerTest {};

TEST_F(QuilloRoad, AllocatedJobIsSentInTheBarFormAndCompleted) {
  putDeviceDriver(7);
  putTodaysJob(1002);
  loadJob(1002);
  ASSERT_TRUE(despatch::allocateJobToDriver(1002, 7, Date::today(), Time::now()));
  // Allocation has already queued the job message. Its row id is kept because the status reply
  // below refers to it and the later checks read that row.
  const long long jobRow = number("SELECT REC_ID FROM mdtxout WHERE JOB_NO = 1002 AND MSG_TYPE = 'JOB'");
  DeviceServer server(Variant::Quillo);
  server.open();

  gateway.reply("MsgType=LOGON|UID=7");
  // Reading comes first: it logs the driver on and queues three control rows, so the send that
  // follows finds four messages.
  readDeviceMessages(server);
  sendPendingMessages(server);
  const auto sent = gateway.take();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].msg, "MsgType=Logon|Status=OK");
  // rfind with position 0 tests only the start of the text, which leaves the changing system date
  // out of the comparison.
  EXPECT_EQ(sent[1].msg.rfind("MsgType=System|UID=7|SysDate=", 0), 0u) << sent[1].msg;
  EXPECT_EQ(sent[2].msg.rfind("MsgType=DeleteData|UID=7|Option=CompletedJobs|ToDate=", 0), 0u) << sent[2].msg;
  EXPECT_NE(sent[2].msg.find("|Msg=Completed jobs up to and incuding "), std::string::npos);
  const std::string& job = sent[3].msg;
  EXPECT_EQ(job.rfind("MsgType=J|JobID=1002|JobNo=1002|Client=Acme Pty|Branch=SYD|Cont=|UID=7|Date=" +
                          Date::today().toSql() + "|Ready=09:30|DelBy=|COD=|FinalDest=|AtPos=001|Act=P|",
                      0),
            0u)
      << job;
  EXPECT_NE(job.find("|AtPos=002|Act=D|"), std::string::npos);
  EXPECT_NE(job.find("|Adr1=Unit 4, 10 Main St|"), std::string::npos);
  EXPECT_EQ(text("SELECT CONCAT(MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR) FROM mdtxout WHERE REC_ID = ?",
                 {jobRow}),
            "YXJob sent to MDT");

  const std::string today = Date::today().toSql();
  // The reply carries no job number, only the row id beside it. It moves the row from "X" to "A".
  gateway.reply("MsgType=MSGSTATUS|Status=INSERVER", jobRow);
  readDeviceMessages(server);
  EXPECT_EQ(text("SELECT CONCAT(MSG_STATUS, MSG_STATUS_DESCR) FROM mdtxout WHERE REC_ID = ?", {jobRow}),
            "AIn Server");

  gateway.reply("MsgType=A|JobID=1002|UID=7");
  gateway.reply("MsgType=P|JobID=1002|UID=7|AtPos=1|Date=" + today + "|Time=10:00:00");
  gateway.reply("MsgType=D|JobID=1002|UID=7|AtPos=2|Date=" + today +
                "|Time=10:30:00|POD=j smith|RecvInfo=ok");
  gateway.reply("MsgType=BINARY|JobID=1002|AtPos=2|FileExt=gif|Content=" + kGifBase64);
  // The same delivery a second time must not add a second completed-job row; the count below stays
  // 1.
  gateway.reply("MsgType=D|JobID=1002|UID=7|AtPos=2|Date=" + today +
                "|Time=10:30:00|POD=j smith|RecvInfo=ok");
  readDeviceMessages(server);
  EXPECT_EQ(gateway.waiting(), 0);
  // Delivery at stop 2 fills both the leg's TO_TIME and the job's TIME_DELIVERED with 10:30.
  EXPECT_EQ(text("SELECT CONCAT_WS('|', DATE_ACCEPTED, DATE_PICKED_UP, TIME_PICKED_UP, TO_TIME, POD_NAME, "
                 "DATE_DELIVERED, TIME_DELIVERED) FROM inv WHERE JOB_NO = 1002"),
            today + "|" + today + "|10:00:00.00|10:30:00.00|j smith|" + today + "|10:30:00.00");
  // The file name joins the job number and the stop in three digits, so AtPos=2 of job 1002 gives
  // 1002_002.gif.
  EXPECT_EQ(fileText(dir.path / "signatures" / "0" / "1" / "1002_002.gif"), kGifBytes);
  EXPECT_EQ(number("SELECT COUNT(*) FROM inv_triggers"), 0) << "QuilloCon raises no job event";
  EXPECT_EQ(number("SELECT COUNT(*) FROM completedjobs WHERE JOB_NO = 1002"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE MSG_TYPE = 'JOBCHECK'"), 0);
}

// A billed job is closed to its driver's device: the bar-form replies are refused, logged
// and set aside with the reason, and nothing of the job changes.
TEST_F(QuilloRoad, RepliesOnABilledJobAreSetAsideAndChangeNothing) {
  putDeviceDriver(7);
  putBilledJob(1012, 7);
  // The snapshot is taken before the server sees any reply, so the comparison at the end covers
  // all three.
  const std::string before = progressOf(1012);
  DeviceServer server(Variant::Quillo);
  server.open();
  const std::string today = Date::today().toSql();
  gateway.reply("MsgType=A|JobID=1012|UID=7");
  gateway.reply("MsgType=P|JobID=1012|UID=7|AtPos=1|Date=" + today + "|Time=12:00:00");
  gateway.reply("MsgType=D|JobID=1012|UID=7|AtPos=2|Date=" + today +
                "|Time=12:30:00|POD=late pod|RecvInfo=x");
  readDeviceMessages(server);
  // Refused replies stay waiting, whereas the applied ones in the test above leave none.
  EXPECT_EQ(gateway.waiting(), 3) << "what the device sent is kept";
  EXPECT_EQ(setAside(refusedFor(jobrules::kBilledText)), 3);
  EXPECT_EQ(progressOf(1012), before);
  const std::string log = fileText(server.logFileName());
  for (const char* type : {"A", "P", "D"})
    EXPECT_NE(log.find("Reply " + std::string(type) + " refused: " + std::string(jobrules::kBilledText)),
              std::string::npos)
        << type << " in " << log;
}

}  // namespace
