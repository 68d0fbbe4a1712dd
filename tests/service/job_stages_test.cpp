// The devices' replies and the fleet's job status against a job at every stage: a device
// reports pick-ups and deliveries only for a job sent to its driver, never on a billed or
// accounts job nor a quote, never from another driver nor on an agent's job; what is
// refused leaves the job, its proof of delivery, its events and its audit as they were.
#include <fstream>

#include "devices/fleet/fleet_server.h"
#include "jobs/rules/job_roads.h"
#include "platform/service/stop_signal.h"
#include "tests/jobs_rules/stage_rows.h"
#include "tests/service/device_fixture.h"
#include "tests/service/fake_fleet_peer.h"

using namespace vok;
using namespace vok::test;
using namespace vok::devices;
using jobrules::Reason;

static auto* const jobStagesTestEnv = ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices"));

namespace {

struct Expect {
  Stage stage;
  bool applied;
  Reason why;  // when refused
};

// What a device and the fleet may do at each stage.
constexpr Expect kDeviceTable[] = {
    {Stage::Booked, false, Reason::NotSent},        {Stage::Despatched, true, Reason::Allowed},
    {Stage::PickedUp, true, Reason::Allowed},       {Stage::Delivered, true, Reason::Allowed},
    {Stage::InAccounts, false, Reason::InAccounts}, {Stage::Billed, false, Reason::Billed},
    {Stage::Quote, false, Reason::Quote},
};

class JobStages : public DeviceServerTest {
 protected:
  void SetUp() override {
    DeviceServerTest::SetUp();
    service::StopSignal::reset();
    putDeviceDriver(7);
    putDeviceDriver(8);
  }
  // A job at `stage`; sent to driver 7 once despatch has it.
  void putStage(std::uint32_t no, Stage stage) {
    putTodaysJob(no);
    loadJob(no);
    reachStage(INV, stage);
    ASSERT_EQ(ACCESS_INV.tryUpdate(), 0) << ACCESS_INV.errorText();
    if (stage != Stage::Booked && stage != Stage::Quote) putDriverLine(no, 7);
  }
  std::string jobState(std::uint32_t no) {
    return text(
        "SELECT CONCAT_WS('|', IFNULL(TIME_PICKED_UP, '-'), IFNULL(TIME_DELIVERED, '-'), POD_NAME, "
        "(SELECT COUNT(*) FROM inv_triggers t WHERE t.JOB_NO = i.JOB_NO), (SELECT COUNT(*) FROM inv_audit a "
        "WHERE a.JOB_NO = i.JOB_NO)) FROM inv i WHERE JOB_NO = ?",
        {static_cast<long long>(no)});
  }
  std::string logText(const DeviceServer& s) { return fileText(s.logFileName()); }
};

TEST_F(JobStages, DevicePickUpAndDeliveryAtEveryStage) {
  DeviceServer server(Variant::Msglane);
  server.open();
  const std::string today = Date::today().toSql();
  std::uint32_t no = 1100;
  for (const Expect& e : kDeviceTable) {
    SCOPED_TRACE(std::string(jobrules::stageName(e.stage)));
    putStage(++no, e.stage);
    const std::string before = jobState(no);
    const std::string job = std::to_string(no);
    gateway.reply("MsgType=P\nJobID=" + job + "\nUID=7\nAtPos=1\nDate=" + today + "\nTime=10:15:00");
    gateway.reply("MsgType=D\nJobID=" + job + "\nUID=7\nAtPos=2\nDate=" + today +
                  "\nTime=11:30:00\nPOD=new pod\nRecvInfo=ok");
    readDeviceMessages(server);
    EXPECT_EQ(gateway.waiting(), 0);
    if (!e.applied) {
      EXPECT_EQ(jobState(no), before) << "a refused reply changes nothing";
      EXPECT_NE(logText(server).find("refused: " + std::string(jobrules::messageOf(e.why))),
                std::string::npos)
          << logText(server);
      continue;
    }
    // Delivered already: the stop's proof is the newer one, the delivered stamp the first.
    const std::string delivered = e.stage == Stage::Delivered ? "10:00:00.00" : "11:30:00.00";
    const int events = e.stage == Stage::Delivered ? 0 : 1;
    EXPECT_EQ(jobState(no), "10:15:00.00|" + delivered + "|NEW POD|" + std::to_string(events) + "|" +
                                (e.stage == Stage::Delivered ? "1" : "3"))
        << "the delivery is audited as the driver's";
  }
  EXPECT_EQ(text("SELECT GROUP_CONCAT(DISTINCT CHANGED_BY) FROM inv_audit"), "DRIVER 7");
}

// A reply names its driver: another driver's device, a job no device was sent and an
// agent's job are refused, and nothing of the job changes.
TEST_F(JobStages, DeviceRepliesComeOnlyFromTheJobsDriver) {
  DeviceServer server(Variant::Msglane);
  server.open();
  const std::string today = Date::today().toSql();
  putStage(1201, Stage::Despatched);
  putStage(1202, Stage::Despatched);
  runOk("UPDATE inv SET AGENT_CODE = 'COASTAL' WHERE JOB_NO = 1202");
  struct Case {
    const char* what;
    std::string message;
    Reason why;
  } cases[] = {
      {"another driver", "MsgType=D\nJobID=1201\nUID=8\nAtPos=2\nDate=" + today + "\nTime=11:00:00\nPOD=x",
       Reason::NotThisDriver},
      {"no driver named", "MsgType=P\nJobID=1201\nAtPos=1\nDate=" + today + "\nTime=11:00:00",
       Reason::Allowed},
      {"another driver's acceptance", "MsgType=A\nJobID=1201\nUID=8", Reason::NotThisDriver},
      {"an agent's job", "MsgType=P\nJobID=1202\nUID=7\nAtPos=1\nDate=" + today + "\nTime=11:00:00",
       Reason::Allowed},
      {"a job that is not there", "MsgType=D\nJobID=1299\nUID=7\nAtPos=2\nDate=" + today + "\nTime=11:00:00",
       Reason::Cancelled},
  };
  const std::string before =
      jobState(1201) + "/" + jobState(1202) + text("SELECT IFNULL(MAX(TIME_ACCEPTED), '-') FROM inv");
  for (const Case& c : cases) {
    gateway.reply(c.message);
    readDeviceMessages(server);
    EXPECT_EQ(gateway.waiting(), 0) << c.what;
    EXPECT_EQ(jobState(1201) + "/" + jobState(1202) + text("SELECT IFNULL(MAX(TIME_ACCEPTED), '-') FROM inv"),
              before)
        << c.what;
    const std::string why = c.why == Reason::Allowed ? std::string("the driver id is not a driver number")
                                                     : std::string(jobrules::messageOf(c.why));
    EXPECT_NE(logText(server).find("refused: " + why), std::string::npos) << c.what;
  }
  // Its own driver's reply goes through.
  gateway.reply("MsgType=A\nJobID=1201\nUID=7");
  readDeviceMessages(server);
  EXPECT_NE(text("SELECT IFNULL(TIME_ACCEPTED, '-') FROM inv WHERE JOB_NO = 1201"), "-");
}

// A job its driver holds by a driver line alone (no despatch stamp, as the desktop's
// driver-line form leaves it) has been sent to that driver: its device's pick-up and
// delivery go through, another driver's are still refused.
TEST_F(JobStages, ADriverLineAloneSendsTheJobToItsDriver) {
  DeviceServer server(Variant::Msglane);
  server.open();
  const std::string today = Date::today().toSql();
  putStage(1301, Stage::Booked);
  putDriverLine(1301, 7);
  gateway.reply("MsgType=D\nJobID=1301\nUID=8\nAtPos=2\nDate=" + today + "\nTime=11:00:00\nPOD=x");
  readDeviceMessages(server);
  EXPECT_EQ(jobState(1301), "-|-||0|0");
  EXPECT_NE(logText(server).find("refused: " + std::string(jobrules::messageOf(Reason::NotThisDriver))),
            std::string::npos);
  gateway.reply("MsgType=P\nJobID=1301\nUID=7\nAtPos=1\nDate=" + today + "\nTime=10:15:00");
  gateway.reply("MsgType=D\nJobID=1301\nUID=7\nAtPos=2\nDate=" + today +
                "\nTime=11:30:00\nPOD=new pod\nRecvInfo=ok");
  readDeviceMessages(server);
  EXPECT_EQ(gateway.waiting(), 0);
  EXPECT_EQ(jobState(1301), "10:15:00.00|11:30:00.00|NEW POD|1|3");
  EXPECT_EQ(logText(server).find(std::string(jobrules::messageOf(Reason::NotSent))), std::string::npos);
}

class FleetStages : public JobStages {
 protected:
  std::string writeSettings(int port) {
    const auto path = dir.path / "netdemo.ini";
    std::ofstream f(path);
    f << "[NetSimpleClient]\nServer=127.0.0.1\nPort=" << port
      << "\nAutoAddCRLF=1\nAsynchronousOpen=1\nLoginID=FLEETUSER\nLoginPassword=pw\n";
    f.close();
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return path.string();
  }
  void cycle(FleetLink& link) {
    service::CycleSteps steps;
    link.cycle(steps);
  }
};

TEST_F(FleetStages, FleetPickUpAndDeliveryAtEveryStage) {
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  FleetLink link(server, writeSettings(fleet.port()));
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  std::uint32_t no = 1300;
  std::string packets;
  for (const Expect& e : kDeviceTable) {
    putStage(++no, e.stage);
    packets += "UNIT7,2J,02,,," + std::to_string(no) + "\\l\r\nUNIT7,2J,04,,," + std::to_string(no) +
               ",2,FLEET POD\\l\r\n";
  }
  std::vector<std::string> before;
  for (std::uint32_t n = 1301; n <= no; ++n) before.push_back(jobState(n));
  fleet.send(packets);
  ASSERT_TRUE(link.waitForData(5000));
  cycle(link);
  no = 1300;
  for (const Expect& e : kDeviceTable) {
    ++no;
    SCOPED_TRACE(std::string(jobrules::stageName(e.stage)));
    const std::string now = jobState(no);
    if (!e.applied) {
      EXPECT_EQ(now, before[no - 1301]);
      EXPECT_NE(logText(server).find("Fleet job status refused: " + std::string(jobrules::messageOf(e.why))),
                std::string::npos);
      continue;
    }
    // The fleet keeps the first pick-up; a delivered job keeps its delivered stamp while
    // its stop takes the newer proof, as a device's reply does.
    const bool pickedBefore = e.stage != Stage::Despatched;
    if (pickedBefore)
      EXPECT_EQ(now.substr(0, 12), "09:00:00.00|");
    else
      EXPECT_NE(now.substr(0, 2), "-|");
    EXPECT_NE(now.find("|FLEET POD|0|"), std::string::npos) << now << ": delivered, no event";
    if (e.stage == Stage::Delivered) {
      EXPECT_EQ(now.substr(12, 12), "10:00:00.00|") << now;
    }
  }
}

// A fleet packet speaks for the driver whose unit sent it: a unit no current driver has
// (unknown, blank, or a driver who has left, even one with a line on the job) and another
// driver's unit change nothing of the job or its queue rows, and are logged.
TEST_F(FleetStages, FleetPacketsComeOnlyFromAUnitOfTheJobsDriver) {
  putStage(1401, Stage::Despatched);
  putDeviceDriver(9);
  runOk("UPDATE drivfile SET END_DATE = CURDATE() - INTERVAL 1 DAY WHERE DRIVER_CODE = 9");
  putDriverLine(1401, 9);
  runOk(
      "INSERT INTO mdtxout (MSG_SENT_FLAG, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, DRIVER, JOB_NO, "
      "MDT_ID, MSG_STATUS, MSG_STATUS_DESCR) VALUES ('Y', 'JOB', CURDATE(), '07:00:00', 7, 1401, 'UNIT7', "
      "'A', 'In PDA')");
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  FleetLink link(server, writeSettings(fleet.port()));
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  struct Case {
    const char* unit;
    const char* why;
  } cases[] = {
      {"UNIT99", "the unit is not a current driver's device"},
      {"", "the unit is not a current driver's device"},
      {"UNIT9", "the unit is not a current driver's device"},
      {"UNIT8", "The job is not allocated to this driver."},
  };
  const std::string before = progressOf(1401);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    std::string packets;
    for (const char* code : {"-1", "00", "01", "02"})
      packets += std::string(c.unit) + ",2J," + code + ",,,1401\\l\r\n";
    packets += std::string(c.unit) + ",2J,04,,,1401,2,NOT HIS POD\\l\r\n";
    const std::size_t logged = logText(server).size();
    fleet.send(packets);
    ASSERT_TRUE(link.waitForData(5000));
    cycle(link);
    EXPECT_EQ(progressOf(1401), before);
    const std::string log = logText(server).substr(logged);
    std::size_t refusals = 0;
    for (std::size_t at = 0;
         (at = log.find("Fleet job status refused: " + std::string(c.why), at)) != std::string::npos; ++at)
      ++refusals;
    EXPECT_EQ(refusals, 5u) << log;
  }
  // The job's own driver's unit is taken.
  fleet.send("UNIT7,2J,01,,,1401\\l\r\n");
  ASSERT_TRUE(link.waitForData(5000));
  cycle(link);
  EXPECT_NE(progressOf(1401).substr(0, 2), "-|");
  EXPECT_NE(progressOf(1401).find("AWaiting for Pickup"), std::string::npos) << progressOf(1401);
}

// A delivery reported again on a delivered job follows one rule on both roads: the stop
// (the job's own or a leg) takes the newer time and proof of delivery, the job's delivered
// stamp stays the first, and no second 'DELIVERY' event is raised.
TEST_F(FleetStages, ADeliveryOnADeliveredJobFollowsOneRuleOnBothRoads) {
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  FleetLink link(server, writeSettings(fleet.port()));
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  const std::string today = Date::today().toSql();
  struct Case {
    std::uint32_t job;
    bool fleetPacket;
    int stop;
  } cases[] = {{1501, false, 2}, {1502, true, 2}, {1503, false, 3}, {1504, true, 3}};
  for (const Case& c : cases) {
    putStage(c.job, Stage::Delivered);
    putLeg(c.job, 3, [&](auto& l) {
      l.TO_DATE = Date::today();
      l.TO_TIME = Time::fromHms(9, 30, 0);
      l.POD_NAME = "FIRST LEG POD";
    });
  }
  // The fleet's own status, or the driver's device reply that the fleet passes on.
  std::string packets;
  for (const Case& c : cases) {
    const std::string job = std::to_string(c.job), stop = std::to_string(c.stop);
    packets += c.fleetPacket ? "UNIT7,2J,04,,," + job + "," + stop + ",SECOND POD\\l\r\n"
                             : "UNIT7,2MsgType=D|JobID=" + job + "|UID=7|AtPos=" + stop + "|Date=" + today +
                                   "|Time=11:30:00|POD=SECOND POD\\l\r\n";
  }
  fleet.send(packets);
  ASSERT_TRUE(link.waitForData(5000));
  cycle(link);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.job));
    const long long no = c.job;
    EXPECT_EQ(text("SELECT CONCAT_WS('|', DATE_DELIVERED, TIME_DELIVERED) FROM inv WHERE JOB_NO = ?", {no}),
              today + "|10:00:00.00")
        << "the delivered stamp stays the first";
    EXPECT_EQ(number("SELECT COUNT(*) FROM inv_triggers WHERE JOB_NO = ?", {no}), 0);
    const std::string stop =
        c.stop == 2 ? text("SELECT CONCAT_WS('|', POD_NAME, TO_TIME) FROM inv WHERE JOB_NO = ?", {no})
                    : text(
                          "SELECT CONCAT_WS('|', POD_NAME, TO_TIME) FROM inv_foj WHERE JOB_NO = ? AND "
                          "POSITION = 3",
                          {no});
    EXPECT_EQ(stop.substr(0, 11), "SECOND POD|") << stop << ": the stop takes the newer proof";
    EXPECT_EQ(stop.find(c.stop == 2 ? "10:00:00" : "09:30:00"), std::string::npos)
        << stop << ": and the newer time";
  }
}

}  // namespace
