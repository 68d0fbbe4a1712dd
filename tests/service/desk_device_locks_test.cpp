// The despatch desk and a device server at once, each on its own connection. What the
// desk holds while it works never waits for a person, and the pre-allocation run holds
// the marked jobs alone: a device's pick-up of another driver's job goes through while
// the run is stopped inside its work or its warning is showing. A unit of work the server
// undoes as a deadlock's victim (a real deadlock, made by a session that holds what the
// unit needs next and then asks for what the unit holds) is run again, whole, before
// anyone is told; one that keeps being undone is told once after its tries.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "jobs/despatch/boards/allocation_steps.h"
#include "platform/base/picture.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "tests/service/device_fixture.h"

using namespace vok;
using namespace vok::test;
using namespace vok::devices;

static auto* const deskDeviceLocksTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices"));

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLineRefused =
    "Job could not be allocated to driver as update failed. Please try again.";
constexpr const char* kAllocationFailed =
    "Some records could not be updated. Allocation has failed. Please try again.";

// A scripted source that runs `onMessage` while a message whose text starts with `text`
// is showing, before it is answered as the script says.
class WatchingScript : public ui::ScriptedEventSource {
 public:
  unsigned message(const ui::MessageRequest& r) override {
    if (onMessage && r.text.rfind(text, 0) == 0) onMessage();
    return ui::ScriptedEventSource::message(r);
  }
  std::string text;
  std::function<void()> onMessage;
};

// Counts this database's other sessions whose running statement is like `like`.
long long waitingLike(db::Connection& c, const std::string& like) {
  db::Statement st(c);
  if (!st.run("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND ID <> "
              "CONNECTION_ID() AND COMMAND IN ('Query', 'Execute') AND INFO LIKE ?",
              {like}) ||
      !st.fetch())
    return -1;
  return st.integer(1).value_or(-1);
}

// Deadlocks the server has found since it started (all databases).
long long deadlocksSoFar() {
  db::Statement st;
  if (!st.run("SHOW GLOBAL STATUS LIKE 'Innodb_deadlocks'") || !st.fetch()) return -1;
  return std::stoll(st.text(2).value_or("-1"));
}

// Sessions of their own that make a unit of work (run on the test's thread) the victim of
// a real deadlock, `rounds` times in a row. Each round a new session changes rows of its
// own (so that it is the heavier of the two, and the server undoes the unit), takes
// `hold` (what the unit asks for after it holds the job), lets the round before go (whose
// session held the job, so the unit's next try, waiting for the job, gets it), and waits
// until the server shows the unit's statement like `waitsAt` waiting; then it asks for
// the job's row: the server finds the cycle and undoes the unit. The last session lets go
// once the unit is done or after its tries are used up.
class Deadlocker {
 public:
  Deadlocker(std::uint32_t jobNo, std::string hold, std::string waitsAt, int rounds)
      : jobNo_(jobNo), hold_(std::move(hold)), waitsAt_(std::move(waitsAt)), rounds_(rounds) {}

  // Starts the rounds on a thread of their own, once the first session holds `hold`.
  void start() {
    thread_ = std::thread([this] { run(); });
    while (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Waits for the rounds (the last session has let go).
  void finish() {
    if (thread_.joinable()) thread_.join();
  }
  // Rounds in which the session got the job (the server undid the unit, not the session).
  int unitUndone() const { return undone_; }
  std::vector<std::string> problems;

 private:
  void run() {
    std::vector<std::unique_ptr<db::Connection>> sessions;
    db::Connection watch;
    if (!watch.connect(db::Connection::defaultConnectionString())) {
      problems.push_back("no watching session");
      ready_ = true;
      return;
    }
    for (int round = 1; round <= rounds_; ++round) {
      auto session = std::make_unique<db::Connection>();
      db::Statement ballast(*session), hold(*session);
      std::string rows;
      for (int i = 0; i < 200; ++i)
        rows += std::string(i ? "," : "") + "(" + std::to_string(round * 1000 + i) + ")";
      if (!session->connect(db::Connection::defaultConnectionString()) || !session->begin() ||
          !ballast.run("INSERT INTO lock_ballast (ID) VALUES " + rows) || !hold.run(hold_)) {
        problems.push_back("round " + std::to_string(round) + ": " + session->lastError().describe());
        ready_ = true;
        return;
      }
      hold.closeCursor();
      ready_ = true;
      if (!sessions.empty()) (void)sessions.back()->rollback();  // the unit's next try gets the job
      sessions.push_back(std::move(session));
      bool waiting = false;
      for (const auto until = Clock::now() + std::chrono::seconds(30); !waiting && Clock::now() < until;) {
        waiting = waitingLike(watch, waitsAt_) > 0;
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (!waiting) {
        problems.push_back("round " + std::to_string(round) + ": the unit never waited at " + waitsAt_);
        break;
      }
      db::Statement job(*sessions.back());
      if (job.run("SELECT JOB_NO FROM inv WHERE JOB_NO = ? FOR UPDATE", {static_cast<long long>(jobNo_)}))
        ++undone_;
      else
        problems.push_back("round " + std::to_string(round) +
                           ": the session was undone: " + job.error().describe());
    }
    // The unit's next try waits for the job (or it has given up): let it go.
    if (!sessions.empty()) (void)sessions.back()->rollback();
  }

  std::uint32_t jobNo_;
  std::string hold_;
  std::string waitsAt_;
  int rounds_;
  std::atomic<int> undone_{0};
  std::atomic<bool> ready_{false};
  std::thread thread_;
};

class DeskDeviceLocks : public DeviceServerTest {
 protected:
  void SetUp() override {
    DeviceServerTest::SetUp();
    runOk("CREATE TABLE IF NOT EXISTS lock_ballast (ID INT PRIMARY KEY) ENGINE=InnoDB");
    runOk("DELETE FROM lock_ballast");
    for (const char* t : {"mdtxout", "inv_audit", "inv_triggers"}) runOk(std::string("DELETE FROM ") + t);
    putDeviceDriver(7);
    putDeviceDriver(9);
    runOk(
        "INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (7, CURDATE(), '06:00:00'), (9, "
        "CURDATE(), '06:00:00')");
    previous_ = ui::setEventSource(&script);
  }
  void TearDown() override {
    ui::setEventSource(previous_);
    EXPECT_EQ(script.problems(), std::vector<std::string>{});
    DeviceServerTest::TearDown();
  }
  // Job `no` of today at 90.00, allocated at the desk to `driver` (despatched, his line).
  void putAllocated(std::uint32_t no, std::int16_t driver) {
    putTodaysJob(no);
    runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {static_cast<long long>(no)});
    ASSERT_TRUE(despatch::allocateJobToDriver(no, driver, Date::today(), Time::fromHms(8, 0, 0)));
  }
  // Job `no` at 90.00, dated `offset` days from today and marked for driver `driver`.
  void putMarked(std::uint32_t no, int offset, std::int16_t driver) {
    putTodaysJob(no);
    runOk("UPDATE inv SET INV_CHG = 90, JOB_DATE = CURDATE() + INTERVAL ? DAY WHERE JOB_NO = ?",
          {offset, static_cast<long long>(no)});
    ASSERT_EQ(despatch::markPreAllocation(no, driver), despatch::DeskWrite::Done);
  }
  // Driver 7's device reports the pick-up of job `no`, read by the server on this thread's
  // connection, which waits for a lock at most a second; how long the reading took.
  Clock::duration pickUp(std::uint32_t no) {
    (void)db::Connection::forThread().execute("SET SESSION innodb_lock_wait_timeout = 1");
    gateway.reply("MsgType=P\nJobID=" + std::to_string(no) +
                  "\nUID=7\nAtPos=1\nDate=" + Date::today().toSql() + "\nTime=10:15:00");
    const auto from = Clock::now();
    readDeviceMessages(server);
    const Clock::duration took = Clock::now() - from;
    (void)db::Connection::forThread().execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
    return took;
  }
  std::string pickedUpAt(std::uint32_t no) {
    return text("SELECT IFNULL(TIME_PICKED_UP, '-') FROM inv WHERE JOB_NO = ?", {static_cast<long long>(no)});
  }
  // Where the job stands: its mark, whether it is despatched, the drivers' shares.
  std::string holding(std::uint32_t no) {
    return text(
        "SELECT CONCAT_WS('|', PRE_ALLOCATED_DRIVER, IF(TIME_DESPATCHED IS NULL, '-', 'despatched'), "
        "IFNULL((SELECT GROUP_CONCAT(CONCAT(DRIVER_CODE, '=', JOB_REVENUE) ORDER BY DRIVER_CODE) FROM "
        "inv_driv d WHERE d.JOB_NO = i.JOB_NO), 'no line')) FROM inv i WHERE JOB_NO = ?",
        {static_cast<long long>(no)});
  }
  long long jobRows(std::uint32_t no, std::int16_t driver) {
    return number("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO = ? AND DRIVER = ? AND MSG_TYPE = 'JOB'",
                  {static_cast<long long>(no), static_cast<int>(driver)});
  }
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> out;
    for (const ui::MessageRecord& m : script.messages()) out.push_back(m.text);
    return out;
  }

  WatchingScript script;
  ui::EventSource* previous_ = nullptr;
  DeviceServer server{Variant::Msglane};
};

// Driver 9's pre-allocation run is stopped where it waits for a person (its warning of a
// day driver 9 is not logged on for) or inside its work (another session holds the place
// of its first job's driver line). Meanwhile driver 7's device picks up job 500, which
// has nothing to do with the run, on the server's own connection: it goes through at
// once (and while the warning shows, the run holds no job at all). The run then despatches the job it can and
// leaves the other marked; a second run, the driver logged on for that day, has nothing to warn about and
// despatches it.
TEST_F(DeskDeviceLocks, APreAllocationRunHoldsOnlyItsMarkedJobs) {
  enum class Stop { AtItsWarning, InsideItsWork };
  struct Case {
    const char* name;
    Stop stop;
    std::uint32_t first;
  };
  const Case cases[] = {{"at its warning", Stop::AtItsWarning, 500},
                        {"inside its work", Stop::InsideItsWork, 510}};
  server.open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t theirs = c.first, marked = c.first + 1, later = c.first + 2;
    putAllocated(theirs, 7);
    putMarked(marked, 0, 9);
    putMarked(later, 3, 9);
    const std::string warning = "Driver is not logged on for " + formatDate(Date::today() + 3, "@d6");
    script.answerAlways(warning, Button::Ok);

    std::string during = "not run";
    Clock::duration took{};
    const auto pickUpElsewhere = [&] {
      std::thread device([&] {
        GLO.MDT_SYSTEM = "Y";
        took = pickUp(theirs);
        during = pickedUpAt(theirs);
        db::Connection::forThread().disconnect();
      });
      device.join();
    };
    despatch::PreAllocatedRun run;
    if (c.stop == Stop::AtItsWarning) {
      // While the warning shows, the run holds nothing: another despatcher marks again the
      // very job it warns of, at once.
      std::optional<despatch::DeskWrite> markedAgain;
      script.text = warning;
      script.onMessage = [&] {
        pickUpElsewhere();
        std::thread desk([&] {
          GLO.LOGIN_ID = "OTHER";
          (void)db::Connection::forThread().execute("SET SESSION innodb_lock_wait_timeout = 1");
          markedAgain = despatch::markPreAllocation(later, 9);
          db::Connection::forThread().disconnect();
        });
        desk.join();
      };
      run = despatch::allocatePreAllocatedJobs(9, Time::fromHms(11, 0, 0));
      script.onMessage = nullptr;
      EXPECT_EQ(markedAgain, despatch::DeskWrite::Done) << "the job warned of was still held";
    } else {
      db::Connection holder;
      ASSERT_TRUE(holder.connect(db::Connection::defaultConnectionString()) && holder.begin());
      db::Statement hold(holder);
      ASSERT_TRUE(
          hold.run("SELECT * FROM inv_driv WHERE JOB_NO = ? FOR UPDATE", {static_cast<long long>(marked)}));
      hold.closeCursor();
      std::thread desk([&] {
        GLO.MDT_SYSTEM = "Y";
        GLO.LOGIN_ID = "DESK";
        ui::setEventSource(&script);
        run = despatch::allocatePreAllocatedJobs(9, Time::fromHms(11, 0, 0));
        db::Connection::forThread().disconnect();
      });
      db::Connection watch;
      ASSERT_TRUE(watch.connect(db::Connection::defaultConnectionString()));
      bool inside = false;
      for (const auto until = Clock::now() + std::chrono::seconds(30); !inside && Clock::now() < until;)
        if (!(inside = waitingLike(watch, "INSERT INTO inv_driv%") > 0))
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_TRUE(inside) << "the run never reached its driver line";
      pickUpElsewhere();
      (void)holder.rollback();
      desk.join();
    }
    EXPECT_EQ(during, "10:15:00.00") << "the device's pick-up waited for the run ("
                                     << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                     << " ms)";
    EXPECT_EQ(gateway.waiting(), 0) << "the pick-up is applied, not kept";

    EXPECT_TRUE(run.committed);
    EXPECT_EQ(run.allocated, 1);
    EXPECT_EQ(run.skipped, 1);
    EXPECT_EQ(holding(marked), "0|despatched|9=90.00");
    EXPECT_EQ(jobRows(marked, 9), 1);
    EXPECT_EQ(holding(later), "9|-|no line") << "still marked";
    EXPECT_EQ(holding(theirs), "0|despatched|7=90.00") << "driver 7's job is his";

    // Logged on for that day, nothing to warn about: the next run despatches it.
    runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE) VALUES (9, CURDATE() + INTERVAL 3 DAY)");
    const std::size_t told = script.messages().size();
    const despatch::PreAllocatedRun next = despatch::allocatePreAllocatedJobs(9, Time::fromHms(12, 0, 0));
    EXPECT_TRUE(next.committed);
    EXPECT_EQ(next.allocated, 1);
    EXPECT_EQ(next.skipped, 0);
    EXPECT_EQ(script.messages().size(), told) << "nothing told";
    EXPECT_EQ(holding(later), "0|despatched|9=90.00");
    EXPECT_EQ(jobRows(later, 9), 1);
    EXPECT_EQ(holding(marked), "0|despatched|9=90.00") << "not despatched twice";
    EXPECT_EQ(jobRows(marked, 9), 1);
    runOk("DELETE FROM drivlog WHERE LOG_DATE > CURDATE()");
  }
}

// The desk's allocation of job 600 meets a session that holds the place of its driver line
// and then asks for the job: the server undoes the allocation as the deadlock's victim.
// Run again, it goes through whole: one line, one split, one device row, one audit row,
// nothing told. Undone on each of its tries, it is told once, in the last try's words
// (its refused line, then the allocation's failure), and nothing of it is stored.
TEST_F(DeskDeviceLocks, AnAllocationUndoneAsADeadlocksVictimIsRunAgain) {
  struct Case {
    const char* name;
    int rounds;  // tries undone
    bool stands;
  };
  const Case cases[] = {{"undone once", 1, true}, {"undone on every try", 3, false}};
  std::uint32_t no = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putTodaysJob(++no);
    runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {static_cast<long long>(no)});
    runOk("DELETE FROM lock_ballast");
    const long long before = deadlocksSoFar();
    const std::size_t told = script.messages().size();
    script.answerAlways(kAllocationFailed, Button::Ok);
    script.answerAlways(kLineRefused, Button::Ok);
    Deadlocker other(no, "SELECT * FROM inv_driv WHERE JOB_NO = " + std::to_string(no) + " FOR UPDATE",
                     "INSERT INTO inv_driv%", c.rounds);
    other.start();
    const bool allocated = despatch::allocateJobToDriver(no, 9, Date::today(), Time::fromHms(10, 0, 0));
    other.finish();
    EXPECT_EQ(other.problems, std::vector<std::string>{});
    EXPECT_EQ(other.unitUndone(), c.rounds);
    EXPECT_GE(deadlocksSoFar() - before, c.rounds);
    EXPECT_EQ(allocated, c.stands);
    const std::vector<std::string> all = messageTexts();
    const std::vector<std::string> shown(all.begin() + static_cast<long>(told), all.end());
    // Undone on every try: the last try's refused line, then the allocation's failure.
    const std::vector<std::string> expected =
        c.stands ? std::vector<std::string>{} : std::vector<std::string>{kLineRefused, kAllocationFailed};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(holding(no), c.stands ? "0|despatched|9=90.00" : "0|-|no line");
    EXPECT_EQ(jobRows(no, 9), c.stands ? 1 : 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM inv_audit WHERE JOB_NO = ?", {static_cast<long long>(no)}),
              c.stands ? 1 : 0);
  }
}

// Driver 7's device picks up job 700 while a session holds his driver line and then asks
// for the job the server's chunk holds: the server undoes the chunk, which runs again and
// applies the pick-up in the same reading, with nothing logged as failed and the reply's
// traffic logged once.
TEST_F(DeskDeviceLocks, ADeviceReplyUndoneAsADeadlocksVictimIsRunAgain) {
  server.open();
  putAllocated(700, 7);
  const long long before = deadlocksSoFar();
  Deadlocker other(700, "SELECT * FROM inv_driv WHERE JOB_NO = 700 AND DRIVER_CODE = 7 FOR UPDATE",
                   "%FROM `inv_driv`%FOR UPDATE%", 1);
  other.start();
  (void)pickUp(700);
  other.finish();
  EXPECT_EQ(other.problems, std::vector<std::string>{});
  EXPECT_EQ(other.unitUndone(), 1);
  EXPECT_GE(deadlocksSoFar() - before, 1);
  EXPECT_EQ(pickedUpAt(700), "10:15:00.00");
  EXPECT_EQ(gateway.waiting(), 0) << "the reply is applied, not kept for the next cycle";
  const std::string log = fileText(server.logFileName());
  EXPECT_EQ(log.find("SQL"), std::string::npos) << log;
  EXPECT_EQ(log.find("kept for the next cycle"), std::string::npos) << log;
  const std::string traffic = "JobID=700";
  const auto first = log.find(traffic);
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(traffic, first + 1), std::string::npos) << "logged once\n" << log;
}

}  // namespace
