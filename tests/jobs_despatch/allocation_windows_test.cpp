// Allocation of jobs to drivers: one job at a time (with the driver log and device
// questions, the revenue split, the cost and the rollback of a refused line), the
// pre-allocation mark, and the despatch of every job marked for one driver.
#include "jobs/despatch/boards/allocation_windows.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "platform/base/picture.h"
#include "platform/db/statement.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_despatch/despatch_booking_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

static auto* const allocationWindowsTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("despatch_allocation"));

namespace {

using V = std::vector<std::string>;

class AllocationTest : public ScriptedBookingTest {
 protected:
  void SetUp() override {
    ScriptedBookingTest::SetUp();
    reset();
  }
  void reset() {
    emptyTables({"INV", "INV_FOJ", "INV_DRIV", "INV_AUDIT", "INV_ADDC", "MDTXOUT", "DRIVFILE", "DRIVLOG"});
    GLO.MDT_SYSTEM = "Y";
  }
  // A current driver of branch "MEL"; `device` is its MDT_FLAG.
  static void putMelbourneDriver(std::int16_t code, const char* device) {
    putDevicedDriver(code, device, Date(), "MEL");
  }
  // A log row for the day; `device` gives the device's log-on time too.
  void logOn(std::int16_t driver, Date date, bool device = true) {
    runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, MDT_LOG_ON) VALUES (?, ?, ?)",
          {static_cast<int>(driver), date.toSql(), device ? db::Param("07:00:00") : db::Param()});
  }
  // Job `no` of `date`, charge 90.00, pre-allocated to `mark`.
  void putOpenJob(std::uint32_t no, Date date, std::int16_t mark = 0) {
    putJob(no, [&](dict::INV_Record& j) {
      j.JOB_DATE = date;
      j.INV_CHG = dec("90.00");
      j.FR_LOC = "PORT";
      j.TO_LOC = "CITY";
      j.TIME_READY = hm(8, 30);
      j.PRE_ALLOCATED_DRIVER = mark;
      j.MANUALLY_COSTED = "Y";
      j.INV_COST = dec("12.50");
    });
  }
  static std::string job(std::uint32_t no) {
    return text(
        "SELECT CONCAT_WS('/', COALESCE(DATE_DESPATCHED = CURDATE(), '-'), COALESCE(TIME_DESPATCHED, '-'), "
        "PRE_ALLOCATED_DRIVER, INV_COST) FROM inv WHERE JOB_NO = ?",
        {no});
  }
  static std::string shares(std::uint32_t no) {
    return text(
        "SELECT COALESCE(GROUP_CONCAT(CONCAT(DRIVER_CODE, '=', JOB_REVENUE) ORDER BY DRIVER_CODE), '') FROM "
        "inv_driv WHERE JOB_NO = ?",
        {no});
  }
  static V deviceRows() {
    return column(
        "SELECT CONCAT_WS('/', DRIVER, MSG_TYPE, MSG_SENT_FLAG, JOB_NO, COALESCE(JOB_DATE, '-'), "
        "COALESCE(TIME_READY, '-'), MDT_ID, MSG_STATUS_DESCR, SENT_BY, COALESCE(MSG_DATA, '')) FROM mdtxout "
        "ORDER BY REC_ID");
  }
  static V messagesSince(const ScriptedEventSource& s, std::size_t from) {
    V out;
    const auto all = s.messages();
    for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].text);
    return out;
  }
};

const Date kDay = Date::fromYmd(2026, 3, 2);

// Allocation asks the job's rules on the held job: a job billed or cancelled since the
// board showed it gets no driver, in the rules' words; one moved to accounts meanwhile
// gets its driver as a job in operations does.
TEST_F(AllocationTest, AJobTheRulesCloseToDriversGetsNone) {
  struct Case {
    const char* name;
    const char* change;  // SQL on job 700 after the board read it ("" none)
    bool cancelled;
    const char* refusal;  // nullptr: allocated
  } cases[] = {
      {"billed by the invoice run", "UPDATE inv SET DATE_BILLED = CURDATE() WHERE JOB_NO = 700", false,
       "The job has been billed: it can no longer be changed."},
      {"cancelled", "", true, "The job is no longer in the database."},
      {"moved to accounts", "UPDATE inv SET STATUS = 'A' WHERE JOB_NO = 700", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    putMelbourneDriver(7, "Y");
    putOpenJob(700, Date::today());
    if (*c.change) runOk(c.change);
    if (c.cancelled) runOk("DELETE FROM inv WHERE JOB_NO = 700");
    if (c.refusal) script.answer(c.refusal, Button::Ok);
    EXPECT_EQ(despatch::allocateJobToDriver(700, 7, Date::today(), hm(10, 0)), c.refusal == nullptr);
    expectCleanRun();
    EXPECT_EQ(shares(700), c.refusal ? "" : "7=90.00");
    EXPECT_EQ(deviceRows().size(), c.refusal ? 0u : 1u);
    if (!c.cancelled) {
      EXPECT_EQ(job(700), c.refusal ? "-/-/0/12.50" : "1/10:00:00.00/0/12.50");
    }
  }
}

TEST_F(AllocationTest, AllocationWritesTheJobItsLineSplitAndDeviceRowTogether) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> existing;  // drivers already on the job
    const char* mdtSystem;
    const char* device;  // driver 7's MDT_FLAG
    std::string shares;
    V rows;
  } cases[] = {
      {"first driver with a device",
       {},
       "Y",
       "Y",
       "7=90.00",
       {"7/JOB/N/500/2026-03-02/08:30:00.00/UNIT7/Job not sent/TESTER/NEW"}},
      {"a second driver: the charge is split",
       {3},
       "Y",
       "Y",
       "3=45.00,7=45.00",
       {"7/JOB/N/500/2026-03-02/08:30:00.00/UNIT7/Job not sent/TESTER/NEW"}},
      {"devices not in use", {}, "N", "Y", "7=90.00", {}},
      {"driver without a device", {}, "Y", "N", "7=90.00", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    GLO.MDT_SYSTEM = c.mdtSystem;
    putMelbourneDriver(7, c.device);
    logOn(7, kDay);
    putOpenJob(500, kDay, 7);
    for (auto d : c.existing) putDriverLine(500, d);
    const auto notices = ThisNetRefresh.received();
    script.expectWindow("Allocate Job to Driver")
        .check([](Window& w) {
          EXPECT_EQ(clip(left(w["DRIVER_NUMBER"].value)), "7") << "the pre-allocated driver is proposed";
          EXPECT_EQ(clip(w["INV:TO_LOC"].value), "CITY");
        })
        .type("TIME_ALLOCATED", "10:15")
        .press("&OK");
    AllocateJob(500);
    expectCleanRun();
    EXPECT_EQ(job(500), "1/10:15:00.00/0/12.50") << "despatched, mark cleared, manual cost kept";
    EXPECT_EQ(shares(500), c.shares);
    EXPECT_EQ(deviceRows(), c.rows);
    EXPECT_EQ(text("SELECT CONCAT_WS('/', FIELD_CHANGED, VALUE_AFTER_CHANGE, CHANGED_BY) FROM inv_audit"),
              "Allocate Driver to Job/Driver: 7/TESTER");
    EXPECT_GT(ThisNetRefresh.received(), notices);
  }
}

// The proposed allocation time shows hh:mm; left as proposed it is stored with its
// seconds (the clock's), typed it is stored as hh:mm:00 (above).
TEST_F(AllocationTest, UntypedAllocationTimeKeepsItsSeconds) {
  const Date today = Date::today();
  putMelbourneDriver(7, "N");
  logOn(7, today);
  putOpenJob(500, today);
  putOpenJob(501, today, 7);
  auto seconds = [](std::uint32_t no) {
    return count(
        "SELECT TIME_TO_SEC(TIME_DESPATCHED) * 100 + MICROSECOND(TIME_DESPATCHED) DIV 10000 FROM inv "
        "WHERE JOB_NO = ?",
        {no});
  };
  const long long before = (Time::now().value() - 1) / 100 * 100;  // whole seconds are stored
  script.expectWindow("Allocate Job to Driver").type("DRIVER_NUMBER", "7").press("&OK");
  AllocateJob(500);
  script.expectWindow("Allocate Pre-Allocated  Jobs to Driver").type("DRIVER_NUMBER", "7").press("&OK");
  AllocatePreAllocated();
  const long long after = Time::now().value() - 1;
  expectCleanRun();
  for (const std::uint32_t no : {500u, 501u}) {
    SCOPED_TRACE(no);
    const long long stored = seconds(no);
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, after);
  }
}

TEST_F(AllocationTest, RefusedOrAbandonedAllocationsWriteNothing) {
  putMelbourneDriver(7, "Y");
  putOpenJob(500, kDay);
  const std::string untouched = job(500);

  // Driver 7 is already on the job: the line is refused, the despatcher told why (trying
  // again cannot help), and nothing stays.
  logOn(7, kDay);
  putDriverLine(500, 7);
  const auto said = script.messages().size();
  script.expectWindow("Allocate Job to Driver")
      .type("DRIVER_NUMBER", "7")
      .press("&OK")
      .answer("Driver 7 is already allocated to job 500. The job was not allocated again.", Button::Ok);
  AllocateJob(500);
  expectCleanRun();
  EXPECT_EQ(messagesSince(script, said).size(), 1u);
  EXPECT_EQ(job(500), untouched);
  EXPECT_EQ(shares(500), "7=0.00");
  EXPECT_TRUE(deviceRows().empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit"), 0);

  // No driver number: nothing written, the notice still goes.
  const auto notices = ThisNetRefresh.received();
  script.expectWindow("Allocate Job to Driver").press("&OK");
  AllocateJob(500);
  expectCleanRun();
  EXPECT_EQ(job(500), untouched);
  EXPECT_GT(ThisNetRefresh.received(), notices);

  // Not logged on and the operator declines; then Cancel.
  runOk("DELETE FROM inv_driv");
  runOk("DELETE FROM drivlog");
  script.expectWindow("Allocate Job to Driver")
      .type("DRIVER_NUMBER", "7")
      .press("&OK")
      .answer("Driver is not logged on for the job date. Create driver log record now?", Button::No);
  AllocateJob(500);
  script.expectWindow("Allocate Job to Driver").type("DRIVER_NUMBER", "7").press("&Cancel");
  AllocateJob(500);
  expectCleanRun();
  EXPECT_EQ(job(500), untouched);
  EXPECT_EQ(count("SELECT COUNT(*) FROM drivlog"), 0);

  // A job that cannot be read opens no window.
  script.answer("Could not read job number 999. Please try again.", Button::Ok);
  AllocateJob(999);
  expectCleanRun();
}

TEST_F(AllocationTest, TheDriverCanBeLoggedOnWhileAllocating) {
  putMelbourneDriver(7, "Y");
  putOpenJob(500, kDay);
  script.expectWindow("Allocate Job to Driver")
      .type("DRIVER_NUMBER", "7")
      .press("&OK")
      .answer("Driver is not logged on for the job date. Create driver log record now?", Button::Yes)
      .answer("Driver has a Mobile Device but his/her device is not logged on.", Button::Yes);
  AllocateJob(500);
  expectCleanRun();
  EXPECT_EQ(rowsOf("SELECT DRIVER_CODE, BRANCH, LOG_DATE, LOG_ON IS NOT NULL FROM drivlog"),
            V{"7|MEL|2026-03-02|1"});
  EXPECT_EQ(shares(500), "7=90.00");

  // Declining the device question leaves the job alone.
  putOpenJob(501, kDay);
  script.expectWindow("Allocate Job to Driver")
      .type("DRIVER_NUMBER", "7")
      .press("&OK")
      .answer("Driver has a Mobile Device but his/her device is not logged on.", Button::No);
  AllocateJob(501);
  expectCleanRun();
  EXPECT_EQ(shares(501), "");
}

TEST_F(AllocationTest, PreAllocationSetsAndClearsTheMark) {
  putMelbourneDriver(7, "Y");
  putOpenJob(500, kDay);
  struct Step {
    const char* typed;
    const char* mark;
    bool notice;
  } steps[] = {{"7", "7", true}, {"7", "7", false}, {"", "0", true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    loadJob(500);
    const auto notices = ThisNetRefresh.received();
    script.expectWindow("Pre-Allocate Job to Driver").type("DRIVER_NUMBER", s.typed).press("&OK");
    PreAllocateJob(500);
    expectCleanRun();
    EXPECT_EQ(text("SELECT PRE_ALLOCATED_DRIVER FROM inv WHERE JOB_NO = 500"), s.mark);
    EXPECT_EQ(ThisNetRefresh.received() > notices, s.notice);
    EXPECT_EQ(shares(500), "") << "a mark despatches nothing";
  }
}

// The mark is set only on a job the rules let the desk give a driver: a billed job, or
// one cancelled since the board showed it, is refused in the rules' words and nothing is
// written or announced. Removing a mark asks no rule.
TEST_F(AllocationTest, PreAllocationAsksTheRulesWhenMarking) {
  putMelbourneDriver(7, "Y");
  struct Case {
    const char* name;
    std::int16_t mark;  // the job's mark before
    const char* typed;
    bool cancelled;
    const char* refusal;  // nullptr: written
    const char* markAfter;
  } cases[] = {
      {"billed", 0, "7", false, "The job has been billed: it can no longer be changed.", "0"},
      {"cancelled while the board showed it", 0, "7", true, "The job is no longer in the database.", ""},
      {"a billed job's mark removed", 7, "", false, nullptr, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emptyTables({"INV"});
    putOpenJob(500, kDay, c.mark);
    runOk("UPDATE inv SET DATE_BILLED = CURDATE(), INVOICE_BILLED = 12 WHERE JOB_NO = 500");
    loadJob(500);
    if (c.cancelled) runOk("DELETE FROM inv WHERE JOB_NO = 500");
    const auto notices = ThisNetRefresh.received();
    auto& s = script.expectWindow("Pre-Allocate Job to Driver").type("DRIVER_NUMBER", c.typed).press("&OK");
    if (c.refusal) s.answer(c.refusal, Button::Ok);
    PreAllocateJob(500);
    expectCleanRun();
    EXPECT_EQ(GLOBALRESPONSE, c.refusal ? response::Cancelled : response::Completed);
    EXPECT_EQ(text("SELECT COALESCE(MAX(PRE_ALLOCATED_DRIVER), '') FROM inv WHERE JOB_NO = 500"),
              c.markAfter);
    EXPECT_EQ(ThisNetRefresh.received() > notices, c.refusal == nullptr);
  }
}

// A marked job the rules give no driver (billed) loses its mark in the run that finds it,
// told once; the next run has nothing to tell. A job in accounts is despatched like the
// others.
TEST_F(AllocationTest, AMarkedJobTheRulesGiveNoDriverLosesItsMarkOnce) {
  const Date today = Date::today();
  putMelbourneDriver(7, "N");
  logOn(7, today);
  putOpenJob(500, today, 7);
  putOpenJob(501, today, 7);
  putOpenJob(502, today, 7);
  runOk("UPDATE inv SET DATE_BILLED = CURDATE(), INVOICE_BILLED = 12 WHERE JOB_NO = 500");
  runOk("UPDATE inv SET STATUS = 'A' WHERE JOB_NO = 502");
  const auto said = script.messages().size();
  script.expectWindow("Allocate Pre-Allocated  Jobs to Driver")
      .type("DRIVER_NUMBER", "7")
      .type("TIME_ALLOCATED", "11:00")
      .press("&OK")
      .answer(
          "Job 500: The job has been billed: it can no longer be changed. It is no longer pre-allocated to "
          "driver 7.",
          Button::Ok);
  AllocatePreAllocated();
  expectCleanRun();
  EXPECT_EQ(messagesSince(script, said).size(), 1u);
  EXPECT_EQ(job(500), "-/-/0/12.50") << "not despatched, mark removed";
  EXPECT_EQ(shares(500), "");
  for (std::uint32_t no : {501u, 502u}) {
    EXPECT_EQ(job(no), "1/11:00:00.00/0/12.50") << no;
    EXPECT_EQ(shares(no), "7=90.00") << no;
  }

  putOpenJob(503, today, 7);
  script.expectWindow("Allocate Pre-Allocated  Jobs to Driver").type("DRIVER_NUMBER", "7").press("&OK");
  AllocatePreAllocated();
  expectCleanRun();
  EXPECT_EQ(messagesSince(script, said).size(), 1u) << "the billed job is not told again";
  EXPECT_EQ(shares(503), "7=90.00");
}

TEST_F(AllocationTest, PreAllocatedJobsGoTogetherOrNotAtAll) {
  const Date today = Date::today();
  putMelbourneDriver(7, "Y");
  logOn(7, today);
  putOpenJob(500, today, 7);
  putOpenJob(501, today + 3, 7);  // no log row for that day: skipped, keeps its mark
  putOpenJob(502, today, 8);      // another driver's
  script.expectWindow("Allocate Pre-Allocated  Jobs to Driver")
      .type("DRIVER_NUMBER", "7")
      .type("TIME_ALLOCATED", "11:00")
      .press("&OK")
      .answer("Driver is not logged on for " + formatDate(today + 3, "@d6") +
                  ". This job will not be allocated to driver and will remain as Pre-Allocated.",
              Button::Ok);
  AllocatePreAllocated();
  expectCleanRun();
  EXPECT_EQ(job(500), "1/11:00:00.00/0/12.50");
  EXPECT_EQ(job(501), "-/-/7/12.50");
  EXPECT_EQ(job(502), "-/-/8/12.50");
  EXPECT_EQ(shares(500), "7=90.00");
  EXPECT_EQ(deviceRows(), V{"7/JOB/N/500/" + today.toSql() + "/08:30:00.00/UNIT7/Job not sent/TESTER/"});

  // A marked job the driver is on already (a line from the job's driver-line form, which
  // sends nothing to his device) cannot be despatched as the others are: the despatcher
  // is told which, and the whole run is undone. No job is stamped despatched without its
  // device row.
  runOk("DELETE FROM mdtxout");
  logOn(7, today + 3);
  putOpenJob(503, today, 7);
  (void)ACCESS_INV_DRIV.tryPrimeRecord();
  GLOBALREQUEST = request::Insert;
  script.expectWindow("Adding a Job Driver Line").type("INVD:DRIVER_CODE", "7").press("&OK");
  UpdateINV_DRIV();
  expectCleanRun();
  ASSERT_EQ(GLOBALRESPONSE, response::Completed);
  ASSERT_TRUE(deviceRows().empty()) << "the form tells no device";
  const auto said = script.messages().size();
  script.expectWindow("Allocate Pre-Allocated  Jobs to Driver")
      .type("DRIVER_NUMBER", "7")
      .press("&OK")
      .answer("Driver 7 is already allocated to job 503. The job was not allocated again.", Button::Ok)
      .answer("Some records could not be updated. Allocation has failed. Please try again.", Button::Ok);
  AllocatePreAllocated();
  expectCleanRun();
  EXPECT_EQ(messagesSince(script, said).size(), 2u);
  EXPECT_EQ(job(501), "-/-/7/12.50") << "rolled back with the run: still marked";
  EXPECT_EQ(job(503), "-/-/7/12.50") << "not despatched: no device row was sent";
  EXPECT_EQ(shares(501), "");
  EXPECT_EQ(shares(503), "7=0.00");  // its one line, untouched
  EXPECT_TRUE(deviceRows().empty());
}

// Two despatchers send the same driver's pre-allocated jobs at once. The first is held
// before its commit (another connection holds the end of the device queue) while the
// second starts: the second waits for the first's jobs and then finds none left marked,
// so each job gets one driver line and one device row, and nobody is told of a driver
// already on a job.
TEST_F(AllocationTest, TwoDespatchersSendingOneDriversPreAllocatedJobsSendEachOnce) {
  const Date today = Date::today();
  putMelbourneDriver(7, "Y");
  logOn(7, today);
  const std::uint32_t jobs[] = {600, 601, 602, 603};
  for (std::uint32_t no : jobs) putOpenJob(no, today, 7);

  HeldDeviceQueue queue;
  // The statements of this database's other sessions that are running now: the server's
  // lock-wait table does not show a wait at the queue, its process list does (the data
  // kit's statements are prepared, so they run as Execute).
  const std::string running =
      "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
      "AND COMMAND IN ('Query', 'Execute') "
      "AND ID <> CONNECTION_ID() AND INFO NOT LIKE '%PROCESSLIST%'";
  // Lets the held queue go once both despatchers wait (or after ten seconds).
  std::thread release = queue.releaseOnceWaiting(running);
  despatch::PreAllocatedRun first;
  std::thread firstDespatcher([&first] {
    GLO.MDT_SYSTEM = "Y";
    GLO.LOGIN_ID = "FIRST";
    first = despatch::allocatePreAllocatedJobs(7, hm(11, 0));
    db::Connection::forThread().disconnect();
  });
  // The second starts once the first is held at the queue with the jobs in hand (a loaded
  // machine may take many seconds to get the first there).
  for (int i = 0; i < 6000 && count(running + " AND INFO LIKE 'INSERT INTO `mdtxout`%'") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const despatch::PreAllocatedRun second = despatch::allocatePreAllocatedJobs(7, hm(11, 5));
  firstDespatcher.join();
  release.join();

  EXPECT_TRUE(first.committed);
  EXPECT_EQ(first.allocated, 4);
  EXPECT_TRUE(second.committed);
  EXPECT_EQ(second.allocated, 0) << "jobs sent by the first despatcher were sent again";
  for (std::uint32_t no : jobs) {
    EXPECT_EQ(job(no), "1/11:00:00.00/0/12.50") << no;
    EXPECT_EQ(shares(no), "7=90.00") << no;
  }
  EXPECT_EQ(deviceRows().size(), 4u);
  expectCleanRun();
}

// Two despatchers allocate two new jobs (no driver line yet, numbered side by side) at the
// same moment, fifty times: each job gets its driver, its line and its device row, and
// neither despatcher is told the allocation failed.
TEST_F(AllocationTest, TwoDespatchersAllocatingTwoNewJobsAtOnceBothStand) {
  const Date today = Date::today();
  putMelbourneDriver(7, "Y");
  putMelbourneDriver(8, "Y");
  logOn(7, today);
  logOn(8, today);
  for (std::uint32_t no = 700; no < 800; no += 2) {
    SCOPED_TRACE(no);
    putOpenJob(no, today);
    putOpenJob(no + 1, today);
    std::atomic<bool> ready{false}, go{false};
    bool other = false;
    std::thread second([&] {
      GLO.MDT_SYSTEM = "Y";
      GLO.LOGIN_ID = "SECOND";
      (void)db::Connection::forThread().execute("SELECT 1");
      ready = true;
      while (!go) std::this_thread::yield();
      other = despatch::allocateJobToDriver(no + 1, 8, today, hm(11, 0));
      db::Connection::forThread().disconnect();
    });
    while (!ready) std::this_thread::yield();
    go = true;
    const bool first = despatch::allocateJobToDriver(no, 7, today, hm(11, 0));
    second.join();
    EXPECT_TRUE(first && other);
    EXPECT_EQ(shares(no), "7=90.00");
    EXPECT_EQ(shares(no + 1), "8=90.00");
  }
  EXPECT_EQ(deviceRows().size(), 100u);
  expectCleanRun();
}

}  // namespace
