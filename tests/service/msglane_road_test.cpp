// msglane from allocation to the completed job: the job allocated on the despatch board
// reaches WS_MESSAGE_OUT as its line-form job message, and the fake gateway's replies
// (log-on, delivery report, accepted, picked up, delivered with a name, the signature)
// give the job its times, proof of delivery, signature file, completed-job row and one
// 'DELIVERY' event.
#include <filesystem>

#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/rules/job_roads.h"
#include "tests/service/device_fixture.h"

using namespace vok;
using namespace vok::test;
using namespace vok::devices;

static auto* const msglaneRoadTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices"));

namespace {

class MsglaneRoad : public DeviceServerTest {
 protected:
  void cycle(DeviceServer& s) {
    readDeviceMessages(s);
    sendPendingMessages(s);
  }
};

TEST_F(MsglaneRoad, AllocatedJobIsSentAndItsRepliesCompleteIt) {
  putDeviceDriver(7);
  putTodaysJob(1001);
  loadJob(1001);
  ASSERT_TRUE(despatch::allocateJobToDriver(1001, 7, Date::today(), Time::now()));
  const long long jobRow = number("SELECT REC_ID FROM mdtxout WHERE JOB_NO = 1001 AND MSG_TYPE = 'JOB'");

  DeviceServer server(Variant::Msglane);
  server.open();
  ASSERT_EQ(server.signatureFolder(), (dir.path / "signatures").string());

  // Nothing goes to a device that has not logged on today.
  cycle(server);
  EXPECT_TRUE(gateway.take().empty());

  gateway.reply("MsgType=LOGON\nUID=7");
  cycle(server);
  const auto sent = gateway.take();
  ASSERT_EQ(sent.size(), 4u);
  // The log-on's control rows go first (System, DeleteData, Logon), then the job.
  EXPECT_EQ(sent[0].msg.substr(0, 20), "MsgType=System\nUID=7");
  EXPECT_EQ(sent[1].msg.substr(0, 24), "MsgType=DeleteData\nUID=7");
  EXPECT_EQ(sent[2].msg, "MsgType=Logon\nStatus=OK");
  const std::string& job = sent[3].msg;
  EXPECT_EQ(sent[3].refId, jobRow);
  EXPECT_EQ(sent[3].driver, 7);
  EXPECT_EQ(job.rfind("MsgType=J\nJobID=1001\nJobNo=1001\nUID=7\nDate=" + Date::today().toSql() + "\n", 0),
            0u)
      << job;
  for (const char* pair : {"\nClient=Acme Pty\n", "\nBranch=SYD\n", "\nReady=09:30:00\n", "\nServ=STD\n",
                           "\nJobItm=3\n", "\nJobWgt=12.5\n", "\nJobCub=0.250\n", "\nFrCoy=Acme Depot\n",
                           "\nToAdr1=Unit 4, 10 Main St\n", "\nToAct=D\n", "\nExtra=Ring the bell"})
    EXPECT_NE(job.find(pair), std::string::npos) << pair << " in " << job;
  EXPECT_EQ(text("SELECT CONCAT(MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR) FROM mdtxout WHERE REC_ID = ?",
                 {jobRow}),
            "YAJob sent to MDT");
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE MSG_SENT_FLAG = 'N'"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM drivlog WHERE DRIVER_CODE = 7 AND MDT_LOG_ON IS NOT NULL"), 1);

  const std::string today = Date::today().toSql();
  gateway.reply("MsgType=MSGSTATUS\nStatus=INPDA", jobRow);
  gateway.reply("MsgType=A\nJobID=1001\nUID=7");
  gateway.reply("MsgType=P\nJobID=1001\nUID=7\nAtPos=1\nDate=" + today + "\nTime=10:22:05");
  gateway.reply("MsgType=D\nJobID=1001\nUID=7\nAtPos=2\nDate=" + today +
                "\nTime=11:40:00\nPOD=j smith\nRecvInfo=All good");
  gateway.reply("MsgType=BINARY\nJobID=1001\nAtPos=2\nFileType=SIGNATURE\nFileExt=gif\nContent=" +
                kGifBase64);
  // The device sends its delivery again: applied again, but the job is delivered once.
  gateway.reply("MsgType=D\nJobID=1001\nUID=7\nAtPos=2\nDate=" + today +
                "\nTime=11:40:00\nPOD=j smith\nRecvInfo=All good");
  cycle(server);
  EXPECT_EQ(gateway.waiting(), 0);
  EXPECT_TRUE(gateway.take().empty());

  EXPECT_EQ(text("SELECT DATE_ACCEPTED FROM inv WHERE JOB_NO = 1001"), today);
  EXPECT_NE(text("SELECT TIME_ACCEPTED FROM inv WHERE JOB_NO = 1001"), "<null>");
  EXPECT_EQ(text("SELECT CONCAT_WS(' ', DATE_PICKED_UP, TIME_PICKED_UP, FR_DATE, FR_TIME) FROM inv WHERE "
                 "JOB_NO = 1001"),
            today + " 10:22:05.00 " + today + " 10:22:05.00");
  EXPECT_EQ(text("SELECT CONCAT_WS('|', TO_DATE, TO_TIME, POD_NAME, GOODS_COND, DATE_DELIVERED, "
                 "TIME_DELIVERED) FROM "
                 "inv WHERE JOB_NO = 1001"),
            today + "|11:40:00.00|J SMITH|All good|" + today + "|11:40:00.00");
  const auto signature = dir.path / "signatures" / "0" / "1" / "1001_002.gif";
  EXPECT_EQ(fileText(signature), kGifBytes);
  EXPECT_EQ(number("SELECT COUNT(*) FROM inv_triggers WHERE JOB_NO = 1001 AND ACTION = 'DELIVERY'"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM completedjobs WHERE JOB_NO = 1001"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO = 1001 AND MSG_TYPE = 'JOBCHECK'"), 0);
  EXPECT_EQ(text("SELECT CONCAT(MSG_STATUS, MSG_STATUS_DESCR) FROM mdtxout WHERE REC_ID = ?", {jobRow}),
            "AWaiting for Delivery");
  EXPECT_NE(fileText(server.logFileName()).find("Completed Job: written to \"completedjobs\"  table: 1001"),
            std::string::npos);

  // The purge of a later tick removes the sent job row of the delivered job.
  purgeSentMessages(server);
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE REC_ID = ?", {jobRow}), 0);
}

// A billed job is closed to its driver's device: the replies are refused, logged and set
// aside with the reason, and the job, its proof of delivery, events, audit and queue rows
// stay as billed.
TEST_F(MsglaneRoad, RepliesOnABilledJobAreSetAsideAndChangeNothing) {
  putDeviceDriver(7);
  putBilledJob(1011, 7);
  const std::string before = progressOf(1011);
  DeviceServer server(Variant::Msglane);
  server.open();
  const std::string today = Date::today().toSql();
  gateway.reply("MsgType=A\nJobID=1011\nUID=7");
  gateway.reply("MsgType=P\nJobID=1011\nUID=7\nAtPos=1\nDate=" + today + "\nTime=12:00:00");
  gateway.reply("MsgType=D\nJobID=1011\nUID=7\nAtPos=2\nDate=" + today +
                "\nTime=12:30:00\nPOD=late pod\nRecvInfo=damaged");
  cycle(server);
  EXPECT_EQ(gateway.waiting(), 3) << "what the device sent is kept";
  EXPECT_EQ(setAside(refusedFor(jobrules::kBilledText)), 3);
  EXPECT_EQ(progressOf(1011), before);
  const std::string log = fileText(server.logFileName());
  for (const char* type : {"A", "P", "D"})
    EXPECT_NE(log.find("Reply " + std::string(type) + " refused: " + std::string(jobrules::kBilledText)),
              std::string::npos)
        << type << " in " << log;
}

}  // namespace
