// The send side's rules on the real server: withdrawals compared by creation date and
// time together, a message too long for the gateway refused rather than cut, the
// unreachable reports that take a driver off a job, and the leg numbering of the fleet
// system's positional job.
#include "devices/messages/outgoing_messages.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "tests/service/device_fixture.h"

using namespace vok;
using namespace vok::test;
using namespace vok::devices;

static auto* const sendCycleTestEnv = ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices"));

namespace {

class SendCycle : public DeviceServerTest {
 protected:
  void SetUp() override {
    DeviceServerTest::SetUp();
    putDeviceDriver(7);
    runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, ?, '06:00:00')",
          {Date::today().toSql()});
  }
  long long queue(const char* type, long long job, Date created, const char* time, const char* flag = "N",
                  const char* status = "", int retries = 0) {
    runOk(
        "INSERT INTO mdtxout (MSG_SENT_FLAG, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, DRIVER, JOB_NO, "
        "JOB_DATE, MSG_STATUS, MSG_STATUS_DESCR, RETRY_COUNT, SENT_BY, MSG_DATA) VALUES (?, ?, ?, ?, 7, ?, "
        "?, ?, '', "
        "?, 'TESTER', 'text')",
        {std::string(flag), std::string(type), created.toSql(), std::string(time), job, Date::today().toSql(),
         std::string(status), retries});
    return number("SELECT MAX(REC_ID) FROM mdtxout");
  }
};

TEST_F(SendCycle, AWithdrawalMeetingAJobNeverSentRemovesBoth) {
  putTodaysJob(1001);
  queue("JOB", 1001, Date::today(), "08:00:00");
  queue("UNALLOCATE", 1001, Date::today(), "08:05:00");
  DeviceServer server(Variant::Msglane);
  server.open();
  sendPendingMessages(server);
  EXPECT_TRUE(gateway.take().empty()) << "the device never hears of the job";
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout"), 0);
}

TEST_F(SendCycle, AJobQueuedAfterTheWithdrawalIsNotTakenForAnEarlierOne) {
  // Withdrawn yesterday at 09:00, allocated again today at 08:00: by the time of day
  // alone the new job row would look older than the withdrawal. By row id it is newer: it
  // outdates the withdrawal, which is never sent, and the job goes.
  putTodaysJob(1001);
  const long long withdrawal = queue("UNALLOCATE", 1001, Date::today() - 1, "09:00:00");
  const long long job = queue("JOB", 1001, Date::today(), "08:00:00");
  DeviceServer server(Variant::Msglane);
  server.open();
  sendPendingMessages(server);
  const auto sent = gateway.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].refId, job);
  EXPECT_EQ(sent[0].msg.rfind("MsgType=J\nJobID=1001", 0), 0u);
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE REC_ID = ?", {withdrawal}), 0);
}

TEST_F(SendCycle, AMessageTooLongForTheGatewayIsRefusedNotCut) {
  putTodaysJob(1001);
  for (std::uint8_t pos = 3; pos < 40; ++pos)
    putLeg(1001, pos, [](auto& l) {
      l.TO_DET1 = "A long company name here";
      l.TO_DET2 = "A long street address line";
      l.TO_LOC = "SOMEWHERE FAR AWAY";
      l.DRIVER_INSTR = std::string(200, 'i');
    });
  const long long row = queue("JOB", 1001, Date::today(), "08:00:00");
  DeviceServer server(Variant::Msglane);
  server.open();
  sendPendingMessages(server);
  sendPendingMessages(server);
  EXPECT_TRUE(gateway.take().empty());
  EXPECT_EQ(
      text("SELECT CONCAT(MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR) FROM mdtxout WHERE REC_ID = ?", {row}),
      "N!Message too long");
  const std::string log = fileText(server.logFileName());
  EXPECT_EQ(log.find("longer than the gateway takes"), log.rfind("longer than the gateway takes"))
      << "told once, not on every tick";
}

// Reports count on a job row up to the limit; the one past it takes the unreachable
// driver off the job. A second driver's line keeps the job his, with its despatch and now
// the whole revenue; a non-job row goes back to the queue.
TEST_F(SendCycle, UnreachableReportsCountThenTakeTheDriverOff) {
  putTodaysJob(1001);
  runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = 1001");
  putDeviceDriver(8);
  runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (8, ?, '06:00:00')",
        {Date::today().toSql()});
  DeviceServer server(Variant::Quillo);
  server.open();
  // Allocated to driver 7, then to a second driver beside him, at the desk; both job
  // messages sent and never confirmed.
  ASSERT_TRUE(despatch::allocateJobToDriver(1001, 7, Date::today(), Time::fromHms(8, 0, 0)));
  ASSERT_TRUE(despatch::allocateJobToDriver(1001, 8, Date::today(), Time::fromHms(8, 0, 0)));
  const long long message = queue("MESSAGE", 0, Date::today(), "08:01:00");
  sendPendingMessages(server);
  ASSERT_EQ(gateway.take().size(), 3u);
  const long long job =
      number("SELECT REC_ID FROM mdtxout WHERE JOB_NO = 1001 AND DRIVER = 7 AND MSG_TYPE = 'JOB'");
  ASSERT_NE(job, 0);
  for (int i = 1; i <= 4; ++i) {
    gateway.reply("MsgType=MSGSTATUS|Status=UNREACHABLE", job);
    readDeviceMessages(server);
    EXPECT_EQ(number("SELECT RETRY_COUNT FROM mdtxout WHERE REC_ID = ?", {job}), i);
  }
  gateway.reply("MsgType=MSGSTATUS|Status=UNREACHABLE", job);
  gateway.reply("MsgType=MSGSTATUS|Status=UNREACHABLE", message);
  readDeviceMessages(server);
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE REC_ID = ?", {job}), 0);
  EXPECT_EQ(
      text("SELECT CONCAT_WS('|', JOB_CLASS, PRE_ALLOCATED_DRIVER, IFNULL(TIME_DESPATCHED, '-')) FROM inv "
           "WHERE JOB_NO = 1001"),
      "|0|08:00:00.00");
  EXPECT_EQ(text("SELECT GROUP_CONCAT(DRIVER_CODE ORDER BY DRIVER_CODE) FROM inv_driv WHERE JOB_NO = 1001"),
            "8");
  EXPECT_EQ(text("SELECT JOB_REVENUE FROM inv_driv WHERE JOB_NO = 1001"), "90.00");
  EXPECT_EQ(text("SELECT CONCAT(MSG_SENT_FLAG, '|', MSG_STATUS_DESCR, '|', RETRY_COUNT) FROM mdtxout WHERE "
                 "REC_ID = ?",
                 {message}),
            "N|Reset Msg to NEW|0");
}

TEST_F(SendCycle, TheFleetSystemsFormsNumberLegsAsTheRepliesDo) {
  putTodaysJob(1001);
  putLeg(1001, 3, [](auto& l) { l.TO_LOC = "RYDE"; });
  QueueRow row;
  row.recId = 55;
  row.type = "JOB";
  row.driver = 7;
  row.jobNo = 1001;
  row.mdtId = "UNIT7";
  DriverInfo other;
  other.found = true;
  other.mdtType = "ABC";
  const BuiltMessage positional = buildMessage(Variant::Tarn, row, other);
  EXPECT_EQ(positional.text.rfind("23,UNIT7,2,J+1001+" + Date::today().toSql() + "+09:30+", 0), 0u)
      << positional.text;
  EXPECT_NE(positional.text.find("+Unit 4; 10 Main St+"), std::string::npos);
  EXPECT_NE(positional.text.find("+03+"), std::string::npos) << "leg 3 is stop 03 in every form";
  EXPECT_EQ(positional.text.find("+05+"), std::string::npos);

  DriverInfo gpp = other;
  gpp.mdtType = "GPP";
  row.type = "UNALLOCATE";
  EXPECT_EQ(buildMessage(Variant::Tarn, row, gpp).text,
            "20,UNIT7,2,T+55+2+MsgType=C|UID=7|JobID=1001|JobNo=1001");
  EXPECT_EQ(buildMessage(Variant::Tarn, row, other).text, "20,UNIT7,2,S+D+1001");
  row.type = "JOB";
  const std::string line = buildMessage(Variant::Msglane, row, other).text;
  EXPECT_NE(line.find("\nFojID03=03\n"), std::string::npos);
  EXPECT_NE(buildMessage(Variant::Quillo, row, other).text.find("|AtPos=003|"), std::string::npos);
}

}  // namespace
