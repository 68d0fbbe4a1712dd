// The devices' replies and the fleet's job status against a job at every stage: a device
// reports pick-ups and deliveries for a job sent to a driver, late ones after delivery and
// in accounts too, never on a billed job nor a quote; a reply naming a driver who is not on
// the job is refused; what is refused is set aside with its reason and leaves the job, its
// proof of delivery, its events and its audit as they were. A job whose device cannot be
// reached is given back only while it waits for its pick-up, and is then booked again; a
// stale job message of a driver who no longer holds the job alone leaves it to the driver
// who does.
#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "devices/fleet/fleet_server.h"
#include "dictionary/reads/drivfile.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/despatch/boards/board_selection.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "jobs/rules/device_stamps.h"
#include "jobs/rules/job_roads.h"
#include "platform/service/stop_signal.h"
#include "tests/jobs_rules/stage_rows.h"
#include "tests/service/desk_holding_job.h"
#include "tests/service/device_fixture.h"
#include "tests/service/fake_fleet_peer.h"
#include "tests/service/fleet_settings.h"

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
    {Stage::Booked, false, Reason::NotSent},    {Stage::Despatched, true, Reason::Allowed},
    {Stage::PickedUp, true, Reason::Allowed},   {Stage::Delivered, true, Reason::Allowed},
    {Stage::InAccounts, true, Reason::Allowed}, {Stage::Billed, false, Reason::Billed},
    {Stage::Quote, false, Reason::Quote},
};

bool deliveredBefore(Stage s) { return s == Stage::Delivered || s == Stage::InAccounts; }

class JobStages : public DeviceServerTest {
 protected:
  std::string logText(const DeviceServer& s) { return fileText(s.logFileName()); }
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
  // The job's message as sent to driver 7 and not confirmed, with `retries` counted.
  long long putSentJobRow(std::uint32_t no, int retries = 0) {
    runOk(
        "INSERT INTO mdtxout (MSG_SENT_FLAG, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, DRIVER, JOB_NO, "
        "MDT_ID, MSG_STATUS, MSG_STATUS_DESCR, MSG_SENT_DATE, MSG_SENT_TIME, RETRY_COUNT) VALUES ('Y', "
        "'JOB', "
        "CURDATE(), '07:00:00', 7, ?, 'UNIT7', 'X', 'Job sent to MDT', CURDATE() - INTERVAL 1 DAY, "
        "'23:59:00', ?)",
        {static_cast<long long>(no), retries});
    return number("SELECT MAX(REC_ID) FROM mdtxout");
  }
  std::string jobState(std::uint32_t no) {
    return text(
        "SELECT CONCAT_WS('|', IFNULL(TIME_PICKED_UP, '-'), IFNULL(TIME_DELIVERED, '-'), POD_NAME, "
        "(SELECT COUNT(*) FROM inv_triggers t WHERE t.JOB_NO = i.JOB_NO), (SELECT COUNT(*) FROM inv_audit a "
        "WHERE a.JOB_NO = i.JOB_NO)) FROM inv i WHERE JOB_NO = ?",
        {static_cast<long long>(no)});
  }
  // What the give-back changes: the class, the pre-allocation, the despatch and acceptance
  // stamps and the driver lines.
  std::string despatchOf(std::uint32_t no) {
    return text(
        "SELECT CONCAT_WS('|', JOB_CLASS, PRE_ALLOCATED_DRIVER, IFNULL(TIME_DESPATCHED, '-'), "
        "IFNULL(TIME_ACCEPTED, '-'), IFNULL(TIME_PICKED_UP, '-'), IFNULL((SELECT GROUP_CONCAT(DRIVER_CODE) "
        "FROM inv_driv d WHERE d.JOB_NO = i.JOB_NO), 'no line')) FROM inv i WHERE JOB_NO = ?",
        {static_cast<long long>(no)});
  }
  std::string shares(std::uint32_t no) {
    return text(
        "SELECT IFNULL(GROUP_CONCAT(CONCAT(DRIVER_CODE, '=', JOB_REVENUE) ORDER BY DRIVER_CODE), '') FROM "
        "inv_driv WHERE JOB_NO = ?",
        {static_cast<long long>(no)});
  }
  // Jobs `first` to `first` + 2, charge 90.00, allocated to driver 7 at the despatch desk
  // and given back by `giveBack` (the road under test, which sends their device rows and
  // finds driver 7's device unreachable). Then: each is on the despatchers' board with no
  // driver line; allocated again, to driver 7 (`first` + 1) or to driver 9 (`first` + 2),
  // it is sent to that driver's device and its whole revenue is his; a late delivery from
  // driver 7 (`lateDelivery`) is set aside with its reason, on the job left on the board
  // as on the one driver 9 has now, and changes neither.
  void expectBookedAgain(std::uint32_t first,
                         const std::function<void(const std::vector<std::uint32_t>&)>& giveBack,
                         const std::function<void(std::uint32_t)>& lateDelivery) {
    putDeviceDriver(9);
    // Both drivers' devices logged on today: the servers send to them.
    runOk(
        "INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00'), (9, "
        "CURDATE(), '06:00:00')");
    const std::vector<std::uint32_t> jobs{first, first + 1, first + 2};
    for (const std::uint32_t no : jobs) {
      putTodaysJob(no);
      runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {static_cast<long long>(no)});
      ASSERT_TRUE(despatch::allocateJobToDriver(no, 7, Date::today(), Time::fromHms(8, 0, 0)));
      ASSERT_EQ(shares(no), "7=90.00");
    }
    giveBack(jobs);
    std::vector<std::uint32_t> board;
    {
      table::Rows<dict::INV_Record> rows;
      rows.where(despatch::initialUnallocatedCondition({}, false, Date::today()));
      for (dict::INV_Record job; rows.next(job);) board.push_back(job.JOB_NO);
      EXPECT_FALSE(rows.failed());
    }
    for (const std::uint32_t no : jobs) {
      SCOPED_TRACE(no);
      EXPECT_EQ(despatchOf(no), "Unreachable|7|-|-|-|no line");
      EXPECT_NE(std::find(board.begin(), board.end(), no), board.end()) << "on the board again";
      EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT_WS('|', DRIVER, MSG_TYPE)) FROM mdtxout WHERE JOB_NO = ?",
                     {static_cast<long long>(no)}),
                "7|UNALLOCATE")
          << "no job row is left, and his device, which may have the job, is sent the withdrawal";
    }
    const std::int16_t drivers[] = {7, 9};
    for (int i = 0; i < 2; ++i) {
      const std::uint32_t no = first + 1 + i;
      const std::string driver = std::to_string(drivers[i]);
      SCOPED_TRACE("allocated again to driver " + driver);
      EXPECT_TRUE(despatch::allocateJobToDriver(no, drivers[i], Date::today(), Time::fromHms(10, 0, 0)));
      EXPECT_EQ(shares(no), driver + "=90.00") << "the whole revenue is the new driver's";
      EXPECT_EQ(text("SELECT CONCAT_WS('|', PRE_ALLOCATED_DRIVER, TIME_DESPATCHED) FROM inv WHERE JOB_NO = ?",
                     {static_cast<long long>(no)}),
                "0|10:00:00.00");
      EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT_WS('|', DRIVER, MSG_TYPE, MDT_ID)) FROM mdtxout WHERE "
                     "JOB_NO = ? AND MSG_TYPE = 'JOB'",
                     {static_cast<long long>(no)}),
                driver + "|JOB|UNIT" + driver)
          << "sent to the driver's device";
    }
    const std::string before = jobState(first) + "/" + jobState(first + 2);
    const long long notSent = setAside(refusedFor(jobrules::messageOf(Reason::NotSent)));
    const long long notHis = setAside(refusedFor(jobrules::messageOf(Reason::NotThisDriver)));
    lateDelivery(first);
    lateDelivery(first + 2);
    EXPECT_EQ(jobState(first) + "/" + jobState(first + 2), before) << "neither is delivered";
    EXPECT_EQ(setAside(refusedFor(jobrules::messageOf(Reason::NotSent))), notSent + 1);
    EXPECT_EQ(setAside(refusedFor(jobrules::messageOf(Reason::NotThisDriver))), notHis + 1);
    EXPECT_EQ(shares(first), "");
    EXPECT_EQ(shares(first + 2), "9=90.00");
  }

  // What the desk did to job J of driver A before A's stale job message meets its limit;
  // driver 9 (B) holds J afterwards.
  enum class Desk {
    TakesOffADriverWhoLeft,  // A left the company (no withdrawal is queued), B allocated,
                             // and B's device confirms it
    HandsOverBeforePickup,   // "Before Pickup" from A to B, A's withdrawal still queued
  };
  struct StaleCase {
    const char* name;
    Desk desk;
    std::int16_t a;
    const char* shares;         // the drivers' shares the desk left, which stay
    bool shortOfLimit = false;  // A's row one retry short of its limit
  };
  // A road under test: A's job message sent and left unconfirmed (up to its limit unless
  // short of it); B's job message sent and confirmed by his device; the report or pass
  // that meets A's row; the job messages of J that A's device got after that; and B's
  // acceptance. (An acceptance marks every queue row of the job acknowledged, A's too, so
  // it comes after A's limit.)
  struct StaleRoad {
    std::function<long long(std::uint32_t job, std::int16_t a, bool shortOfLimit)> sendUnconfirmed;
    std::function<void(std::uint32_t job)> confirm;
    std::function<void(long long row)> meetLimit;
    std::function<std::vector<std::string>(std::uint32_t job, std::int16_t a)> jobsSentTo;
    std::function<void(std::uint32_t job)> accept;
  };
  // Drivers 7 (A) and 9 (B), their devices logged on today.
  void logOnAAndB() {
    putDeviceDriver(9);
    runOk(
        "INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00'), (9, "
        "CURDATE(), '06:00:00')");
  }
  // The desk holds job `no` (A's, his message one step from its limit) in a work of its own
  // on another connection while `giveBack` starts the road's report or pass, which reads
  // first and then waits for the job. Once the server shows that wait, the desk allocates
  // B inside the work it holds and commits. The give-back then reads what the desk
  // committed: B holds the job whole, as the desk left it.
  void expectAGiveBackThatWaitedToSeeB(std::uint32_t no, const StaleRoad& road,
                                       const std::function<void(long long row)>& giveBack) {
    logOnAAndB();
    putTodaysJob(no);
    runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {static_cast<long long>(no)});
    ASSERT_TRUE(despatch::allocateJobToDriver(no, 7, Date::today(), Time::fromHms(8, 0, 0)));
    const long long row = road.sendUnconfirmed(no, 7, false);
    ASSERT_NE(row, 0);
    const DeskHeld desk = whileTheDeskHoldsTheJob(
        no, /*devicesInUse=*/true,
        [&] { return despatch::allocateJobToDriver(no, 9, Date::today(), Time::fromHms(10, 0, 0)); },
        [&] { giveBack(row); });
    EXPECT_TRUE(desk.sawTheWait) << "the give-back never waited for the job";
    EXPECT_TRUE(desk.moved && desk.committed);
    EXPECT_EQ(holdingState(no), "|0|despatched|9=90.00") << "B holds the job whole";
    EXPECT_EQ(text("SELECT TIME_DESPATCHED FROM inv WHERE JOB_NO = ?", {static_cast<long long>(no)}),
              "10:00:00.00")
        << "the desk's despatch stamp stands";
    EXPECT_EQ(jobRowOf(no, 7), 0) << "A's row is closed";
    EXPECT_NE(jobRowOf(no, 9), 0) << "B's job message stays";
  }

  // A (driver 7) allocated to job `no` at 90.00, his message one report from giving the
  // job up; the desk takes him off and allocates him again before the send step withdraws
  // that message; then `meetLimit` meets the old row. The job stays his, as the second
  // allocation left it; the old row is closed with its reason in the log; his device then
  // gets the job again.
  void expectAnOldMessageToLeaveHimTheJob(std::uint32_t no, DeviceServer& server, const StaleRoad& road,
                                          const std::function<void(long long row)>& meetLimit) {
    runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00')");
    putTodaysJob(no);
    runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {static_cast<long long>(no)});
    ASSERT_TRUE(despatch::allocateJobToDriver(no, 7, Date::today(), Time::fromHms(8, 0, 0)));
    const long long old = road.sendUnconfirmed(no, 7, false);
    ASSERT_NE(old, 0);
    ASSERT_EQ(despatch::takeDriverOffJob(no, 7), despatch::DeskWrite::Done);
    ASSERT_TRUE(despatch::allocateJobToDriver(no, 7, Date::today(), Time::fromHms(10, 0, 0)));
    ASSERT_GT(jobRowOf(no, 7), old) << "his new job message is queued";
    meetLimit(old);
    EXPECT_EQ(holdingState(no), "|0|despatched|7=90.00") << "the job stays his";
    EXPECT_EQ(text("SELECT TIME_DESPATCHED FROM inv WHERE JOB_NO = ?", {static_cast<long long>(no)}),
              "10:00:00.00");
    EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE REC_ID = ?", {old}), 0) << "the old row is closed";
    EXPECT_NE(logText(server).find("Job " + std::to_string(no) +
                                   " not given back although driver 7 is unreachable: His message is older "
                                   "than his latest withdrawal from the job or job message for it."),
              std::string::npos)
        << logText(server);
    EXPECT_EQ(road.jobsSentTo(no, 7).size(), 1u) << "his device gets the job again";
  }

  // QuilloCon's road for a stale message: sent through the gateway, reported unreachable
  // past the limit (the next report gives the job up), confirmed, accepted.
  StaleRoad quilloRoad(DeviceServer& server) {
    static constexpr const char* kUnreachable = "MsgType=MSGSTATUS|Status=UNREACHABLE";
    StaleRoad road;
    road.sendUnconfirmed = [this, &server](std::uint32_t no, std::int16_t a, bool) {
      sendPendingMessages(server);
      (void)gateway.take();
      const long long row = jobRowOf(no, a);
      for (int report = 0; report <= server.retryLimit; ++report) {
        gateway.reply(kUnreachable, row);
        readDeviceMessages(server);
      }
      EXPECT_EQ(number("SELECT RETRY_COUNT FROM mdtxout WHERE REC_ID = ?", {row}), server.retryLimit + 1);
      return row;
    };
    road.confirm = [this, &server](std::uint32_t no) {
      sendPendingMessages(server);
      (void)gateway.take();
      gateway.reply("MsgType=MSGSTATUS|Status=INPDA", jobRowOf(no, 9));
      readDeviceMessages(server);
    };
    road.meetLimit = [this, &server](long long row) {
      gateway.reply(kUnreachable, row);
      readDeviceMessages(server);
    };
    road.jobsSentTo = [this, &server](std::uint32_t no, std::int16_t a) {
      sendPendingMessages(server);
      std::vector<std::string> sent;
      for (const GatewayRow& r : gateway.take())
        if (r.driver == a && r.msg.find("MsgType=J|JobID=" + std::to_string(no) + "|") != std::string::npos)
          sent.push_back(r.msg);
      return sent;
    };
    road.accept = [this, &server](std::uint32_t no) {
      gateway.reply("MsgType=A|JobID=" + std::to_string(no) + "|UID=9");
      readDeviceMessages(server);
    };
    return road;
  }

  // The desk's move that meets a give-back at the same moment, from its own connection:
  // driver 9 (B) allocated at the board beside A, or the pre-allocation run sending the
  // jobs marked for B.
  enum class DeskMove { Allocates, PreAllocationRun };
  struct RaceCase {
    const char* name;
    DeskMove move;
  };
  static void runDeskMove(DeskMove move, std::uint32_t no) {
    if (move == DeskMove::Allocates)
      (void)despatch::allocateJobToDriver(no, 9, Date::today(), Time::fromHms(10, 0, 0));
    else
      (void)despatch::allocatePreAllocatedJobs(9, Time::fromHms(10, 0, 0));
  }
  // Where the job stands for the driver who holds it: class, mark, despatch and the drivers'
  // shares.
  std::string holdingState(std::uint32_t no) {
    return text(
        "SELECT CONCAT_WS('|', JOB_CLASS, PRE_ALLOCATED_DRIVER, IF(TIME_DESPATCHED IS NULL, '-', "
        "'despatched'), IFNULL((SELECT GROUP_CONCAT(CONCAT(DRIVER_CODE, '=', JOB_REVENUE) ORDER BY "
        "DRIVER_CODE) FROM inv_driv d WHERE d.JOB_NO = i.JOB_NO), 'no line')) FROM inv i WHERE JOB_NO = ?",
        {static_cast<long long>(no)});
  }
  // `rounds` jobs from `first` + 1, each A's (driver 7) at 90.00 with his message one step
  // from its limit (B marked for it for the pre-allocation run); then the desk's move and
  // the road's report or pass at the same moment, on two connections. Whichever comes
  // first, no job is given back from B: where B has his line he holds the job whole
  // (despatched, nothing marked, the whole revenue); where he has none, A's give-back came
  // before the run, which then found nothing marked for B.
  void raceGiveBack(std::uint32_t first, int rounds, DeskMove move, const StaleRoad& road) {
    int heldByB = 0;
    for (std::uint32_t no = first + 1; no <= first + static_cast<std::uint32_t>(rounds); ++no) {
      SCOPED_TRACE("job " + std::to_string(no));
      putTodaysJob(no);
      runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {static_cast<long long>(no)});
      ASSERT_TRUE(despatch::allocateJobToDriver(no, 7, Date::today(), Time::fromHms(8, 0, 0)));
      const long long row = road.sendUnconfirmed(no, 7, false);
      ASSERT_NE(row, 0);
      if (move == DeskMove::PreAllocationRun) {
        ASSERT_EQ(despatch::markPreAllocation(no, 9), despatch::DeskWrite::Done);
      }
      std::atomic<bool> ready{false}, go{false};
      std::thread desk([&] {
        GLO.MDT_SYSTEM = "Y";
        GLO.LOGIN_ID = "DESK";
        (void)db::Connection::forThread().execute("SELECT 1");
        ready = true;
        while (!go) std::this_thread::yield();
        runDeskMove(move, no);
        db::Connection::forThread().disconnect();
      });
      while (!ready) std::this_thread::yield();
      go = true;
      // Every fifth round the desk's move is let finish first, so the order in which B keeps
      // the job is always reached, whichever order a loaded machine's races fall in.
      const bool deskFirst = (no - first) % 5 == 0;
      if (deskFirst) desk.join();
      road.meetLimit(row);
      if (!deskFirst) desk.join();
      const std::string state = holdingState(no);
      if (state.find("9=") != std::string::npos) {
        ++heldByB;
        EXPECT_TRUE(state == "|0|despatched|9=90.00" || state == "Unreachable|0|despatched|9=90.00") << state;
        road.accept(no);
      } else {
        EXPECT_EQ(move, DeskMove::PreAllocationRun) << "the desk's allocation always stands";
        EXPECT_EQ(state, "Unreachable|7|-|no line");
      }
      EXPECT_EQ(jobRowOf(no, 7), 0) << "A's row is closed";
    }
    EXPECT_GT(heldByB, 0);
  }
  // Fifty rounds against each of the desk's moves, jobs from `first` + 1.
  void raceEveryDeskMove(std::uint32_t first, const StaleRoad& road) {
    logOnAAndB();
    const RaceCase cases[] = {{"the board's allocation", DeskMove::Allocates},
                              {"the pre-allocation run", DeskMove::PreAllocationRun}};
    for (const RaceCase& c : cases) {
      SCOPED_TRACE(c.name);
      raceGiveBack(first, 50, c.move, road);
      first += 100;
    }
  }

  // The job's stamps and marks: despatch, acceptance, pick-up, class and pre-allocation.
  std::string stampsOf(std::uint32_t no) {
    return text(
        "SELECT CONCAT_WS('|', IFNULL(DATE_DESPATCHED, '-'), IFNULL(TIME_DESPATCHED, '-'), "
        "IFNULL(TIME_ACCEPTED, '-'), IFNULL(TIME_PICKED_UP, '-'), JOB_CLASS, PRE_ALLOCATED_DRIVER) FROM inv "
        "WHERE JOB_NO = ?",
        {static_cast<long long>(no)});
  }
  long long jobRowOf(std::uint32_t no, std::int16_t driver) {
    return number(
        "SELECT IFNULL(MAX(REC_ID), 0) FROM mdtxout WHERE JOB_NO = ? AND DRIVER = ? AND MSG_TYPE = 'JOB'",
        {static_cast<long long>(no), static_cast<int>(driver)});
  }
  // Each case on job `first` + its place, charge 90.00, allocated to A at the desk: A's
  // message meets its limit after the desk's moves, and B keeps the job as the desk left
  // it: the drivers' lines and shares (A stays beside B after a hand-over, as the desk's
  // window says), his stamps, nothing marked for A, A's job row closed and no job message
  // of it sent to A's device; B's acceptance is then taken.
  void expectStaleMessageLeavesTheJobToB(std::uint32_t first, const std::vector<StaleCase>& cases,
                                         const StaleRoad& road) {
    putDeviceDriver(9);
    putDeviceDriver(10);
    runOk(
        "INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00'), (8, "
        "CURDATE(), '06:00:00'), (9, CURDATE(), '06:00:00'), (10, CURDATE(), '06:00:00')");
    std::uint32_t no = first;
    for (const StaleCase& c : cases) {
      SCOPED_TRACE(c.name);
      putTodaysJob(++no);
      runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {static_cast<long long>(no)});
      ASSERT_TRUE(despatch::allocateJobToDriver(no, c.a, Date::today(), Time::fromHms(8, 0, 0)));
      const long long row = road.sendUnconfirmed(no, c.a, c.shortOfLimit);
      ASSERT_NE(row, 0);
      switch (c.desk) {
        case Desk::TakesOffADriverWhoLeft:
          ASSERT_TRUE(table::updateWhere<dict::DRIVFILE_Record>(
              {table::set(&dict::DRIVFILE_Record::END_DATE, Date::today() - 1)},
              table::eq(&dict::DRIVFILE_Record::DRIVER_CODE, c.a)));
          ASSERT_EQ(despatch::takeDriverOffJob(no, c.a), despatch::DeskWrite::Done);
          ASSERT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO = ? AND MSG_TYPE = 'UNALLOCATE'",
                           {static_cast<long long>(no)}),
                    0)
              << "no withdrawal for a driver who left";
          ASSERT_TRUE(despatch::allocateJobToDriver(no, 9, Date::today(), Time::fromHms(10, 0, 0)));
          road.confirm(no);
          ASSERT_EQ(text("SELECT MSG_STATUS_DESCR FROM mdtxout WHERE REC_ID = ?", {jobRowOf(no, 9)}),
                    "In PDA");
          break;
        case Desk::HandsOverBeforePickup:
          loadJob(no);
          ASSERT_TRUE(despatch::handJobToDriver({no, c.a, 9, "Before Pickup", ""}));
          ASSERT_EQ(shares(no), std::to_string(c.a) + "=45.00,9=45.00") << "A stays on the job, sharing it";
          break;
      }
      const std::string held = stampsOf(no);
      road.meetLimit(row);
      EXPECT_EQ(stampsOf(no), held) << "B keeps the job and its stamps";
      EXPECT_EQ(text("SELECT CONCAT_WS('|', JOB_CLASS, PRE_ALLOCATED_DRIVER) FROM inv WHERE JOB_NO = ?",
                     {static_cast<long long>(no)}),
                "|0")
          << "nothing is marked for A";
      EXPECT_EQ(shares(no), c.shares) << "the revenue as the desk split it";
      EXPECT_EQ(jobRowOf(no, c.a), 0) << "A's row is closed";
      EXPECT_EQ(road.jobsSentTo(no, c.a), std::vector<std::string>{})
          << "A's device is not sent the job again";
      EXPECT_NE(jobRowOf(no, 9), 0) << "B's job message stays";
      road.accept(no);
      EXPECT_EQ(text("SELECT IFNULL(TIME_ACCEPTED, '-') <> '-' FROM inv WHERE JOB_NO = ?",
                     {static_cast<long long>(no)}),
                "1")
          << "B accepts the job";
    }
  }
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
    const long long kept = gateway.waiting() - 2;
    readDeviceMessages(server);
    if (!e.applied) {
      EXPECT_EQ(jobState(no), before) << "a refused reply changes nothing";
      EXPECT_EQ(gateway.waiting(), kept + 2) << "both replies are kept";
      EXPECT_EQ(setAside(refusedFor(jobrules::messageOf(e.why))), 2);
      EXPECT_NE(logText(server).find("refused: " + std::string(jobrules::messageOf(e.why))),
                std::string::npos)
          << logText(server);
      continue;
    }
    EXPECT_EQ(gateway.waiting(), kept);
    // Delivered already (in accounts too): the stop's proof is the newer one, the delivered
    // stamp the first.
    const std::string delivered = deliveredBefore(e.stage) ? "10:00:00.00" : "11:30:00.00";
    const int events = deliveredBefore(e.stage) ? 0 : 1;
    EXPECT_EQ(jobState(no), "10:15:00.00|" + delivered + "|NEW POD|" + std::to_string(events) + "|" +
                                (deliveredBefore(e.stage) ? "1" : "3"))
        << "the delivery is audited as the driver's";
  }
  EXPECT_EQ(text("SELECT GROUP_CONCAT(DISTINCT CHANGED_BY) FROM inv_audit"), "DRIVER 7");
}

// A job the office moved to accounts before its driver's device delivered it: the late
// delivery and its proof of delivery are taken as on a job in operations.
TEST_F(JobStages, ALateDeviceDeliveryOnAJobInAccountsIsTaken) {
  DeviceServer server(Variant::Msglane);
  server.open();
  putStage(1151, Stage::PickedUp);
  runOk("UPDATE inv SET STATUS = 'A' WHERE JOB_NO = 1151");
  gateway.reply("MsgType=D\nJobID=1151\nUID=7\nAtPos=2\nDate=" + Date::today().toSql() +
                "\nTime=16:45:00\nPOD=late pod\nRecvInfo=ok");
  readDeviceMessages(server);
  EXPECT_EQ(gateway.waiting(), 0);
  EXPECT_EQ(jobState(1151), "09:00:00.00|16:45:00.00|LATE POD|1|3");
  EXPECT_EQ(text("SELECT STATUS FROM inv WHERE JOB_NO = 1151"), "A") << "the job stays in accounts";
}

// A reply is known by its job and stop. When it names its driver (UID), that driver must
// have the job: another driver's reply and one on a job that is not there are refused and
// set aside with the reason, and change nothing. A reply that names no driver, and the
// driver's own reply on a job handed to an agent, are taken. A reply set aside is tried
// again once the office deletes its queue row.
TEST_F(JobStages, ARepliesDriverIfNamedMustHaveTheJob) {
  DeviceServer server(Variant::Msglane);
  server.open();
  const std::string today = Date::today().toSql();
  putStage(1201, Stage::Despatched);
  putStage(1202, Stage::Despatched);
  runOk("UPDATE inv SET AGENT_CODE = 'COASTAL' WHERE JOB_NO = 1202");
  struct Refused {
    const char* what;
    std::string message;
    Reason why;
  } refused[] = {
      {"another driver", "MsgType=D\nJobID=1201\nUID=8\nAtPos=2\nDate=" + today + "\nTime=11:00:00\nPOD=x",
       Reason::NotThisDriver},
      {"another driver's acceptance", "MsgType=A\nJobID=1201\nUID=8", Reason::NotThisDriver},
      {"a job that is not there", "MsgType=D\nJobID=1299\nUID=7\nAtPos=2\nDate=" + today + "\nTime=11:00:00",
       Reason::Cancelled},
  };
  const std::string before =
      jobState(1201) + "/" + jobState(1202) + text("SELECT IFNULL(MAX(TIME_ACCEPTED), '-') FROM inv");
  long long kept = 0;
  for (const Refused& c : refused) {
    const std::string reason = refusedFor(jobrules::messageOf(c.why));
    const long long sameReason = setAside(reason);
    gateway.reply(c.message);
    readDeviceMessages(server);
    EXPECT_EQ(gateway.waiting(), ++kept) << c.what;
    EXPECT_EQ(setAside(reason), sameReason + 1) << c.what;
    EXPECT_EQ(jobState(1201) + "/" + jobState(1202) + text("SELECT IFNULL(MAX(TIME_ACCEPTED), '-') FROM inv"),
              before)
        << c.what;
    EXPECT_NE(logText(server).find("refused: " + std::string(jobrules::messageOf(c.why))), std::string::npos)
        << c.what;
  }
  struct Taken {
    const char* what;
    std::uint32_t job;
    std::string message;
  } taken[] = {
      {"no driver named", 1201, "MsgType=P\nJobID=1201\nAtPos=1\nDate=" + today + "\nTime=10:40:00"},
      {"an agent's job", 1202, "MsgType=P\nJobID=1202\nUID=7\nAtPos=1\nDate=" + today + "\nTime=10:40:00"},
  };
  for (const Taken& c : taken) {
    gateway.reply(c.message);
    readDeviceMessages(server);
    EXPECT_EQ(gateway.waiting(), kept) << c.what;
    EXPECT_EQ(jobState(c.job).substr(0, 12), "10:40:00.00|") << c.what;
  }
  // The office puts driver 8 on the job and lets his delivery be tried again.
  putDriverLine(1201, 8);
  runOk(
      "DELETE FROM mdtxout WHERE MSG_TYPE = 'REPLY' AND XREF_NO = (SELECT MIN(ID) FROM ws_message_in WHERE "
      "MSG "
      "LIKE 'MsgType=D%UID=8%')");
  readDeviceMessages(server);
  EXPECT_EQ(gateway.waiting(), kept - 1);
  EXPECT_EQ(jobState(1201), "10:40:00.00|11:00:00.00|X|1|3");
}

class FleetStages : public JobStages {
 protected:
  void cycle(FleetLink& link) {
    service::CycleSteps steps;
    link.cycle(steps);
  }
  // The fleet system's text, applied by the next cycle.
  void receive(FakeFleetPeer& fleet, FleetLink& link, const std::string& packets) {
    fleet.send(packets);
    ASSERT_TRUE(link.waitForData(5000));
    cycle(link);
  }
  // tarnCon logged in to a fleet peer of our own, retrying once, with no delay between jobs.
  struct Tarn {
    FakeFleetPeer fleet;
    DeviceServer server{Variant::Tarn};
    std::optional<FleetLink> link;
  };
  void openTarn(Tarn& t) {
    t.server.open();
    t.server.delayBetweenJobs = 0;
    t.server.retryLimit = 1;
    t.link.emplace(t.server, writeFleetSettings(dir.path, t.fleet.port()));
    cycle(*t.link);
    ASSERT_TRUE(t.fleet.accept());
  }
  // The row's last sending before the delay between retries.
  void pastTheDelay(long long row) {
    runOk("UPDATE mdtxout SET MSG_SENT_DATE = CURDATE() - INTERVAL 1 DAY WHERE REC_ID = ?", {row});
  }
  // tarnCon's road for a stale message: sent and never confirmed (sent again once, so the
  // next retry pass gives the job up, unless short of the limit), confirmed and accepted
  // through the fleet system.
  StaleRoad fleetRoad(Tarn& tarn) {
    DeviceServer& server = tarn.server;
    FakeFleetPeer& fleet = tarn.fleet;
    FleetLink& link = *tarn.link;
    StaleRoad road;
    road.sendUnconfirmed = [this, &server, &link](std::uint32_t no, std::int16_t a, bool shortOfLimit) {
      cycle(link);  // sent, never confirmed
      const long long row = jobRowOf(no, a);
      if (!shortOfLimit) {
        pastTheDelay(row);
        cycle(link);  // sent again: the next pass gives it up
      }
      EXPECT_EQ(number("SELECT RETRY_COUNT FROM mdtxout WHERE REC_ID = ? AND MSG_STATUS = 'X'", {row}),
                shortOfLimit ? 0 : server.retryLimit);
      return row;
    };
    road.confirm = [this, &fleet, &link](std::uint32_t no) {
      cycle(link);
      receive(fleet, link, "UNIT9,2T,06,,," + std::to_string(jobRowOf(no, 9)) + "\\l\r\n");
    };
    road.meetLimit = [this, &fleet, &link](long long row) {
      (void)fleet.lines(100);
      pastTheDelay(row);
      cycle(link);
    };
    road.jobsSentTo = [this, &fleet, &link](std::uint32_t no, std::int16_t a) {
      cycle(link);
      const std::string unit = ",UNIT" + std::to_string(a) + ",";
      const std::string job = std::to_string(no);
      std::vector<std::string> sent;
      for (const std::string& line : fleet.lines(300))
        if (line.find(unit) != std::string::npos &&
            (line.find("J+" + job + "+") != std::string::npos ||
             line.find("MsgType=J|JobID=" + job + "|") != std::string::npos))
          sent.push_back(line);
      return sent;
    };
    road.accept = [this, &fleet, &link](std::uint32_t no) {
      receive(fleet, link, "UNIT9,2J,01,,," + std::to_string(no) + "\\l\r\n");
    };
    return road;
  }
};

// A device's acceptance, pick-up and delivery known by their job alone (no UID) are taken
// by every server, in the line form, the bar form and the fleet system's device messages,
// and the delivery is audited as the device's.
TEST_F(FleetStages, RepliesWithoutADriverIdAreTakenOnEveryServer) {
  FakeFleetPeer fleet;
  DeviceServer tarn(Variant::Tarn);
  tarn.open();
  FleetLink link(tarn, writeFleetSettings(dir.path, fleet.port()));
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  struct Case {
    Variant variant;
    long long job;
  } cases[] = {{Variant::Msglane, 123456}, {Variant::Quillo, 123457}, {Variant::Tarn, 123458}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.job));
    putStage(static_cast<std::uint32_t>(c.job), Stage::Despatched);
    const std::string job = std::to_string(c.job);
    const std::vector<std::vector<std::string>> messages = {
        {"MsgType=A", "JobID=" + job},
        {"MsgType=P", "JobID=" + job, "AtPos=1", "Date=2010-05-04", "Time=10:22:05"},
        {"MsgType=D", "JobID=" + job, "AtPos=2", "Date=2010-05-04", "Time=11:40:00", "POD=J SMITH"},
    };
    if (c.variant == Variant::Tarn) {
      std::string packets;
      for (const auto& pairs : messages) {
        std::string bar;
        for (const auto& p : pairs) bar += (bar.empty() ? "" : "|") + p;
        packets += ",2" + bar + "\\l\r\n";
      }
      receive(fleet, link, packets);
    } else {
      DeviceServer server(c.variant);
      server.open();
      for (const auto& pairs : messages) {
        std::string line;
        for (const auto& p : pairs)
          line += (line.empty() ? "" : c.variant == Variant::Msglane ? "\n" : "|") + p;
        gateway.reply(line);
      }
      readDeviceMessages(server);
      EXPECT_EQ(gateway.waiting(), 0);
    }
    EXPECT_NE(text("SELECT IFNULL(TIME_ACCEPTED, '-') FROM inv WHERE JOB_NO = ?", {c.job}), "-");
    EXPECT_EQ(text("SELECT CONCAT_WS('|', DATE_PICKED_UP, TIME_PICKED_UP, DATE_DELIVERED, TIME_DELIVERED, "
                   "POD_NAME) FROM inv WHERE JOB_NO = ?",
                   {c.job}),
              "2010-05-04|10:22:05.00|2010-05-04|11:40:00.00|J SMITH");
    EXPECT_EQ(text("SELECT GROUP_CONCAT(DISTINCT CHANGED_BY) FROM inv_audit WHERE JOB_NO = ?", {c.job}),
              "DEVICE");
  }
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE MSG_TYPE = 'REPLY'"), 0);
}

// The fleet's job statuses, written as the fleet system writes them (field 1 unused), at
// every stage: a job sent to a driver takes them, a delivered one (in accounts too) keeps
// its delivery; a booked job, a billed one and a quote refuse them, set aside.
TEST_F(FleetStages, FleetPickUpAndDeliveryAtEveryStage) {
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  FleetLink link(server, writeFleetSettings(dir.path, fleet.port()));
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  std::uint32_t no = 1300;
  std::string packets;
  for (const Expect& e : kDeviceTable) {
    putStage(++no, e.stage);
    packets +=
        ",2J,02,,," + std::to_string(no) + "\\l\r\n,2J,04,,," + std::to_string(no) + ",2,FLEET POD\\l\r\n";
  }
  std::vector<std::string> before;
  for (std::uint32_t n = 1301; n <= no; ++n) before.push_back(jobState(n));
  receive(fleet, link, packets);
  no = 1300;
  for (const Expect& e : kDeviceTable) {
    ++no;
    SCOPED_TRACE(std::string(jobrules::stageName(e.stage)));
    const std::string now = jobState(no);
    if (!e.applied) {
      EXPECT_EQ(now, before[no - 1301]);
      EXPECT_NE(logText(server).find("Fleet job status refused: " + std::string(jobrules::messageOf(e.why))),
                std::string::npos);
      EXPECT_EQ(setAside(refusedFor(jobrules::messageOf(e.why))), 2);
      continue;
    }
    if (deliveredBefore(e.stage)) {
      EXPECT_EQ(now, before[no - 1301]) << "a delivered job keeps its pick-up and delivery";
      continue;
    }
    // The fleet keeps the first pick-up.
    if (e.stage == Stage::PickedUp)
      EXPECT_EQ(now.substr(0, 12), "09:00:00.00|");
    else
      EXPECT_NE(now.substr(0, 2), "-|");
    EXPECT_NE(now.find("|FLEET POD|0|"), std::string::npos) << now << ": delivered, no event";
  }
}

// Field 1 of a job status packet names no one: empty, another driver's unit or a unit no
// driver has, the statuses are the job's, on its queue rows and its stamps.
TEST_F(FleetStages, FleetJobPacketsAreTakenWhateverTheirFirstField) {
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  server.retryLimit = 0;  // the queue rows keep the statuses the packets give
  FleetLink link(server, writeFleetSettings(dir.path, fleet.port()));
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  std::uint32_t no = 1400;
  for (const char* field1 : {"", "UNIT8", "UNIT99"}) {
    SCOPED_TRACE(field1);
    putStage(++no, Stage::Despatched);
    const long long row = putSentJobRow(no), n = no;
    const std::string job = std::to_string(no), head = std::string(field1) + ",2J,";
    auto queueRow = [&] {
      return text("SELECT CONCAT(MSG_STATUS, MSG_STATUS_DESCR) FROM mdtxout WHERE REC_ID = ?", {row});
    };
    receive(fleet, link, head + "-1,,," + job + "\\l\r\n");
    EXPECT_EQ(queueRow(), "XNOT Accepted");
    receive(fleet, link, head + "00,,," + job + "\\l\r\n");
    EXPECT_EQ(queueRow(), "AWaiting for Accept");
    receive(fleet, link, head + "01,,," + job + "\\l\r\n" + head + "02,,," + job + "\\l\r\n");
    EXPECT_EQ(queueRow(), "AWaiting for Delivery");
    EXPECT_NE(text("SELECT IFNULL(TIME_ACCEPTED, '-') FROM inv WHERE JOB_NO = ?", {n}), "-");
    receive(fleet, link, head + "04,,," + job + ",2,J SMITH\\l\r\n");
    EXPECT_NE(jobState(no).find("|J SMITH|0|"), std::string::npos) << jobState(no);
    EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO = ?", {n}), 0) << "delivered: its rows go";
  }
  EXPECT_EQ(logText(server).find("refused"), std::string::npos) << logText(server);
}

// A delivery reported again on a delivered job. The driver's device: the stop (the job's
// own or a leg) takes the newer time and proof of delivery, except that a report without a
// name keeps the name stored. The fleet system: nothing changes, its queue rows stay. The
// job's delivered stamp stays the first, and no second 'DELIVERY' event is raised.
TEST_F(FleetStages, ADeliveryReportedAgainOnADeliveredJob) {
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  FleetLink link(server, writeFleetSettings(dir.path, fleet.port()));
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  server.retryLimit = 0;  // the queue rows stay as they are
  const std::string today = Date::today().toSql();
  struct Case {
    std::uint32_t job;
    bool fleetPacket;
    int stop;
    const char* pod;
    const char* after;  // the stop's POD_NAME|TO_TIME
  } cases[] = {
      {1501, false, 2, "SECOND POD", "SECOND POD|11:30:00.00"},
      {1502, false, 2, "", "FIRST POD|11:30:00.00"},
      {1503, false, 3, "", "FIRST LEG POD|11:30:00.00"},
      {1504, true, 2, "SECOND POD", "FIRST POD|10:00:00.00"},
      {1505, true, 2, "", "FIRST POD|10:00:00.00"},
      {1506, true, 3, "SECOND POD", "FIRST LEG POD|09:30:00.00"},
  };
  std::string packets;
  for (const Case& c : cases) {
    putStage(c.job, Stage::Delivered);
    putLeg(c.job, 3, [&](auto& l) {
      l.TO_DATE = Date::today();
      l.TO_TIME = Time::fromHms(9, 30, 0);
      l.POD_NAME = "FIRST LEG POD";
    });
    (void)putSentJobRow(c.job);
    const std::string job = std::to_string(c.job), stop = std::to_string(c.stop);
    // The fleet's own status, or the driver's device reply that the fleet passes on.
    packets += c.fleetPacket
                   ? ",2J,04,,," + job + "," + stop + "," + c.pod + "\\l\r\n"
                   : ",2MsgType=D|JobID=" + job + "|UID=7|AtPos=" + stop + "|Date=" + today +
                         "|Time=11:30:00" + (*c.pod ? "|POD=" + std::string(c.pod) : "") + "\\l\r\n";
  }
  receive(fleet, link, packets);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.job));
    const long long no = c.job;
    EXPECT_EQ(text("SELECT CONCAT_WS('|', DATE_DELIVERED, TIME_DELIVERED) FROM inv WHERE JOB_NO = ?", {no}),
              today + "|10:00:00.00")
        << "the delivered stamp stays the first";
    EXPECT_EQ(number("SELECT COUNT(*) FROM inv_triggers WHERE JOB_NO = ?", {no}), 0);
    const std::string stop =
        c.stop == 2
            ? text("SELECT CONCAT_WS('|', POD_NAME, TO_TIME) FROM inv WHERE JOB_NO = ?", {no})
            : text("SELECT CONCAT_WS('|', POD_NAME, TO_TIME) FROM inv_foj WHERE JOB_NO = ? AND POSITION = 3",
                   {no});
    EXPECT_EQ(stop, c.after);
    EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO = ? AND MSG_TYPE = 'JOB'", {no}), 1)
        << "the job's queue row stays";
  }
}

// A job message reported unreachable too often gives the job back to the despatcher
// (no despatch or acceptance, pre-allocated to the driver, class "Unreachable", the
// driver's line removed) only while it is not delivered, in operations: a job picked up by
// hand meanwhile keeps its pick-up. A job delivered, in accounts or billed keeps its stamps
// and lines, and the log says why; the dead queue row goes either way.
TEST_F(JobStages, AJobIsGivenBackOnlyWhileItWaitsForItsPickUp) {
  DeviceServer server(Variant::Msglane);
  server.open();
  struct Case {
    Stage stage;
    Reason kept;  // Allowed: given back
  } cases[] = {
      {Stage::Despatched, Reason::Allowed},  {Stage::PickedUp, Reason::Allowed},
      {Stage::Delivered, Reason::Delivered}, {Stage::InAccounts, Reason::InAccounts},
      {Stage::Billed, Reason::Billed},
  };
  std::uint32_t no = 1600;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(jobrules::stageName(c.stage)));
    putStage(++no, c.stage);
    runOk("UPDATE inv SET DATE_ACCEPTED = CURDATE(), TIME_ACCEPTED = '08:30:00' WHERE JOB_NO = ?",
          {static_cast<long long>(no)});
    const long long row = putSentJobRow(no, server.retryLimit + 1);
    const std::string before = despatchOf(no);
    gateway.reply("MsgType=MSGSTATUS\nStatus=UNREACHABLE", row);
    readDeviceMessages(server);
    EXPECT_EQ(gateway.waiting(), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE REC_ID = ?", {row}), 0);
    if (c.kept == Reason::Allowed) {
      // A pick-up recorded stays: the goods are on a truck.
      EXPECT_EQ(despatchOf(no), c.stage == Stage::PickedUp ? "Unreachable|7|-|-|09:00:00.00|no line"
                                                           : "Unreachable|7|-|-|-|no line");
      continue;
    }
    EXPECT_EQ(despatchOf(no), before);
    EXPECT_NE(logText(server).find("Job " + std::to_string(no) +
                                   " not given back although driver 7 is unreachable: " +
                                   std::string(jobrules::messageOf(c.kept))),
              std::string::npos)
        << logText(server);
  }
}

// tarnCon's retry pass gives up a job whose message was never confirmed the same way: the
// job comes back to the despatcher without its driver's line, and the one the office
// picked up by hand meanwhile keeps its pick-up (the goods are on a truck).
TEST_F(FleetStages, TheRetryPassGivesBackAJobPickedUpByHandWithItsPickUp) {
  putStage(1701, Stage::Despatched);
  putStage(1702, Stage::Despatched);
  runOk("UPDATE inv SET DATE_PICKED_UP = CURDATE(), TIME_PICKED_UP = '09:10:00' WHERE JOB_NO = 1702");
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  server.retryLimit = 2;
  (void)putSentJobRow(1701, 2);
  (void)putSentJobRow(1702, 2);
  FleetLink link(server, writeFleetSettings(dir.path, fleet.port()));
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  cycle(link);
  EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO IN (1701, 1702) AND MSG_TYPE = 'JOB'"), 0);
  EXPECT_EQ(despatchOf(1701), "Unreachable|7|-|-|-|no line");
  EXPECT_EQ(despatchOf(1702), "Unreachable|7|-|-|09:10:00.00|no line");
}

// The device road: QuilloCon sends driver 7's job messages through the gateway, which
// reports them unreachable until the jobs are given back; his late delivery comes through
// the gateway too.
TEST_F(JobStages, AJobGivenBackByUnreachableReportsIsBookedAgain) {
  DeviceServer server(Variant::Quillo);
  server.open();
  const std::string today = Date::today().toSql();
  expectBookedAgain(
      1801,
      [&](const std::vector<std::uint32_t>& jobs) {
        sendPendingMessages(server);
        std::vector<long long> rows;
        for (const std::uint32_t no : jobs)
          rows.push_back(number("SELECT REC_ID FROM mdtxout WHERE JOB_NO = ? AND MSG_STATUS = 'X'",
                                {static_cast<long long>(no)}));
        for (int report = 0; report <= server.retryLimit + 1; ++report) {
          for (const long long row : rows) gateway.reply("MsgType=MSGSTATUS|Status=UNREACHABLE", row);
          readDeviceMessages(server);
        }
      },
      [&](std::uint32_t no) {
        gateway.reply("MsgType=D|JobID=" + std::to_string(no) + "|UID=7|AtPos=2|Date=" + today +
                      "|Time=11:30:00|POD=LATE POD");
        const long long waiting = gateway.waiting();
        readDeviceMessages(server);
        EXPECT_EQ(gateway.waiting(), waiting) << "the reply is kept";
      });
}

// The fleet road: tarnCon sends driver 7's job messages, which are never confirmed, and its
// retry pass gives the jobs back; his late delivery comes from his device through the
// fleet system.
TEST_F(FleetStages, AJobGivenBackByTheRetryPassIsBookedAgain) {
  FakeFleetPeer fleet;
  DeviceServer server(Variant::Tarn);
  server.open();
  server.delayBetweenJobs = 0;
  server.retryLimit = 1;
  FleetLink link(server, writeFleetSettings(dir.path, fleet.port()));
  cycle(link);
  ASSERT_TRUE(fleet.accept());
  const std::string today = Date::today().toSql();
  expectBookedAgain(
      1811,
      [&](const std::vector<std::uint32_t>& jobs) {
        const std::vector<db::Param> range{static_cast<long long>(jobs.front()),
                                           static_cast<long long>(jobs.back())};
        cycle(link);  // sent, never confirmed
        EXPECT_EQ(
            number("SELECT COUNT(*) FROM mdtxout WHERE MSG_STATUS = 'X' AND JOB_NO BETWEEN ? AND ?", range),
            3);
        // Each pass comes after the delay between retries: the first sends the rows again,
        // the second gives their jobs up.
        for (int pass = 0; pass <= server.retryLimit; ++pass) {
          runOk("UPDATE mdtxout SET MSG_SENT_DATE = CURDATE() - INTERVAL 1 DAY WHERE JOB_NO BETWEEN ? AND ?",
                range);
          cycle(link);
        }
      },
      [&](std::uint32_t no) {
        receive(fleet, link,
                ",2MsgType=D|JobID=" + std::to_string(no) + "|UID=7|AtPos=2|Date=" + today +
                    "|Time=11:30:00|POD=LATE POD\\l\r\n");
      });
}

// A job message of a driver who no longer holds the job alone, reported unreachable past
// the limit before the send step withdraws it (QuilloCon reads replies before it sends):
// the job stays with the driver who holds it now.
TEST_F(JobStages, AStaleUnreachableReportLeavesTheJobToItsNewDriver) {
  DeviceServer server(Variant::Quillo);
  server.open();
  const StaleRoad road = quilloRoad(server);
  expectStaleMessageLeavesTheJobToB(
      1900,
      {{"A taken off, having left", Desk::TakesOffADriverWhoLeft, 8, "9=90.00"},
       {"handed over before pick-up", Desk::HandsOverBeforePickup, 7, "7=45.00,9=45.00"}},
      road);
}

// A quote the desk allocated is given back like a job while it waits for its pick-up: its
// driver's device could not be reached, so no job row is left to send it again, and the
// device, which may have had it after all, is sent the withdrawal only.
TEST_F(JobStages, ADespatchedQuoteReportedUnreachableIsGivenBack) {
  DeviceServer server(Variant::Quillo);
  server.open();
  runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00')");
  putStage(1951, Stage::Quote);
  ASSERT_TRUE(despatch::allocateJobToDriver(1951, 7, Date::today(), Time::fromHms(8, 0, 0)));
  sendPendingMessages(server);
  ASSERT_EQ(gateway.take().size(), 1u);
  const long long row = jobRowOf(1951, 7);
  for (int report = 0; report <= server.retryLimit + 1; ++report) {
    gateway.reply("MsgType=MSGSTATUS|Status=UNREACHABLE", row);
    readDeviceMessages(server);
  }
  EXPECT_EQ(despatchOf(1951), "Unreachable|7|-|-|-|no line");
  EXPECT_EQ(text("SELECT STATUS FROM inv WHERE JOB_NO = 1951"), "Q") << "still a quote";
  EXPECT_EQ(text("SELECT GROUP_CONCAT(MSG_TYPE) FROM mdtxout WHERE JOB_NO = 1951"), "UNALLOCATE");
  sendPendingMessages(server);
  const auto sent = gateway.take();
  ASSERT_EQ(sent.size(), 1u) << "only the withdrawal goes";
  EXPECT_EQ(sent[0].msg.rfind("MsgType=C|", 0), 0u) << sent[0].msg;
}

// tarnCon's retry pass on a job message of a driver who no longer holds the job alone:
// at its limit the job stays with the driver who holds it now; short of it the message is
// not sent again. (A hand-over's withdrawal is sent before the pass, in the same tick.)
TEST_F(FleetStages, TheRetryPassLeavesAJobToItsNewDriver) {
  Tarn tarn;
  ASSERT_NO_FATAL_FAILURE(openTarn(tarn));
  const DeviceServer& server = tarn.server;
  const StaleRoad road = fleetRoad(tarn);
  expectStaleMessageLeavesTheJobToB(1920,
                                    {{"A taken off, having left", Desk::TakesOffADriverWhoLeft, 8, "9=90.00"},
                                     {"A taken off, having left, his row short of its limit",
                                      Desk::TakesOffADriverWhoLeft, 10, "9=90.00", true}},
                                    road);
  EXPECT_NE(logText(server).find("Job 1922 not sent again to driver 10: " +
                                 std::string(jobrules::messageOf(Reason::NotThisDriver))),
            std::string::npos)
      << logText(server);
}

// The desk allocates B while the device server's report on A's message, having read
// already, waits for the job: the report reads the line the desk committed.
TEST_F(JobStages, AGiveBackThatWaitedForTheJobSeesTheDriverTheDeskAllocated) {
  DeviceServer server(Variant::Quillo);
  server.open();
  const StaleRoad road = quilloRoad(server);
  expectAGiveBackThatWaitedToSeeB(2001, road, [&](long long row) {
    // A reply before it in the same work reads first.
    gateway.reply("MsgType=LOGOFF|UID=8");
    road.meetLimit(row);
  });
}

// The same wait on the fleet road: the retry pass reads the driver first.
TEST_F(FleetStages, ARetryPassThatWaitedForTheJobSeesTheDriverTheDeskAllocated) {
  Tarn tarn;
  ASSERT_NO_FATAL_FAILURE(openTarn(tarn));
  const StaleRoad road = fleetRoad(tarn);
  expectAGiveBackThatWaitedToSeeB(2011, road, road.meetLimit);
}

// The device server's report at A's limit and the desk's move at the same moment, fifty
// rounds each against the board's allocation and the pre-allocation run.
TEST_F(JobStages, AGiveBackMeetingTheDeskTakesNoJobFromItsNewDriver) {
  DeviceServer server(Variant::Quillo);
  server.open();
  server.retryLimit = 0;
  const StaleRoad road = quilloRoad(server);
  raceEveryDeskMove(2100, road);
}

// The fleet's retry pass at A's limit and the desk's move at the same moment.
TEST_F(FleetStages, ARetryPassMeetingTheDeskTakesNoJobFromItsNewDriver) {
  Tarn tarn;
  ASSERT_NO_FATAL_FAILURE(openTarn(tarn));
  raceEveryDeskMove(2300, fleetRoad(tarn));
}

// A driver taken off and allocated again before the send step withdrew his old message:
// the old row's last report before its limit leaves him the job (QuilloCon reads replies
// before it sends).
TEST_F(JobStages, AnOldMessageOfADriverAllocatedAgainLeavesHimTheJob) {
  DeviceServer server(Variant::Quillo);
  server.open();
  const StaleRoad road = quilloRoad(server);
  expectAnOldMessageToLeaveHimTheJob(2501, server, road, road.meetLimit);
}

// The same on the fleet road, by the fleet system's own report on the old row, which the
// service applies before it sends.
TEST_F(FleetStages, AnOldMessageOfADriverAllocatedAgainLeavesHimTheJob) {
  Tarn tarn;
  ASSERT_NO_FATAL_FAILURE(openTarn(tarn));
  FakeFleetPeer& fleet = tarn.fleet;
  DeviceServer& server = tarn.server;
  FleetLink& link = *tarn.link;
  StaleRoad road = fleetRoad(tarn);
  auto unreachable = [&](long long row) {
    (void)fleet.lines(100);  // what was sent before
    receive(fleet, link, "UNIT7,2T,-1,,," + std::to_string(row) + "\\l\r\n");
  };
  // At its limit after the second sending, the row's next report is one short of giving
  // the job up: that report is the last it may take.
  const auto send = road.sendUnconfirmed;
  road.sendUnconfirmed = [&, send](std::uint32_t no, std::int16_t a, bool shortOfLimit) {
    const long long row = send(no, a, shortOfLimit);
    unreachable(row);
    return row;
  };
  expectAnOldMessageToLeaveHimTheJob(2511, server, road, unreachable);
}

// A device's delivery at the job's last open leg waits for the job while another
// connection holds it and changes it: the desk enters the pick-up and the delivery by hand,
// or another copy of the device server takes the other leg's delivery. A reply before it
// in the same work has read already. The delivery reads the job and its legs as that
// connection committed them: its audit records only what the device changed (the desk's
// delivery stays the desk's), and the job, now picked up and delivered at every stop, is
// recorded complete.
TEST_F(JobStages, ADeliveryThatWaitedForTheJobReadsWhatWasCommitted) {
  DeviceServer server(Variant::Quillo);
  server.open();
  runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00')");
  const std::string today = Date::today().toSql();
  struct Case {
    const char* name;
    std::uint8_t lastLeg;                     // legs 3 up to it; the device delivers it last
    bool devicePicksUp;                       // the device reports the pick-up before
    std::function<bool(std::uint32_t)> move;  // in the work that holds the job
    const char* job;                          // pick-up|delivered|POD afterwards
    int deviceAudit;                          // audit rows of the device's last delivery
  } cases[] = {
      {"the desk enters the pick-up and the delivery", 3, false,
       [](std::uint32_t no) {
         return despatch::writePickup(no, Date::today(), Time::fromHms(9, 0, 0)) &&
                despatch::writeDelivery(no, Date::today(), Time::fromHms(10, 0, 0), "DESK POD");
       },
       "09:00:00.00|10:00:00.00|DESK POD", 0},
      {"another copy of the server takes the other leg's delivery", 4, true,
       [](std::uint32_t no) {
         db::Work work;
         jobrules::StopDelivery leg;
         leg.position = 3;
         leg.day = Date::today();
         leg.at = Time::fromHms(10, 5, 0);
         leg.pod = "LEG THREE";
         bool delivered = false;
         return jobrules::stampDeviceDelivery(work, no, leg, delivered) && !delivered && work.finish().done;
       },
       "08:45:00.00|10:15:00.00|STOP TWO", 2},
  };
  std::uint32_t no = 2700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putTodaysJob(++no);
    const std::string job = std::to_string(no);
    for (std::uint8_t pos = 3; pos <= c.lastLeg; ++pos)
      putLeg(no, pos, [](auto& l) {
        l.TO_DET1 = "Another drop";
        l.TO_LOC = "RYDE";
        l.TO_ACTION = "P";  // no signature is asked for at any stop
      });
    runOk("UPDATE inv SET TO_ACTION = 'P' WHERE JOB_NO = ?", {static_cast<long long>(no)});
    ASSERT_TRUE(despatch::allocateJobToDriver(no, 7, Date::today(), Time::fromHms(8, 0, 0)));
    // The device delivers the job's own stop; a leg is still open, so the job is not
    // delivered yet.
    if (c.devicePicksUp)
      gateway.reply("MsgType=P|JobID=" + job + "|UID=7|AtPos=1|Date=" + today + "|Time=08:45:00");
    gateway.reply("MsgType=D|JobID=" + job + "|UID=7|AtPos=2|Date=" + today + "|Time=09:30:00|POD=STOP TWO");
    readDeviceMessages(server);
    ASSERT_EQ(text("SELECT CONCAT_WS('|', IFNULL(TO_TIME, '-'), IFNULL(TIME_DELIVERED, '-')) FROM inv WHERE "
                   "JOB_NO = ?",
                   {static_cast<long long>(no)}),
              "09:30:00.00|-");
    const long long deviceAudit =
        number("SELECT COUNT(*) FROM inv_audit WHERE JOB_NO = ? AND CHANGED_BY = 'DRIVER 7'",
               {static_cast<long long>(no)});
    const DeskHeld other = whileTheDeskHoldsTheJob(
        no, /*devicesInUse=*/false, [&] { return c.move(no); },
        [&] {
          gateway.reply("MsgType=LOGOFF|UID=8");  // read first, in the same work
          gateway.reply("MsgType=D|JobID=" + job + "|UID=7|AtPos=" + std::to_string(c.lastLeg) +
                        "|Date=" + today + "|Time=10:15:00|POD=LEG POD");
          readDeviceMessages(server);
        });
    EXPECT_TRUE(other.sawTheWait) << "the delivery never waited for the job";
    EXPECT_TRUE(other.moved && other.committed);
    EXPECT_EQ(gateway.waiting(), 0);
    EXPECT_EQ(
        text("SELECT CONCAT_WS('|', TIME_PICKED_UP, TIME_DELIVERED, POD_NAME) FROM inv WHERE JOB_NO = ?",
             {static_cast<long long>(no)}),
        c.job);
    EXPECT_EQ(text("SELECT CONCAT_WS('|', TO_TIME, POD_NAME) FROM inv_foj WHERE JOB_NO = ? AND POSITION = ?",
                   {static_cast<long long>(no), static_cast<int>(c.lastLeg)}),
              "10:15:00.00|LEG POD");
    EXPECT_EQ(number("SELECT COUNT(*) FROM inv_audit WHERE JOB_NO = ? AND CHANGED_BY = 'DRIVER 7'",
                     {static_cast<long long>(no)}),
              deviceAudit + c.deviceAudit)
        << "the device's audit holds what the device changed";
    EXPECT_EQ(number("SELECT COUNT(*) FROM completedjobs WHERE JOB_NO = ?", {static_cast<long long>(no)}), 1)
        << "the job is complete";
  }
}

// A withdrawal takes the driver's rows of the job queued before it (by row id, the order
// the desk wrote them), whatever the writing desktops' clocks stamped them with: an unsent
// job row goes with it and the device never hears of the job; a sent one goes and only
// the withdrawal is sent. A job row queued after it (the driver allocated again) stays his
// and reaches his device, also when it is stamped in the same hundredth or by a desktop
// whose clock runs behind; the withdrawal it outdates is never sent. Each row's stamp is set as such a
// desktop would have written it.
TEST_F(JobStages, AWithdrawalTakesTheRowsQueuedBeforeItWhateverTheirClocks) {
  DeviceServer server(Variant::Quillo);
  server.open();
  runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00')");
  constexpr const char* kWithdrawn = "12:00:00.50";  // the withdrawal's stamp
  struct Case {
    const char* name;
    bool sentFirst;      // the first job row went to the device before the withdrawal
    const char* first;   // the first job row's stamp
    const char* again;   // nullptr: not allocated again; otherwise the new job row's stamp
    const char* device;  // what the device gets after the withdrawal, in order
  } cases[] = {
      {"an unsent job row stamped after it", false, "12:01:00.00", nullptr, ""},
      {"a sent job row stamped after it", true, "12:01:00.00", nullptr, "W"},
      {"allocated again in the same hundredth", true, "11:00:00.00", kWithdrawn, "J2"},
      {"allocated again by a desktop whose clock runs behind", true, "11:00:00.00", "11:59:00.00", "J2"},
      {"allocated again before anything was sent, the clock behind", false, "11:00:00.00", "11:59:00.00",
       "J2"},
  };
  std::uint32_t no = 2600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putTodaysJob(++no);
    const long long job = no;
    ASSERT_TRUE(despatch::allocateJobToDriver(no, 7, Date::today(), Time::fromHms(8, 0, 0)));
    const long long j1 = jobRowOf(no, 7);
    runOk("UPDATE mdtxout SET MSG_TIME_CREATED = ? WHERE REC_ID = ?", {std::string(c.first), j1});
    if (c.sentFirst) {
      sendPendingMessages(server);
      (void)gateway.take();
    }
    ASSERT_EQ(despatch::takeDriverOffJob(no, 7), despatch::DeskWrite::Done);
    const long long w =
        number("SELECT MAX(REC_ID) FROM mdtxout WHERE JOB_NO = ? AND MSG_TYPE = 'UNALLOCATE'", {job});
    runOk("UPDATE mdtxout SET MSG_TIME_CREATED = ? WHERE REC_ID = ?", {std::string(kWithdrawn), w});
    long long j2 = 0;
    if (c.again) {
      ASSERT_TRUE(despatch::allocateJobToDriver(no, 7, Date::today(), Time::fromHms(9, 0, 0)));
      j2 = jobRowOf(no, 7);
      ASSERT_GT(j2, w);
      runOk("UPDATE mdtxout SET MSG_TIME_CREATED = ? WHERE REC_ID = ?", {std::string(c.again), j2});
    }
    std::vector<std::string> toDevice;
    for (int tick = 0; tick < 2; ++tick) {
      sendPendingMessages(server);
      for (const GatewayRow& r : gateway.take())
        if (r.refId == j1 || r.refId == w || r.refId == j2)
          toDevice.push_back(r.refId == j1 ? "J1" : r.refId == w ? "W" : "J2");
    }
    std::string sent;
    for (const std::string& m : toDevice) sent += (sent.empty() ? "" : ",") + m;
    EXPECT_EQ(sent, c.device);
    // The first job row goes with the withdrawal sent; one the withdrawal's newer job row
    // outdates stays until its report closes it.
    EXPECT_EQ(number("SELECT COUNT(*) FROM mdtxout WHERE REC_ID = ?", {j1}), c.again && c.sentFirst ? 1 : 0)
        << "the first job row";
    EXPECT_EQ(jobRowOf(no, 7), j2) << "a job row queued after the withdrawal stays his";
  }
}

}  // namespace
