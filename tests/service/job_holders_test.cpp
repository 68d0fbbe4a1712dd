// Who holds a job (jobs/rules/job_holders.h): a driver whose line holds it. A driver
// handed over from or only sent a message stays on the job for his share but holds
// nothing. A job whose driver's message is reported unreachable past the limit (QuilloCon)
// or never confirmed (tarnCon's retry pass) stays despatched only while another driver
// holds it; otherwise it goes back to the despatchers' board: no despatch or acceptance,
// pre-allocated to the driver whose message ran out, class "Unreachable", a pick-up
// recorded kept, and allocated again it goes to its driver's device. A device's
// confirmation of its withdrawal takes that row and the rows it withdrew (its driver's rows
// of the job queued before it), never another driver's or a newer one. Each road acts on
// its own driver's rows, never sends a withdrawal after the driver's newer job message,
// and withdraws a job from a device that may have it once its driver holds it no longer.
#include "jobs/rules/job_holders.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "devices/fleet/fleet_server.h"
#include "jobs/booking/job_cancel.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/despatch/boards/board_selection.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "jobs/despatch/joblists/job_move.h"
#include "jobs/rules/device_has.h"
#include "platform/service/stop_signal.h"
#include "tests/service/device_fixture.h"
#include "tests/service/fake_fleet_peer.h"
#include "tests/service/fleet_settings.h"
#include "tests/service/holding_sequences.h"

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
  bool pickedUp = false;       // A picked the goods up before the desk's move (the desk's entry)
};

// The table every road runs.
// Given back while waiting for its pick-up, the job keeps no line of a driver who does not
// hold it; picked up, the driver handed over from stays on it (the goods are on his truck).
const Case kCases[] = {
    {"before pick-up: the new driver's message runs out", Desk::HandsOverBeforePickup, kB,
     "Unreachable|9|-|no line"},
    {"before pick-up: the old driver's message first, closed as outdated, then the new one's",
     Desk::HandsOverBeforePickup, kB, "Unreachable|9|-|no line", true},
    {"before pick-up: the old driver's device confirms its withdrawal, then the new one's message runs out",
     Desk::HandsOverBeforePickup, kB, "Unreachable|9|-|no line", false, true},
    {"after pick-up option, not picked up: the new driver's message runs out", Desk::HandsOverAfterPickup, kB,
     "Unreachable|9|-|no line"},
    {"picked up and handed over after pick-up: the new driver's message runs out, the pick-up stays",
     Desk::HandsOverAfterPickup, kB, "Unreachable|9|-|7=90.00", false, false, true},
    {"message only: the driver who holds it runs out", Desk::MessageOnly, kA, "Unreachable|7|-|no line"},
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
      if (c.pickedUp) {
        ASSERT_TRUE(despatch::writePickup(no, Date::today(), Time::fromHms(8, 45, 0)));
      }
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
      EXPECT_EQ(
          text("SELECT IFNULL(TIME_PICKED_UP, '-') FROM inv WHERE JOB_NO = ?", {static_cast<long long>(no)}),
          c.pickedUp ? "08:45:00.00" : "-")
          << "a pick-up recorded stays";
      if (givenBack) {
        EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO = ? AND MSG_TYPE = 'JOB'",
                         {static_cast<long long>(no)}),
                  0)
            << "no device is left to get the job";
        // Allocated again to the driver marked for it: his device gets the job, and a
        // driver who stayed on it shares the revenue again.
        ASSERT_TRUE(despatch::allocateJobToDriver(no, c.runsOut, Date::today(), Time::fromHms(10, 0, 0)));
        const bool linesLeft = std::string(c.after).find("no line") == std::string::npos;
        EXPECT_EQ(holdingState(no).substr(holdingState(no).find('|')),
                  linesLeft ? "|0|despatched|7=45.00,9=45.00"
                            : "|0|despatched|" + std::to_string(c.runsOut) + "=90.00");
        road.send();
        EXPECT_EQ(text("SELECT MSG_SENT_FLAG FROM mdtxout WHERE REC_ID = ?", {jobRowOf(no, c.runsOut)}), "Y");
      }
    }
  }
};

// The desk takes a driver off a job: the job stays despatched only while a driver left on
// it holds it; taken off its last holder, it goes back to the despatchers' board as from
// its last driver, and the drivers left who do not hold it (handed over from, or only sent
// a message) go with it: none keeps the share of a job nobody despatched.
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
       "|0|-|no line"},
      {"message only, the driver who holds it taken off", Desk::MessageOnly, kA, "|0|-|no line"},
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

// The last holder's going leaves the job as its stage says, whether the desk takes him off
// or his message runs out: A (7) handed the job to B (9) "After Pickup", then B goes.
// Waiting for its pick-up, it is back on the board and A's line goes with B's (unless A
// was paid for it); picked up, it is back on the board with its pick-up and A stays on it
// (the goods are on his truck); delivered or in accounts, every stamp and line stays.
TEST_F(JobHolders, TheLastHoldersGoingLeavesTheJobAsItsStageSays) {
  DeviceServer server(Variant::Quillo);
  server.open();
  server.retryLimit = 0;
  auto send = [&] {
    sendPendingMessages(server);
    (void)gateway.take();
  };
  auto unreachable = [&](long long row) {
    gateway.reply("MsgType=MSGSTATUS|Status=UNREACHABLE", row);
    readDeviceMessages(server);
  };
  enum class Reached { Waiting, PaidWaiting, BPaidWaiting, PickedUp, Delivered, InAccounts };
  enum class Goes { TakenOff, Unreachable };
  struct Case {
    const char* name;
    Reached reached;
    Goes goes;
    const char* after;  // class|mark|despatch|shares
    const char* times;  // pick-up|delivery|POD
    bool onBoard;
  } cases[] = {
      {"waiting, taken off", Reached::Waiting, Goes::TakenOff, "|0|-|no line", "-|-|", true},
      {"waiting, A paid, taken off", Reached::PaidWaiting, Goes::TakenOff, "|0|-|7=90.00", "-|-|", true},
      {"picked up, taken off", Reached::PickedUp, Goes::TakenOff, "|0|-|7=90.00", "08:45:00.00|-|", true},
      {"delivered, taken off", Reached::Delivered, Goes::TakenOff, "|0|despatched|7=90.00",
       "08:45:00.00|09:30:00.00|SMITH", false},
      {"in accounts, taken off", Reached::InAccounts, Goes::TakenOff, "|0|despatched|7=90.00",
       "08:45:00.00|09:30:00.00|SMITH", false},
      {"waiting, unreachable", Reached::Waiting, Goes::Unreachable, "Unreachable|9|-|no line", "-|-|", true},
      // B was paid for it before his message ran out: his line stays, holding nothing.
      {"waiting, B paid, unreachable", Reached::BPaidWaiting, Goes::Unreachable, "Unreachable|9|-|9=90.00",
       "-|-|", true},
      {"picked up, unreachable", Reached::PickedUp, Goes::Unreachable, "Unreachable|9|-|7=90.00",
       "08:45:00.00|-|", true},
      {"delivered, unreachable: kept", Reached::Delivered, Goes::Unreachable, "|0|despatched|7=45.00,9=45.00",
       "08:45:00.00|09:30:00.00|SMITH", false},
  };
  std::uint32_t no = 3400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putTodaysJob(++no);
    const long long job = no;
    runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {job});
    ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
    send();
    if (c.reached >= Reached::PickedUp) {
      ASSERT_TRUE(despatch::writePickup(no, Date::today(), Time::fromHms(8, 45, 0)));
    }
    ASSERT_NO_FATAL_FAILURE(deskMove(Desk::HandsOverAfterPickup, no));
    send();
    if (c.reached >= Reached::Delivered) {
      ASSERT_TRUE(despatch::writeDelivery(no, Date::today(), Time::fromHms(9, 30, 0), "SMITH"));
    }
    if (c.reached == Reached::InAccounts) {
      ASSERT_TRUE(despatch::moveJobBetweenOpsAndAccts(no));
    }
    // The driver pay statement's mark on A's line (accounts/driverpay).
    if (c.reached == Reached::PaidWaiting || c.reached == Reached::BPaidWaiting)
      runOk("UPDATE inv_driv SET STATUS = 'X' WHERE JOB_NO = ? AND DRIVER_CODE = ?",
            {job, static_cast<int>(c.reached == Reached::PaidWaiting ? kA : kB)});
    if (c.goes == Goes::TakenOff) {
      ASSERT_EQ(despatch::takeDriverOffJob(no, kB), despatch::DeskWrite::Done);
    } else {
      const long long row = jobRowOf(no, kB);
      unreachable(row);
      unreachable(row);
    }
    EXPECT_EQ(holdingState(no), c.after);
    EXPECT_EQ(
        text("SELECT CONCAT_WS('|', IFNULL(TIME_PICKED_UP, '-'), IFNULL(TIME_DELIVERED, '-'), POD_NAME) "
             "FROM inv WHERE JOB_NO = ?",
             {job}),
        c.times);
    EXPECT_EQ(onTheBoard(no), c.onBoard);
    // What went with B's line is audited.
    const bool aWent = std::string(c.after).find("7=") == std::string::npos;
    EXPECT_EQ(number("SELECT COUNT(*) FROM inv_audit WHERE JOB_NO = ? AND VALUE_BEFORE_CHANGE = 'Driver: 7'",
                     {job}),
              aWent ? 1 : 0);
  }
}

// A driver who stays on a job without holding it (handed over from, or sent a message
// only) is given it again on his own line: handed back, allocated again, or by the
// pre-allocation run. His share is counted once and his device gets the job. A "Message
// Only" to him changes nothing.
TEST_F(JobHolders, ADriverOnTheJobWhoDoesNotHoldItIsGivenItAgainOnHisLine) {
  DeviceServer server(Variant::Quillo);
  server.open();
  auto send = [&] {
    sendPendingMessages(server);
    (void)gateway.take();
  };
  enum class Again { HandedBack, MessageBack, AllocatedAgain, AllocatedAfterMessage, RunAfterMessage };
  struct Case {
    const char* name;
    Desk first;  // A's job handed to B ("Before Pickup") or B sent a message only
    Again again;
    bool done;            // what the move answered
    const char* holders;  // who holds the job after it
    const char* after;    // class|mark|despatch|shares
  } cases[] = {
      {"handed back to the driver handed over from", Desk::HandsOverBeforePickup, Again::HandedBack, true,
       "7", "|0|despatched|7=45.00,9=45.00"},
      {"a message only to the driver handed over from", Desk::HandsOverBeforePickup, Again::MessageBack,
       false, "9", "|0|despatched|7=45.00,9=45.00"},
      {"the driver handed over from allocated again", Desk::HandsOverBeforePickup, Again::AllocatedAgain,
       true, "7,9", "|0|despatched|7=45.00,9=45.00"},
      {"the driver sent a message allocated", Desk::MessageOnly, Again::AllocatedAfterMessage, true, "7,9",
       "|0|despatched|7=45.00,9=45.00"},
      {"the driver sent a message given it by the run", Desk::MessageOnly, Again::RunAfterMessage, true,
       "7,9", "|0|despatched|7=45.00,9=45.00"},
  };
  std::uint32_t no = 3400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putTodaysJob(++no);
    runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {static_cast<long long>(no)});
    ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
    send();
    ASSERT_NO_FATAL_FAILURE(deskMove(c.first, no));
    send();
    bool done = false;
    switch (c.again) {
      case Again::HandedBack:
      case Again::MessageBack:
        loadJob(no);
        done = despatch::handJobToDriver(
            {no, kB, kA, c.again == Again::HandedBack ? "After Pickup" : "Message Only", "Back to you"});
        break;
      case Again::AllocatedAgain:
        done = despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(9, 0, 0));
        break;
      case Again::AllocatedAfterMessage:
        done = despatch::allocateJobToDriver(no, kB, Date::today(), Time::fromHms(9, 0, 0));
        break;
      case Again::RunAfterMessage: {
        ASSERT_EQ(despatch::markPreAllocation(no, kB), despatch::DeskWrite::Done);
        const despatch::PreAllocatedRun ran = despatch::allocatePreAllocatedJobs(kB, Time::fromHms(9, 0, 0));
        done = ran.committed && ran.despatched == std::vector<std::uint32_t>{no};
        break;
      }
    }
    EXPECT_EQ(done, c.done);
    send();
    EXPECT_EQ(holdingState(no), c.after);
    const std::optional<std::vector<std::int16_t>> holders =
        jobrules::holdersOf(jobrules::Road::DespatchDesk, no);
    ASSERT_TRUE(holders.has_value());
    std::string held;
    for (const std::int16_t d : *holders) held += (held.empty() ? "" : ",") + std::to_string(d);
    EXPECT_EQ(held, c.holders);
    // Each device is to have the job exactly when its driver holds it, and a holder's job
    // row went.
    for (const std::int16_t d : {kA, kB}) {
      SCOPED_TRACE("driver " + std::to_string(d));
      const bool holds = std::find(holders->begin(), holders->end(), d) != holders->end();
      EXPECT_EQ(jobrules::deviceMayHaveJob(jobrules::Road::DespatchDesk, no, d), std::optional<bool>(holds));
      if (holds)
        EXPECT_EQ(text("SELECT MSG_SENT_FLAG FROM mdtxout WHERE REC_ID = ?", {jobRowOf(no, d)}), "Y");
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

// What a driver's device got about a job, oldest first, as the gateway took it: "job" or
// "cancel" for each of his job rows and withdrawals.
class DeviceLog {
 public:
  void take(const std::vector<GatewayRow>& rows, std::uint32_t no) {
    for (const GatewayRow& r : rows) {
      const auto it = types_.find(r.refId);
      if (it != types_.end() && it->second.second == no) got_[r.driver].push_back(it->second.first);
    }
  }
  // Every job row and withdrawal of the job in the queue now, by row id.
  void learn(std::uint32_t no) {
    db::Statement st;
    ASSERT_TRUE(
        st.run("SELECT REC_ID, MSG_TYPE FROM mdtxout WHERE JOB_NO = ? AND MSG_TYPE IN ('JOB', 'UNALLOCATE')",
               {static_cast<long long>(no)}));
    while (st.fetch())
      types_[st.integer(1).value_or(0)] = {st.text(2).value_or("") == "JOB" ? "job" : "cancel", no};
  }
  std::string of(std::int16_t driver) const {
    std::string out;
    const auto it = got_.find(driver);
    if (it == got_.end()) return out;
    for (const std::string& m : it->second) out += (out.empty() ? "" : ",") + m;
    return out;
  }

 private:
  std::map<long long, std::pair<std::string, std::uint32_t>> types_;
  std::map<long long, std::vector<std::string>> got_;
};

// QuilloCon: one server, its send step and the device's replies through the gateway.
class QuilloHolders : public JobHolders {
 protected:
  void SetUp() override {
    JobHolders::SetUp();
    server.emplace(Variant::Quillo);
    server->open();
  }
  void TearDown() override {
    server.reset();
    JobHolders::TearDown();
  }
  // The send step; what went to the devices about job `no` is logged.
  void send(std::uint32_t no) {
    log.learn(no);
    sendPendingMessages(*server);
    log.take(gateway.take(), no);
  }
  void reply(const std::string& message, long long row = 0) {
    gateway.reply(message, row);
    readDeviceMessages(*server);
  }
  long long newest(std::uint32_t no, std::int16_t driver, const char* type) {
    return number(
        "SELECT IFNULL(MAX(REC_ID), 0) FROM mdtxout WHERE JOB_NO = ? AND DRIVER = ? AND MSG_TYPE = ?",
        {static_cast<long long>(no), static_cast<int>(driver), std::string(type)});
  }
  std::optional<DeviceServer> server;
  DeviceLog log;
};

// A withdrawal reported unreachable is put back unsent; allocated to the driver again
// meanwhile, his newer job message outdates it, and it is closed rather than sent after
// that job (the device would end without the job its driver holds).
TEST_F(QuilloHolders, AnUnreachableWithdrawalIsNotSentAfterTheDriversNewerJob) {
  const std::uint32_t no = 3401;
  putTodaysJob(no);
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
  send(no);
  ASSERT_EQ(despatch::takeDriverOffJob(no, kA), despatch::DeskWrite::Done);
  send(no);
  const long long withdrawal = newest(no, kA, "UNALLOCATE");
  ASSERT_NE(withdrawal, 0);
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(9, 0, 0)));
  send(no);
  reply("MsgType=MSGSTATUS|Status=UNREACHABLE", withdrawal);
  send(no);
  EXPECT_EQ(log.of(kA), "job,cancel,job");
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE REC_ID = ?", {withdrawal}), 0);
}

// The driver handed over from (before pick-up) holds the job no longer: his device's late
// acceptance is refused and marks none of the new driver's rows, whose own reports still
// count; the job stays unaccepted.
TEST_F(QuilloHolders, ALateReplyOfTheDriverHandedOverFromActsOnNoRowOfTheNewDriver) {
  const std::uint32_t no = 3402;
  putTodaysJob(no);
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
  send(no);
  loadJob(no);
  ASSERT_TRUE(despatch::handJobToDriver({no, kA, kB, "Before Pickup", ""}));
  reply("MsgType=A|JobID=" + std::to_string(no) + "|UID=7");
  const long long bRow = newest(no, kB, "JOB");
  EXPECT_EQ(text("SELECT MSG_STATUS FROM mdtxout WHERE REC_ID = ?", {bRow}), "");
  EXPECT_EQ(text("SELECT IFNULL(TIME_ACCEPTED, '-') FROM inv WHERE JOB_NO = ?", {static_cast<long long>(no)}),
            "-");
  // B's device never had it: his message is sent, reported unreachable and counted.
  send(no);
  reply("MsgType=MSGSTATUS|Status=UNREACHABLE", bRow);
  EXPECT_EQ(number("SELECT RETRY_COUNT FROM mdtxout WHERE REC_ID = ?", {bRow}), 1);
  // B's own acceptance acts.
  reply("MsgType=A|JobID=" + std::to_string(no) + "|UID=9");
  EXPECT_EQ(text("SELECT MSG_STATUS FROM mdtxout WHERE REC_ID = ?", {bRow}), "A");
  EXPECT_NE(text("SELECT IFNULL(TIME_ACCEPTED, '-') FROM inv WHERE JOB_NO = ?", {static_cast<long long>(no)}),
            "-");
}

// Who holds a job rests on its lines, not on the out-queue: a driver whose job was removed
// from his device only still holds it, so taking the other driver off a delivered job
// keeps its pick-up, delivery and POD with him.
TEST_F(QuilloHolders, TakingOneOfTwoHoldersOffKeepsTheJobWithTheOtherAfterARemovalFromHisDeviceOnly) {
  const std::uint32_t no = 3403;
  putTodaysJob(no);
  runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {static_cast<long long>(no)});
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kB, Date::today(), Time::fromHms(8, 5, 0)));
  send(no);
  // "Remove Job from MDT only" for B: the job stays his.
  ASSERT_EQ(jobs::queueUnallocate(kB, no), jobs::DeviceRow::Added);
  send(no);
  ASSERT_TRUE(despatch::writePickup(no, Date::today(), Time::fromHms(8, 45, 0)));
  ASSERT_TRUE(despatch::writeDelivery(no, Date::today(), Time::fromHms(9, 15, 0), "J SMITH"));
  ASSERT_EQ(despatch::takeDriverOffJob(no, kA), despatch::DeskWrite::Done);
  EXPECT_EQ(holdingState(no), "|0|despatched|9=90.00");
  EXPECT_EQ(
      text("SELECT CONCAT_WS('|', IFNULL(TIME_PICKED_UP, '-'), IFNULL(TIME_DELIVERED, '-'), POD_NAME) FROM "
           "inv WHERE JOB_NO = ?",
           {static_cast<long long>(no)}),
      "08:45:00.00|09:15:00.00|J SMITH");
  send(no);
  EXPECT_EQ(log.of(kA), "job,cancel");
  EXPECT_EQ(log.of(kB), "job,cancel") << "B's device is not sent another withdrawal";
}

// A job given back because its driver's message ran out may yet be on his device (its
// confirmation late): he is sent the withdrawal, and allocated to another driver the job
// is on one device only.
TEST_F(QuilloHolders, AJobGivenBackIsWithdrawnFromTheDeviceThatMayHaveIt) {
  server->retryLimit = 0;
  const std::uint32_t no = 3404;
  putTodaysJob(no);
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
  send(no);
  const long long row = newest(no, kA, "JOB");
  reply("MsgType=MSGSTATUS|Status=UNREACHABLE", row);
  reply("MsgType=MSGSTATUS|Status=UNREACHABLE", row);
  ASSERT_TRUE(onTheBoard(no));
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kB, Date::today(), Time::fromHms(9, 0, 0)));
  send(no);
  EXPECT_EQ(log.of(kA), "job,cancel");
  EXPECT_EQ(log.of(kB), "job");
}

// His withdrawal reported unreachable, the desk gives him the job again before his device
// logs on (a new day), and takes him off again: the new job row and its withdrawal never
// went, but his device still has the job from its first message, so the withdrawal goes
// once his device logs on.
TEST_F(QuilloHolders, AWithdrawalThatCameBackStillGoesWhenTheJobGivenAgainIsTakenOffBeforeItWent) {
  const std::uint32_t no = 3408;
  putTodaysJob(no);
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
  send(no);
  ASSERT_EQ(despatch::takeDriverOffJob(no, kA), despatch::DeskWrite::Done);
  send(no);
  reply("MsgType=MSGSTATUS|Status=UNREACHABLE", newest(no, kA, "UNALLOCATE"));
  runOk("DELETE FROM drivlog WHERE DRIVER_CODE = ?", {static_cast<int>(kA)});  // his device not on yet
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(9, 0, 0)));
  send(no);
  ASSERT_EQ(despatch::takeDriverOffJob(no, kA), despatch::DeskWrite::Done);
  send(no);
  reply("MsgType=LOGON|UID=7");
  send(no);
  send(no);
  EXPECT_EQ(log.of(kA), "job,cancel,cancel") << "the first cancel was lost";
  EXPECT_TRUE(onTheBoard(no));
}

// A pick-up names no driver: after a hand-over before pick-up, the late pick-up of the
// driver handed over from, whose withdrawal his device has not confirmed, is set aside and
// changes nothing; the new driver's message reported unreachable still gives the job back.
TEST_F(QuilloHolders, ALatePickUpNamingNoDriverIsNotTakenAsTheNewDriversWhileTheOldDeviceMayHaveTheJob) {
  server->retryLimit = 0;
  const std::uint32_t no = 3409;
  const std::string job = std::to_string(no);
  putTodaysJob(no);
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
  send(no);
  loadJob(no);
  ASSERT_TRUE(despatch::handJobToDriver({no, kA, kB, "Before Pickup", ""}));
  send(no);
  ASSERT_EQ(log.of(kB), "job");
  const long long bRow = newest(no, kB, "JOB");
  reply("MsgType=P|JobID=" + job + "|AtPos=1|Date=" + Date::today().toSql() + "|Time=08:45:00");
  EXPECT_EQ(
      text("SELECT IFNULL(TIME_PICKED_UP, '-') FROM inv WHERE JOB_NO = ?", {static_cast<long long>(no)}),
      "-");
  EXPECT_EQ(text("SELECT MSG_STATUS FROM mdtxout WHERE REC_ID = ?", {bRow}), "X");
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE MSG_TYPE = 'REPLY'"), 1) << "set aside for the office";
  reply("MsgType=MSGSTATUS|Status=UNREACHABLE", bRow);
  reply("MsgType=MSGSTATUS|Status=UNREACHABLE", bRow);
  EXPECT_TRUE(onTheBoard(no));
}

// msglane: a report naming a withdrawal not sent yet (a repeated or stray report) changes
// nothing: the withdrawal is still sent, and the device does not keep the job.
TEST_F(JobHolders, AReportOnAWithdrawalNotSentYetChangesNothing) {
  DeviceServer server(Variant::Msglane);
  server.open();
  DeviceLog log;
  const std::uint32_t no = 3405;
  auto send = [&] {
    log.learn(no);
    sendPendingMessages(server);
    log.take(gateway.take(), no);
  };
  putTodaysJob(no);
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
  send();
  ASSERT_EQ(despatch::takeDriverOffJob(no, kA), despatch::DeskWrite::Done);
  gateway.reply("MsgType=MSGSTATUS\nStatus=INPDA",
                number("SELECT MAX(REC_ID) FROM mdtxout WHERE JOB_NO = ? AND MSG_TYPE = 'UNALLOCATE'",
                       {static_cast<long long>(no)}));
  readDeviceMessages(server);
  send();
  EXPECT_EQ(log.of(kA), "job,cancel");
}

// The send step's batch ends between a driver's withdrawal and his newer job message that
// a desktop whose clock runs behind stamped earlier: the device still ends with the job he
// holds (rows go by row id, and the outdated withdrawal is never sent).
TEST_F(QuilloHolders, TheBatchLimitNeverSendsAWithdrawalAfterTheNewerJob) {
  server->sendBatch = 1;
  const std::uint32_t no = 3406;
  putTodaysJob(no);
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
  send(no);
  ASSERT_EQ(despatch::takeDriverOffJob(no, kA), despatch::DeskWrite::Done);
  {
    const holding::ClockBehind behind;
    ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(9, 0, 0)));
  }
  for (int pass = 0; pass < 4; ++pass) send(no);
  EXPECT_EQ(log.of(kA), "job,job");
}

// tarnCon: the retry pass never sends a withdrawal again after the driver's newer job
// message; a job it gives back is withdrawn from the device that may have it; the fleet's
// delivery of a job leaves another driver's withdrawal to go.
TEST_F(JobHolders, TheFleetRoadActsOnlyOnRowsOfTheDriversItConcerns) {
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  server.delayBetweenJobs = 0;
  server.retryLimit = 3;
  FleetLink link(server, writeFleetSettings(dir.path, fleet.port()));
  auto cycle = [&] {
    service::CycleSteps steps;
    link.cycle(steps);
    (void)fleet.lines(50);
  };
  auto packet = [&](const std::string& p) {
    fleet.send(p + "\\l\r\n");
    ASSERT_TRUE(link.waitForData(5000));
    cycle();
  };
  auto rowOf = [&](std::uint32_t no, std::int16_t driver, const char* type) {
    return number(
        "SELECT IFNULL(MAX(REC_ID), 0) FROM mdtxout WHERE JOB_NO = ? AND DRIVER = ? AND MSG_TYPE = ?",
        {static_cast<long long>(no), static_cast<int>(driver), std::string(type)});
  };
  cycle();
  ASSERT_TRUE(fleet.accept());
  {
    SCOPED_TRACE("an unconfirmed withdrawal after the driver's newer job");
    const std::uint32_t no = 3501;
    putTodaysJob(no);
    ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
    cycle();
    ASSERT_EQ(despatch::takeDriverOffJob(no, kA), despatch::DeskWrite::Done);
    cycle();
    const long long withdrawal = rowOf(no, kA, "UNALLOCATE");
    ASSERT_NE(withdrawal, 0);
    ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(9, 0, 0)));
    cycle();
    packet("UNIT7,2T,06,,," + std::to_string(rowOf(no, kA, "JOB")));
    runOk("UPDATE mdtxout SET MSG_SENT_DATE = CURDATE() - INTERVAL 1 DAY WHERE REC_ID = ?", {withdrawal});
    cycle();
    EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE REC_ID = ?", {withdrawal}), 0) << "closed, not sent";
  }
  {
    SCOPED_TRACE("a job given back is withdrawn from the device that may have it");
    const std::uint32_t no = 3502;
    putTodaysJob(no);
    ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
    cycle();
    const long long jobRow = rowOf(no, kA, "JOB");
    // Never confirmed: sent again once, then given back.
    server.retryLimit = 1;
    for (int pass = 0; pass < 2; ++pass) {
      runOk("UPDATE mdtxout SET MSG_SENT_DATE = CURDATE() - INTERVAL 1 DAY WHERE REC_ID = ?", {jobRow});
      cycle();
    }
    server.retryLimit = 3;
    ASSERT_EQ(rowOf(no, kA, "JOB"), 0);
    EXPECT_NE(rowOf(no, kA, "UNALLOCATE"), 0) << "his device is sent the withdrawal";
  }
  {
    SCOPED_TRACE("the fleet's delivery leaves the withdrawal of a driver taken off");
    const std::uint32_t no = 3503;
    putTodaysJob(no);
    ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
    ASSERT_TRUE(despatch::allocateJobToDriver(no, kB, Date::today(), Time::fromHms(8, 5, 0)));
    cycle();
    ASSERT_EQ(despatch::takeDriverOffJob(no, kA), despatch::DeskWrite::Done);
    packet("UNIT9,2J,04,,," + std::to_string(no) + ",2,J SMITH");
    EXPECT_NE(rowOf(no, kA, "UNALLOCATE"), 0) << "A's withdrawal still goes";
    EXPECT_EQ(rowOf(no, kB, "JOB"), 0) << "the holder's rows go with the delivery";
  }
}

// A job picked up and given back to the board keeps the line of the driver it was handed
// over from "After Pickup", for his share; he holds nothing: the job is not despatched to
// any road. His device's replies on it are refused, nobody hands it over from him, and the
// office cancels it, his line going with it.
TEST_F(QuilloHolders, AJobOnTheBoardWithTheLineOfADriverWhoDoesNotHoldItIsNotDespatched) {
  server->retryLimit = 0;
  const std::uint32_t no = 3407;
  const std::string job = std::to_string(no);
  putTodaysJob(no);
  runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {static_cast<long long>(no)});
  ASSERT_TRUE(despatch::allocateJobToDriver(no, kA, Date::today(), Time::fromHms(8, 0, 0)));
  send(no);
  ASSERT_TRUE(despatch::writePickup(no, Date::today(), Time::fromHms(8, 30, 0)));
  loadJob(no);
  ASSERT_TRUE(despatch::handJobToDriver({no, kA, kB, "After Pickup", ""}));
  send(no);
  const long long bRow = newest(no, kB, "JOB");
  reply("MsgType=MSGSTATUS|Status=UNREACHABLE", bRow);
  reply("MsgType=MSGSTATUS|Status=UNREACHABLE", bRow);
  ASSERT_EQ(holdingState(no), "Unreachable|9|-|7=90.00");
  ASSERT_TRUE(onTheBoard(no));
  reply("MsgType=A|JobID=" + job + "|UID=7");
  reply("MsgType=P|JobID=" + job + "|UID=7|AtPos=1|Date=" + Date::today().toSql() + "|Time=08:45:00");
  EXPECT_EQ(
      text("SELECT CONCAT_WS('|', IFNULL(TIME_ACCEPTED, '-'), IFNULL(TIME_PICKED_UP, '-')) FROM inv WHERE "
           "JOB_NO = ?",
           {static_cast<long long>(no)}),
      "-|08:30:00.00")
      << "his replies are refused";
  loadJob(no);
  EXPECT_FALSE(despatch::handJobToDriver({no, kA, kNoDevice, "Before Pickup", ""}));
  EXPECT_EQ(holdingState(no), "Unreachable|9|-|7=90.00") << "not handed over from him";
  loadJob(no);
  EXPECT_EQ(booking::cancelStoredJob([] { return std::string("client rang to cancel"); }),
            booking::CancelOutcome::Cancelled);
  EXPECT_EQ(number("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?", {static_cast<long long>(no)}), 0);
}

}  // namespace job_holders
