// Who holds a job when its drivers' device messages run out: a job whose driver's message
// is reported unreachable past the limit (QuilloCon) or never confirmed (tarnCon's retry
// pass) stays despatched only while another driver on it really holds it (his device has
// or will get the job). A driver handed over from (his withdrawal sent) or only sent a
// message stays on the job for his share but holds nothing, so the job goes back to the
// despatchers' board: no despatch or acceptance, pre-allocated to the driver whose message
// ran out, class "Unreachable", and allocated again it goes to its driver's device.
// A device's confirmation of its withdrawal takes that row and the rows it withdrew (its
// driver's rows of the job queued before it), never another driver's or a newer one.
#include <algorithm>
#include <functional>
#include <optional>

#include "devices/fleet/fleet_server.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/despatch/boards/board_selection.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "platform/service/stop_signal.h"
#include "tests/service/device_fixture.h"
#include "tests/service/fake_fleet_peer.h"
#include "tests/service/fleet_settings.h"

using namespace vok;
using namespace vok::test;
using namespace vok::devices;

static auto* const jobHoldersTestEnv = ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices"));

namespace job_holders {

constexpr std::int16_t kA = 7;          // the job's first driver
constexpr std::int16_t kB = 9;          // the driver the desk adds
constexpr std::int16_t kNoDevice = 11;  // a driver who works without a device

// What the desk does to A's job before a driver's message runs out, and whose it is.
enum class Desk { HandsOverBeforePickup, HandsOverAfterPickup, MessageOnly, AllocatesB, AllocatesNoDevice };

struct Case {
  const char* name;
  Desk desk;
  std::int16_t runsOut;        // whose job message runs out
  const char* after;           // class|mark|despatch|shares, as holdingState reads it
  bool aRunsOutFirst = false;  // A's own message reaches its limit first (closed as outdated)
  bool aConfirms = false;      // A's device confirms his withdrawal (his rows gone)
};

// The table every road runs.
const Case kCases[] = {
    {"before pick-up: the new driver's message runs out", Desk::HandsOverBeforePickup, kB,
     "Unreachable|9|-|7=90.00"},
    {"before pick-up: the old driver's message first, closed as outdated, then the new one's",
     Desk::HandsOverBeforePickup, kB, "Unreachable|9|-|7=90.00", true},
    {"before pick-up: the old driver's device confirms its withdrawal, then the new one's message runs out",
     Desk::HandsOverBeforePickup, kB, "Unreachable|9|-|7=90.00", false, true},
    {"after pick-up option, not picked up: the new driver's message runs out", Desk::HandsOverAfterPickup, kB,
     "Unreachable|9|-|7=90.00"},
    {"message only: the driver who holds it runs out", Desk::MessageOnly, kA, "Unreachable|7|-|9=90.00"},
    {"two drivers hold it: the other keeps it", Desk::AllocatesB, kA, "|0|despatched|9=90.00"},
    {"the other works without a device: he keeps it", Desk::AllocatesNoDevice, kA, "|0|despatched|11=90.00"},
};

class JobHolders : public DeviceServerTest {
 protected:
  void SetUp() override {
    DeviceServerTest::SetUp();
    service::StopSignal::reset();
    for (const std::int16_t d : {kA, kB, kNoDevice}) putDeviceDriver(d);
    runOk("UPDATE drivfile SET MDT_FLAG = 'N' WHERE DRIVER_CODE = ?", {static_cast<int>(kNoDevice)});
    runOk(
        "INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00'), (9, "
        "CURDATE(), '06:00:00'), (11, CURDATE(), '06:00:00')");
  }

  // A road of the device servers: its send step, a job row sent again or reported
  // unreachable one step short of giving its job up, and the step that gives it up.
  struct Road {
    std::function<void()> send;
    std::function<void(long long row)> shortOfLimit;
    std::function<void(long long row)> giveUp;
    std::function<void(long long row)> confirm;  // the device confirms the row
  };

  long long jobRowOf(std::uint32_t no, std::int16_t driver) {
    return number(
        "SELECT IFNULL(MAX(REC_ID), 0) FROM mdtxout WHERE JOB_NO = ? AND DRIVER = ? AND MSG_TYPE = 'JOB'",
        {static_cast<long long>(no), static_cast<int>(driver)});
  }
  // Class, mark, despatch and the drivers' shares.
  std::string holdingState(std::uint32_t no) {
    return text(
        "SELECT CONCAT_WS('|', JOB_CLASS, PRE_ALLOCATED_DRIVER, IF(TIME_DESPATCHED IS NULL AND TIME_ACCEPTED "
        "IS "
        "NULL, '-', 'despatched'), IFNULL((SELECT GROUP_CONCAT(CONCAT(DRIVER_CODE, '=', JOB_REVENUE) ORDER "
        "BY DRIVER_CODE) FROM inv_driv d WHERE d.JOB_NO = i.JOB_NO), 'no line')) FROM inv i WHERE JOB_NO = ?",
        {static_cast<long long>(no)});
  }
  bool onTheBoard(std::uint32_t no) {
    table::Rows<dict::INV_Record> rows;
    rows.where(despatch::initialUnallocatedCondition({}, false, Date::today()));
    bool found = false;
    for (dict::INV_Record job; rows.next(job);) found = found || job.JOB_NO == no;
    EXPECT_FALSE(rows.failed());
    return found;
  }

  void deskMove(Desk desk, std::uint32_t no) {
    switch (desk) {
      case Desk::HandsOverBeforePickup:
      case Desk::HandsOverAfterPickup:
      case Desk::MessageOnly: {
        const char* option = desk == Desk::HandsOverBeforePickup  ? "Before Pickup"
                             : desk == Desk::HandsOverAfterPickup ? "After Pickup"
                                                                  : "Message Only";
        loadJob(no);
        ASSERT_TRUE(despatch::handJobToDriver({no, kA, kB, option, "Call the office"}));
        break;
      }
      case Desk::AllocatesB:
        ASSERT_TRUE(despatch::allocateJobToDriver(no, kB, Date::today(), Time::fromHms(8, 30, 0)));
        break;
      case Desk::AllocatesNoDevice:
        ASSERT_TRUE(despatch::allocateJobToDriver(no, kNoDevice, Date::today(), Time::fromHms(8, 30, 0)));
        break;
    }
  }

  // Each case on job `first` + its place, charge 90.00, allocated to A at the desk and sent
  // to his device; the desk's move; the send step (a hand-over's withdrawal goes to A); the
  // case's driver's message runs out. The job ends as the case says; given back, no job
  // message of it is left for any device and it is on the despatchers' board.
  void expectHolders(std::uint32_t first, const Road& road) {
    std::uint32_t no = first;
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      putTodaysJob(++no);
      runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {static_cast<long long>(no)});
      ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
      road.send();
      const long long aRow = jobRowOf(no, kA);
      ASSERT_NE(aRow, 0);
      if (c.aRunsOutFirst) road.shortOfLimit(aRow);
      ASSERT_NO_FATAL_FAILURE(deskMove(c.desk, no));
      if (c.aRunsOutFirst) road.giveUp(aRow);
      road.send();
      if (c.aConfirms) {
        road.confirm(
            number("SELECT MAX(REC_ID) FROM mdtxout WHERE JOB_NO = ? AND DRIVER = ? AND MSG_TYPE = "
                   "'UNALLOCATE'",
                   {static_cast<long long>(no), static_cast<int>(kA)}));
        ASSERT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO = ? AND DRIVER = ?",
                         {static_cast<long long>(no), static_cast<int>(kA)}),
                  0);
      }
      const long long row = jobRowOf(no, c.runsOut);
      ASSERT_NE(row, 0);
      road.shortOfLimit(row);
      road.giveUp(row);
      EXPECT_EQ(holdingState(no), c.after);
      EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE REC_ID = ?", {row}), 0) << "the dead row goes";
      const bool givenBack = std::string(c.after).rfind("Unreachable", 0) == 0;
      EXPECT_EQ(onTheBoard(no), givenBack);
      if (givenBack) {
        EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO = ? AND MSG_TYPE = 'JOB'",
                         {static_cast<long long>(no)}),
                  0)
            << "no device is left to get the job";
        // Allocated again to the driver marked for it: his device gets the job, and the
        // driver who stayed on it shares the revenue again.
        ASSERT_TRUE(despatch::allocateJobToDriver(no, c.runsOut, Date::today(), Time::fromHms(10, 0, 0)));
        EXPECT_EQ(holdingState(no).substr(holdingState(no).find('|')), "|0|despatched|7=45.00,9=45.00");
        road.send();
        EXPECT_EQ(text("SELECT MSG_SENT_FLAG FROM mdtxout WHERE REC_ID = ?", {jobRowOf(no, c.runsOut)}), "Y");
      }
    }
  }
};

// The desk takes a driver off a job: the job stays despatched only while a driver left on
// it holds it; taken off its last holder, it goes back to the despatchers' board as from
// its last driver, the drivers left keeping their lines and the whole revenue.
TEST_F(JobHolders, TheDesksTakeOffOfTheLastHolderPutsTheJobBackOnTheBoard) {
  DeviceServer server(Variant::Quillo);
  server.open();
  auto send = [&] {
    sendPendingMessages(server);
    (void)gateway.take();
  };
  struct TakeOff {
    const char* name;
    Desk desk;
    std::int16_t takenOff;
    const char* after;  // class|mark|despatch|shares
  } cases[] = {
      {"handed over before pick-up, the new driver taken off", Desk::HandsOverBeforePickup, kB,
       "|0|-|7=90.00"},
      {"message only, the driver who holds it taken off", Desk::MessageOnly, kA, "|0|-|9=90.00"},
      {"two drivers hold it, one taken off", Desk::AllocatesB, kB, "|0|despatched|7=90.00"},
      {"the other works without a device", Desk::AllocatesNoDevice, kA, "|0|despatched|11=90.00"},
  };
  std::uint32_t no = 3300;
  for (const TakeOff& c : cases) {
    SCOPED_TRACE(c.name);
    putTodaysJob(++no);
    runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {static_cast<long long>(no)});
    ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
    send();
    ASSERT_NO_FATAL_FAILURE(deskMove(c.desk, no));
    send();
    ASSERT_EQ(despatch::takeDriverOffJob(no, c.takenOff), despatch::DeskWrite::Done);
    EXPECT_EQ(holdingState(no), c.after);
    const bool backOnTheBoard = std::string(c.after).find("|-|") != std::string::npos;
    EXPECT_EQ(onTheBoard(no), backOnTheBoard);
    if (backOnTheBoard) {
      // Allocated again, the job is his and goes to his device.
      ASSERT_TRUE(despatch::allocateJobToDriver(no, c.takenOff, Date::today(), Time::fromHms(10, 0, 0)));
      send();
      EXPECT_EQ(text("SELECT MSG_SENT_FLAG FROM mdtxout WHERE REC_ID = ?", {jobRowOf(no, c.takenOff)}), "Y");
      EXPECT_FALSE(onTheBoard(no));
    }
  }
}

// msglane and QuilloCon: a device confirms its withdrawal (INPDA) after the desk moved on;
// the rows left for the job are those of the case, and the driver who holds the job gets
// it on his device.
TEST_F(JobHolders, AConfirmedWithdrawalTakesOnlyTheRowsItWithdrew) {
  enum class Move { AllocatedAgain, AllocatedAgainAndSent, HandedOverToADriverNotLoggedOn, TakenOffTwice };
  struct Confirmation {
    const char* name;
    Move move;
    int withdrawal;     // which of A's withdrawals his device confirms: 1 the first
    const char* left;   // the job's rows after the confirmation (driver:type:sent flag)
    std::int16_t gets;  // whose device then gets the job (0: nobody's)
  } cases[] = {
      {"taken off and allocated again", Move::AllocatedAgain, 1, "7:JOB:N", kA},
      {"taken off, allocated again and sent", Move::AllocatedAgainAndSent, 1, "7:JOB:Y", 0},
      {"handed over to a driver not yet logged on", Move::HandedOverToADriverNotLoggedOn, 1, "9:JOB:N", kB},
      {"taken off twice, the second confirmed", Move::TakenOffTwice, 2, "", 0},
      {"taken off twice, the first confirmed", Move::TakenOffTwice, 1, "7:UNALLOCATE:Y", 0},
  };
  struct Server {
    const char* name;
    Variant variant;
    const char* confirm;
    const char* logOn;
  } servers[] = {
      {"msglane", Variant::Msglane, "MsgType=MSGSTATUS\nStatus=INPDA", "MsgType=LOGON\nUID=9"},
      {"QuilloCon", Variant::Quillo, "MsgType=MSGSTATUS|Status=INPDA", "MsgType=LOGON|UID=9"},
  };
  std::uint32_t no = 3200;
  for (const Server& s : servers) {
    DeviceServer server(s.variant);
    server.open();
    auto send = [&] {
      sendPendingMessages(server);
      return gateway.take();
    };
    auto withdrawals = [&](std::uint32_t job) {
      std::vector<long long> ids;
      db::Statement st;
      EXPECT_TRUE(
          st.run("SELECT REC_ID FROM mdtxout WHERE JOB_NO = ? AND MSG_TYPE = 'UNALLOCATE' ORDER BY REC_ID",
                 {static_cast<long long>(job)}));
      while (st.fetch()) ids.push_back(st.integer(1).value_or(0));
      return ids;
    };
    for (const Confirmation& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.name);
      putTodaysJob(++no);
      runOk("UPDATE drivlog SET MDT_LOG_ON = '06:00:00' WHERE DRIVER_CODE = 9");
      ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
      (void)send();
      if (c.move == Move::HandedOverToADriverNotLoggedOn) {
        runOk("UPDATE drivlog SET MDT_LOG_ON = NULL WHERE DRIVER_CODE = 9");
        loadJob(no);
        ASSERT_TRUE(despatch::handJobToDriver({no, kA, kB, "Before Pickup", ""}));
      } else {
        ASSERT_EQ(despatch::takeDriverOffJob(no, kA), despatch::DeskWrite::Done);
      }
      (void)send();  // A's withdrawal goes to his device
      if (c.move != Move::HandedOverToADriverNotLoggedOn) {
        ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(9, 0, 0)));
        if (c.move != Move::AllocatedAgain) (void)send();
      }
      if (c.move == Move::TakenOffTwice) {
        ASSERT_EQ(despatch::takeDriverOffJob(no, kA), despatch::DeskWrite::Done);
        (void)send();
      }
      const std::vector<long long> sentOff = withdrawals(no);
      ASSERT_GE(sentOff.size(), static_cast<std::size_t>(c.withdrawal));
      gateway.reply(s.confirm, sentOff[c.withdrawal - 1]);
      readDeviceMessages(server);
      EXPECT_EQ(text("SELECT IFNULL(GROUP_CONCAT(CONCAT_WS(':', DRIVER, MSG_TYPE, MSG_SENT_FLAG) ORDER BY "
                     "REC_ID), '') FROM mdtxout WHERE JOB_NO = ?",
                     {static_cast<long long>(no)}),
                c.left);
      if (c.move == Move::HandedOverToADriverNotLoggedOn) {
        gateway.reply(s.logOn);
        readDeviceMessages(server);
      }
      const long long jobRow = c.gets == 0 ? 0 : jobRowOf(no, c.gets);
      int gotIt = 0;
      for (const GatewayRow& r : send()) gotIt += r.refId == jobRow && r.driver == c.gets;
      EXPECT_EQ(gotIt, c.gets == 0 ? 0 : 1) << "his device gets the job";
    }
  }
}

// QuilloCon: the gateway reports each job message unreachable; with the limit 0 the first
// report counts and the second gives the job up.
TEST_F(JobHolders, AJobGivenBackByUnreachableReportsKeepsNoDriverWhoDoesNotHoldIt) {
  DeviceServer server(Variant::Quillo);
  server.open();
  server.retryLimit = 0;
  auto unreachable = [&](long long row) {
    gateway.reply("MsgType=MSGSTATUS|Status=UNREACHABLE", row);
    readDeviceMessages(server);
  };
  Road road;
  road.send = [&] {
    sendPendingMessages(server);
    (void)gateway.take();
  };
  road.shortOfLimit = unreachable;
  road.giveUp = unreachable;
  road.confirm = [&](long long row) {
    gateway.reply("MsgType=MSGSTATUS|Status=INPDA", row);
    readDeviceMessages(server);
  };
  expectHolders(3000, road);
}

// tarnCon: job messages are never confirmed; with one retry the pass after the delay sends
// a row again and the next one gives its job up.
TEST_F(JobHolders, AJobGivenBackByTheRetryPassKeepsNoDriverWhoDoesNotHoldIt) {
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  server.delayBetweenJobs = 0;
  server.retryLimit = 1;
  FleetLink link(server, writeFleetSettings(dir.path, fleet.port()));
  auto cycle = [&] {
    service::CycleSteps steps;
    link.cycle(steps);
  };
  cycle();
  ASSERT_TRUE(fleet.accept());
  // The row's last sending before the delay between retries, then a cycle.
  auto retried = [&](long long row) {
    runOk("UPDATE mdtxout SET MSG_SENT_DATE = CURDATE() - INTERVAL 1 DAY WHERE REC_ID = ?", {row});
    cycle();
    (void)fleet.lines(50);
  };
  Road road;
  road.send = [&] {
    cycle();
    (void)fleet.lines(50);
  };
  road.shortOfLimit = retried;
  road.giveUp = retried;
  road.confirm = [&](long long row) {
    fleet.send("UNIT7,2T,06,,," + std::to_string(row) + "\\l\r\n");
    ASSERT_TRUE(link.waitForData(5000));
    cycle();
  };
  expectHolders(3100, road);
}

}  // namespace job_holders
