// Permanent-job scheduling run: what a job and its legs take from the template, which
// templates a run leaves out, and that no template gets two jobs for one date, neither
// when a date is run again nor when two copies run it at once.
#include "jobs/despatch/pjobs/pjob_schedule.h"

#include <atomic>
#include <future>
#include <thread>

#include "jobs/despatch/pjobs/pjob_windows.h"
#include "platform/db/connection.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/ui/message_window.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::test;
using despatch::PjobRun;
using despatch::schedulePermanentJobs;

// Templates and their legs put straight into PJOB and PJOB_FOJ, a service and branches,
// and the jobs a run booked read back by their booking marks.
namespace vok::test {

class PjobTest : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    for (const char* table : {"pjob", "pjob_foj", "inv_misc", "branches"})
      runOk(std::string("DELETE FROM ") + table);
    ErrorManager::current()->setSink(nullptr);
    ui::installMessageWindows();
    previous_ = ui::setEventSource(&script);
    GLO.MULTI_BRANCH = "Y";
    GLO.LOGIN_BRANCH = "";
    for (const char* b : {"MEL", "SYD"}) runOk("INSERT INTO branches (BRANCH) VALUES (?)", {std::string(b)});
    putClient("ACME", [](auto& c) { c.BRANCH = "MEL"; });
    putClient("BOLT", [](auto& c) { c.BRANCH = "SYD"; });
    runOk(
        "INSERT INTO service (SERVICE, CUB_CONV, CHANNEL_NUM1, CHANNEL_WEIGHT1, CHANNEL_NUM2, "
        "CHANNEL_WEIGHT2, "
        "CHANNEL_NUM3) VALUES ('VAN', 250, 1, 100, 2, 500, 3)");
  }
  void TearDown() override {
    ui::setEventSource(previous_);
    BookingTest::TearDown();
  }

  // A Monday template of ACME with a fixed price, so that no rate is needed.
  template <class F>
  void putTemplate(std::uint32_t recNo, F&& fill) {
    PJOB = {};
    PJOB.REC_NO = recNo;
    PJOB.MON = "Y";
    PJOB.CLIENT_CODE = "ACME";
    PJOB.SERVICE = "VAN";
    PJOB.FR_LOC = "CARLTON";
    PJOB.TO_LOC = "RICHMOND";
    PJOB.TO_ACTION = "D";
    PJOB.INV_CHG = dec("12.50");
    fill(PJOB);
    ASSERT_EQ(ACCESS_PJOB.add(), 0) << ACCESS_PJOB.errorText();
  }
  void putTemplateLeg(std::uint32_t recNo, std::uint8_t position, const char* toLoc,
                      const char* weight = "0") {
    PJOB_FOJ = {};
    PJOB_FOJ.REC_NO = recNo;
    PJOB_FOJ.POSITION = position;
    PJOB_FOJ.SERVICE = "VAN";
    PJOB_FOJ.TO_LOC = toLoc;
    PJOB_FOJ.TO_ACTION = "D";
    PJOB_FOJ.WEIGHT = dec(weight);
    ASSERT_EQ(ACCESS_PJOB_FOJ.add(), 0) << ACCESS_PJOB_FOJ.errorText();
  }
  // The templates that have a job on `date`, by their booking marks, in template order,
  // one entry per job.
  std::string bookedTemplates(const char* date) {
    return text(
        "SELECT COALESCE(GROUP_CONCAT(SUBSTRING(m.DATA1, 8) ORDER BY CAST(SUBSTRING(m.DATA1, 8) AS UNSIGNED) "
        "SEPARATOR ','), '') FROM inv_misc m JOIN inv i ON i.JOB_NO = m.JOB_NO "
        "WHERE m.RECORD_TYPE = 'PJOB' AND m.DATA2 = CONCAT('JOB_DATE=', ?) AND i.JOB_DATE = ?",
        {std::string(date), std::string(date)});
  }
  // A Monday whose week has the parity asked for.
  static Date mondayOfParity(bool odd) {
    Date d = day(2026, 3, 2);  // a Monday
    while (((d.value() / 7) % 2 == 1) != odd) d += 7;
    return d;
  }

  ui::ScriptedEventSource script;

 private:
  ui::EventSource* previous_ = nullptr;
};

}  // namespace vok::test

static auto* const pjobScheduleTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("despatch_pjob_schedule"));

namespace {

const Date kMonday = day(2026, 3, 9);

PjobRun monday(Date date = kMonday, std::string branch = {}) { return {1, date, std::move(branch), date}; }

TEST_F(PjobTest, JobTakesTheTemplateAndItsLegs) {
  putTemplate(41, [](auto& t) {
    t.TIME_READY = hm(8, 30);
    t.FR_DET1 = "ACME WAREHOUSE";
    t.TO_DET2 = "DOCK 4";
    t.REFERENCE = "WEEKLY RUN";
    t.WEIGHT = dec("40.5");
    t.CUBIC = dec("0.125");
    t.ITEMS = 3;
    t.COMMENT = "RING FIRST";
    t.DRIVER_INSTR = "USE REAR GATE";
    t.DEFAULT_CHANNEL_NUM = 4;
    t.LEG_CHG = dec("5.00");
    t.DRIVER_PAY = dec("7.00");
  });
  putTemplateLeg(41, 1, "FITZROY");
  putTemplateLeg(41, 2, "KEW");
  putTemplateLeg(41, 7, "HAWTHORN");
  std::vector<std::string> shown;
  const auto outcome = schedulePermanentJobs(monday(), [&](const std::string& s) { shown.push_back(s); });
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.created, 1);
  EXPECT_EQ(shown, std::vector<std::string>{"ACME CARLTON"});
  EXPECT_TRUE(script.messages().empty()) << script.messages().front().text;

  EXPECT_EQ(
      text("SELECT CONCAT_WS('|', JOB_NO, BRANCH, COALESCE(STATUS, ''), JOB_DATE, TIME_READY, CLIENT_CODE, "
           "SERVICE, FR_LOC, FR_DET1, TO_LOC, TO_DET2, TO_ACTION, REFERENCE, WEIGHT, CUBIC, ITEMS, COMMENT, "
           "DRIVER_INSTR, JOB_SOURCE, BOOKED_BY, INV_CHG, QUOTED_JOB, CHANNEL_NUM, LEG_CHG) FROM inv"),
      "1|MEL||2026-03-09|08:30:00.00|ACME|VAN|CARLTON|ACME WAREHOUSE|RICHMOND|DOCK 4|D|WEEKLY "
      "RUN|40.5|0.125|3|"
      "RING FIRST|USE REAR GATE|Local|PJOB|12.50|Y|4|0.00");
  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(POSITION, ':', TO_LOC) ORDER BY POSITION) FROM inv_foj WHERE "
                 "JOB_NO = 1"),
            "5:FITZROY,10:KEW,15:HAWTHORN");
  EXPECT_EQ(text("SELECT PJOB_MON FROM control WHERE REC_NO = 1"), "2026-03-09");
  EXPECT_EQ(bookedTemplates("2026-03-09"), "41");
}

TEST_F(PjobTest, ChannelFollowsTheRuleWhenTheTemplateHasNone) {
  struct Case {
    const char* name;
    const char* weight;
    const char* legWeight;  // nullptr: no leg
    int expected;
    std::uint8_t templateChannel = 0;  // stored under the template's former rule 0 .. 9
  } cases[] = {
      {"light job: first band", "50", nullptr, 1},
      {"heavier job: second band", "200", nullptr, 2},
      {"a heavier leg decides", "50", "800", 3},
      {"the template's own channel", "200", nullptr, 4, 4},
      {"a template channel the job does not take: the rule decides", "200", nullptr, 2, 7},
  };
  std::uint32_t recNo = 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runOk("DELETE FROM pjob");
    runOk("DELETE FROM pjob_foj");
    runOk("DELETE FROM inv_misc");
    ++recNo;
    putTemplate(recNo, [&](auto& t) {
      t.WEIGHT = dec(c.weight);
      t.DEFAULT_CHANNEL_NUM = c.templateChannel;
    });
    if (c.legWeight) putTemplateLeg(recNo, 1, "KEW", c.legWeight);
    schedulePermanentJobs(monday(), nullptr);
    EXPECT_EQ(count("SELECT CHANNEL_NUM FROM inv i JOIN inv_misc m ON m.JOB_NO = i.JOB_NO WHERE m.DATA1 = ?",
                    {"REC_NO=" + std::to_string(recNo)}),
              c.expected);
  }
}

TEST_F(PjobTest, WhichTemplatesRun) {
  const Date even = mondayOfParity(false), odd = mondayOfParity(true);
  struct Case {
    const char* name;
    Date today;
    std::string branch;
    const char* expected;  // templates booked
  } cases[] = {
      {"even week, all branches (a client without a row too)", even, "", "1,2,4,6,7,8"},
      {"odd week, all branches", odd, "", "1,3,4,6,7,8"},
      {"branch MEL leaves out SYD and clients without a row", even, "MEL", "1,2,4,6"},
      {"branch SYD", even, "SYD", "8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runOk("DELETE FROM pjob");
    runOk("DELETE FROM inv");
    runOk("DELETE FROM inv_misc");
    putTemplate(1, [](auto&) {});
    putTemplate(2, [](auto& t) { t.FREQUENCY = "E"; });
    putTemplate(3, [](auto& t) { t.FREQUENCY = "O"; });
    // Halted: from the date on (skipped), and until the day before (runs).
    putTemplate(4, [](auto& t) {
      t.TEMP_HALT_START = kMonday - 30;
      t.TEMP_HALT_STOP = kMonday - 1;
    });
    putTemplate(5, [](auto& t) {
      t.TEMP_HALT_START = kMonday;
      t.TEMP_HALT_STOP = kMonday + 14;
    });
    putTemplate(6, [](auto& t) {
      t.START_DATE = kMonday + 100;  // start and stop dates are not consulted
      t.STOP_DATE = kMonday + 200;
    });
    putTemplate(7, [](auto& t) { t.CLIENT_CODE = "GHOST"; });
    putTemplate(8, [](auto& t) { t.CLIENT_CODE = "BOLT"; });
    putTemplate(9, [](auto& t) {
      t.MON = "N";
      t.TUE = "Y";
    });
    schedulePermanentJobs({1, kMonday, c.branch, c.today}, nullptr);
    EXPECT_EQ(bookedTemplates("2026-03-09"), c.expected);
    // the job of a client without a row has no branch
    if (c.branch.empty()) {
      EXPECT_EQ(text("SELECT CONCAT('[', BRANCH, ']') FROM inv WHERE CLIENT_CODE = 'GHOST'"), "[]");
    }
  }
}

// A run broken off, or a date run again, books only the templates still without a job.
TEST_F(PjobTest, RunningADateAgainBooksOnlyWhatIsMissing) {
  putTemplate(1, [](auto&) {});
  putTemplateLeg(1, 1, "KEW");
  ASSERT_EQ(schedulePermanentJobs(monday(), nullptr).created, 1);
  putTemplate(2, [](auto&) {});
  const auto again = schedulePermanentJobs(monday(), nullptr);
  EXPECT_EQ(again.created, 1);
  EXPECT_EQ(again.alreadyBooked, 1);
  EXPECT_EQ(bookedTemplates("2026-03-09"), "1,2");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_foj"), 1);
  // Another date is another day's work; a job deleted by hand is booked again.
  EXPECT_EQ(schedulePermanentJobs(monday(kMonday + 7), nullptr).created, 2);
  runOk("DELETE FROM inv WHERE JOB_NO = (SELECT JOB_NO FROM inv_misc WHERE DATA1 = 'REC_NO=1' LIMIT 1)");
  EXPECT_EQ(schedulePermanentJobs(monday(), nullptr).created, 1);
  EXPECT_EQ(bookedTemplates("2026-03-09"), "1,2");
}

TEST_F(PjobTest, TwoCopiesAtOnceBookEachTemplateOnce) {
  for (std::uint32_t n = 1; n <= 12; ++n) {
    putTemplate(n, [](auto&) {});
    putTemplateLeg(n, 1, "KEW");
  }
  int created[2] = {0, 0};
  std::thread other([&] {
    GLO.USE_NUM_POOL = "Y";
    created[1] = schedulePermanentJobs(monday(), nullptr).created;
  });
  created[0] = schedulePermanentJobs(monday(), nullptr).created;
  other.join();
  EXPECT_EQ(created[0] + created[1], 12);
  EXPECT_EQ(bookedTemplates("2026-03-09"), "1,2,3,4,5,6,7,8,9,10,11,12");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 12);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT JOB_NO) FROM inv_foj"), 12);
}

// Ends this thread's connection from `admin`, as the server's idle time-out does.
void endThisThreadsConnection(db::Connection& admin) {
  db::Statement id;
  ASSERT_TRUE(id.run("SELECT CONNECTION_ID() AS ID") && id.fetch());
  const std::string mine = db::textOf(id, "ID").value_or("0");
  id.closeCursor();
  ASSERT_TRUE(admin.execute("KILL CONNECTION " + mine));
}

// The server ends the first run's connection part-way. Its next statement makes the
// connection again, which takes the run's lock back first: a second run cannot start
// beside it, and no template is booked twice.
TEST_F(PjobTest, ARunWhoseConnectionTheServerEndedStillKeepsASecondRunOut) {
  for (std::uint32_t n = 1; n <= 3; ++n) putTemplate(n, [](auto&) {});
  db::Connection admin;
  ASSERT_TRUE(admin.connect(db::Connection::defaultConnectionString()));
  const unsigned connects = db::Connection::forThread().connectCount();
  despatch::PjobOutcome second;
  int seen = 0;
  const auto first = schedulePermanentJobs(monday(), [&](const std::string&) {
    if (++seen == 1) endThisThreadsConnection(admin);
    if (seen != 2) return;
    std::thread other([&] {
      GLO.USE_NUM_POOL = "Y";
      second = schedulePermanentJobs(monday(), nullptr, 0);
    });
    other.join();
  });
  EXPECT_EQ(db::Connection::forThread().connectCount(), connects + 1);
  EXPECT_FALSE(second.ran);
  EXPECT_TRUE(first.ran);
  EXPECT_FALSE(first.takenOver);
  EXPECT_EQ(first.created, 3);
  EXPECT_EQ(bookedTemplates("2026-03-09"), "1,2,3");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 3);
  EXPECT_TRUE(script.messages().empty()) << script.messages().front().text;
}

// A second run starts and finishes while the first run's connection is gone, so the lock
// is free again when the first's connection is made again and takes it back: the first
// run reads again which templates are booked before it books the next, and books only
// what the second left. Twenty rounds, the gap before another template each time.
TEST_F(PjobTest, ARunReadsAgainWhatASecondRunBookedWhileItsConnectionWasGone) {
  constexpr int kTemplates = 2;
  for (std::uint32_t n = 1; n <= kTemplates; ++n) putTemplate(n, [](auto&) {});
  db::Connection admin;
  ASSERT_TRUE(admin.connect(db::Connection::defaultConnectionString()));
  for (int round = 0; round < 20; ++round) {
    const Date date = kMonday + 7 * round;
    const int gapBefore = 1 + round % kTemplates;
    despatch::PjobOutcome second;
    int seen = 0;
    const auto first = schedulePermanentJobs(monday(date), [&](const std::string&) {
      if (++seen != gapBefore) return;
      endThisThreadsConnection(admin);
      std::thread other([&] {
        GLO.USE_NUM_POOL = "Y";
        second = schedulePermanentJobs(monday(date), nullptr);
      });
      other.join();
    });
    EXPECT_TRUE(second.ran) << round;
    EXPECT_EQ(second.created, kTemplates - (gapBefore - 1)) << round;
    EXPECT_FALSE(first.takenOver) << round;
    EXPECT_EQ(first.created, gapBefore - 1) << round;
    EXPECT_EQ(first.alreadyBooked, kTemplates - (gapBefore - 1)) << round;
    EXPECT_EQ(bookedTemplates(date.toSql().c_str()), "1,2") << round;
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 20 * kTemplates);
  EXPECT_TRUE(script.messages().empty()) << script.messages().front().text;
}

// The same, but a second run started while the first's connection was gone and holds the
// lock when the first's connection is made again: the first run stops, says so and
// leaves the date unset; the second books the rest, and no template twice. The first's
// thread then goes on.
TEST_F(PjobTest, ARunWhoseLockAnotherRunTookMeanwhileStopsAndSaysSo) {
  for (std::uint32_t n = 1; n <= 3; ++n) putTemplate(n, [](auto&) {});
  db::Connection admin;
  ASSERT_TRUE(admin.connect(db::Connection::defaultConnectionString()));
  std::promise<void> secondHolds, firstStopped;
  std::shared_future<void> stopped = firstStopped.get_future().share();
  despatch::PjobOutcome second;
  std::thread other;
  int seen = 0;
  script.answerAlways("The connection to the database server was lost", Button::Ok);
  const auto first = schedulePermanentJobs(monday(), [&](const std::string&) {
    if (++seen != 2) return;
    endThisThreadsConnection(admin);
    other = std::thread([&] {
      GLO.USE_NUM_POOL = "Y";
      bool waited = false;
      second = schedulePermanentJobs(monday(), [&](const std::string&) {
        if (waited) return;
        waited = true;
        secondHolds.set_value();
        stopped.wait();
      });
    });
    secondHolds.get_future().wait();
  });
  firstStopped.set_value();
  other.join();
  EXPECT_TRUE(first.ran);
  EXPECT_TRUE(first.takenOver);
  EXPECT_EQ(first.created, 1);
  EXPECT_EQ(first.notCreated, 0);
  EXPECT_TRUE(second.ran);
  EXPECT_EQ(second.created, 2);
  EXPECT_EQ(bookedTemplates("2026-03-09"), "1,2,3");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 3);
  const auto messages = script.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Warning");
  EXPECT_EQ(messages[0].text,
            "The connection to the database server was lost, and permanent jobs are now being scheduled at "
            "another workstation. This run stopped: the jobs it booked stand, and running the date again "
            "books the rest.");
}

// A template whose job's pricing is refused (its leg comes to more than a leg's charge can
// hold) books nothing, neither job nor legs nor mark, and the message says why; the other
// templates are booked.
TEST_F(PjobTest, ARefusedPricingBooksNothingAndSaysWhy) {
  runOk("UPDATE custfile SET RATE_DATE1 = '2024-01-01', RATE_DATE_CHANGE = '2099-01-01'");
  runOk("INSERT INTO locfile (LOC, GRID_NO) VALUES ('CARLTON', 1), ('FAR REACH', 2)");
  runOk("INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (1, 2, 9000)");
  runOk(
      "INSERT INTO rates (REC_ID, RATE_DATE, SERVICE, BASIC_CHG, KM_BRK, KM_RATE1) VALUES (1, '2024-01-01', "
      "'VAN', 10.00, 10000, 20.000)");
  putTemplate(1, [](auto& t) { t.TO_LOC = "FAR REACH"; });
  putTemplateLeg(1, 1, "KEW");
  putTemplate(2, [](auto&) {});
  script.answerAlways("Error", Button::Ok);
  const auto outcome = schedulePermanentJobs(monday(), {});
  EXPECT_EQ(outcome.created, 1);
  EXPECT_EQ(outcome.notCreated, 1);
  EXPECT_EQ(bookedTemplates("2026-03-09"), "2");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE TO_LOC = 'FAR REACH'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_foj"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_misc"), 1);
  const auto messages = script.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Error");
  const std::string& told = messages[0].text;
  EXPECT_EQ(told.rfind("Permanent Job number 1 for ACME not created. Book manually|", 0), 0u) << told;
  EXPECT_NE(told.find("to FAR REACH comes to 180010.00, more than one leg's charge can hold"),
            std::string::npos)
      << told;
}

// The server ends the run's connection while the run waits for the job counter (another
// program holds its row): that template's job is not booked, and the clerk is told once
// which one and what to do, with what went wrong; the next template is booked.
TEST_F(PjobTest, ALostConnectionInTheNumberingIsToldOnceForItsTemplate) {
  for (std::uint32_t n = 1; n <= 2; ++n) putTemplate(n, [](auto&) {});
  runOk("INSERT IGNORE INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 0)");
  const auto pool = GLO.USE_NUM_POOL;
  GLO.USE_NUM_POOL = "N";
  db::Statement id;
  ASSERT_TRUE(id.run("SELECT CONNECTION_ID() AS ID") && id.fetch());
  const std::string mine = db::textOf(id, "ID").value_or("0");
  id.closeCursor();
  db::Connection holder, admin;
  ASSERT_TRUE(holder.connect(db::Connection::defaultConnectionString()) && holder.begin() &&
              holder.execute("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV' FOR UPDATE"));
  ASSERT_TRUE(admin.connect(db::Connection::defaultConnectionString()));
  // Once the run waits on the counter's row, its connection is ended and the row let go.
  std::thread server([&] {
    for (int i = 0; i < 3000; ++i) {
      db::Statement waiting(admin);
      if (waiting.run("SELECT COUNT(*) AS N FROM information_schema.PROCESSLIST WHERE ID = ? AND INFO LIKE "
                      "'%FROM counters%FOR UPDATE%'",
                      {std::stoll(mine)}) &&
          waiting.fetch() && db::textOf(waiting, "N").value_or("0") != "0")
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(admin.execute("KILL CONNECTION " + mine));
    holder.rollback();
  });
  const auto outcome = schedulePermanentJobs(monday(), nullptr);
  server.join();
  GLO.USE_NUM_POOL = pool;
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.created, 1);
  EXPECT_EQ(outcome.notCreated, 1);
  EXPECT_EQ(bookedTemplates("2026-03-09"), "2");
  const auto messages = script.messages();
  ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(script.messages().back().text);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(
      messages[0].text.rfind("Permanent Job number 1 for ACME not created. Book manually|SQL error: ", 0), 0u)
      << messages[0].text;
}

// Holds the first run's thread where its statement failed with the lost connection,
// until a second run has come and gone: the order no timing decides.
std::atomic<std::thread::id> heldThread;
std::promise<void>* secondDone = nullptr;
void holdAtTheLostConnection(const db::DbError& error, const char*) {
  if (error.kind != db::ErrorKind::Connection || std::this_thread::get_id() != heldThread.load()) return;
  heldThread = std::thread::id();
  secondDone->get_future().wait();
}

// The same loss while the run waits for the job counter, but a second run books the date
// before the first goes on: what the first then reads again is booked, so nothing is told
// as missing (a clerk who booked it by hand would book it twice), and nothing is booked
// twice.
TEST_F(PjobTest, ATemplateASecondRunBookedWhileTheNumberingLostItsConnectionIsNotToldAsMissing) {
  for (std::uint32_t n = 1; n <= 2; ++n) putTemplate(n, [](auto&) {});
  // The counter's row is there, so that the run waits on it where another program holds it.
  runOk("INSERT IGNORE INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 0)");
  const auto pool = GLO.USE_NUM_POOL;
  GLO.USE_NUM_POOL = "N";
  db::Statement id;
  ASSERT_TRUE(id.run("SELECT CONNECTION_ID() AS ID") && id.fetch());
  const std::string mine = db::textOf(id, "ID").value_or("0");
  id.closeCursor();
  db::Connection holder, admin;
  ASSERT_TRUE(holder.connect(db::Connection::defaultConnectionString()) && holder.begin() &&
              holder.execute("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV' FOR UPDATE"));
  ASSERT_TRUE(admin.connect(db::Connection::defaultConnectionString()));
  std::promise<void> done;
  secondDone = &done;
  heldThread = std::this_thread::get_id();
  const db::FailureObserver before = db::setFailureObserver(&holdAtTheLostConnection);
  despatch::PjobOutcome second;
  std::thread server([&] {
    for (int i = 0; i < 3000; ++i) {
      db::Statement waiting(admin);
      if (waiting.run("SELECT COUNT(*) AS N FROM information_schema.PROCESSLIST WHERE ID = ? AND INFO LIKE "
                      "'%FROM counters%FOR UPDATE%'",
                      {std::stoll(mine)}) &&
          waiting.fetch() && db::textOf(waiting, "N").value_or("0") != "0")
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(admin.execute("KILL CONNECTION " + mine));
    holder.rollback();
    second = schedulePermanentJobs(monday(), nullptr);
    done.set_value();
  });
  const auto first = schedulePermanentJobs(monday(), nullptr);
  server.join();
  db::setFailureObserver(before);
  GLO.USE_NUM_POOL = pool;
  EXPECT_TRUE(second.ran);
  EXPECT_EQ(second.created, 2);
  EXPECT_TRUE(first.ran);
  EXPECT_FALSE(first.takenOver);
  EXPECT_EQ(first.created, 0);
  EXPECT_EQ(first.notCreated, 0);
  EXPECT_EQ(first.alreadyBooked, 2);
  EXPECT_EQ(bookedTemplates("2026-03-09"), "1,2");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 2);
  EXPECT_TRUE(script.messages().empty()) << script.messages().front().text;
}

// The server ends the run's connection while it reads a template's legs (another program
// holds their table): the clerk is told once that the template's job was not booked
// because the connection was lost, not that its legs could not be read; the next
// template is booked.
TEST_F(PjobTest, ALostConnectionWhileReadingLegsIsToldAsOne) {
  putTemplate(1, [](auto&) {});
  putTemplateLeg(1, 1, "KEW");
  putTemplate(2, [](auto&) {});
  db::Statement id;
  ASSERT_TRUE(id.run("SELECT CONNECTION_ID() AS ID") && id.fetch());
  const std::string mine = db::textOf(id, "ID").value_or("0");
  id.closeCursor();
  db::Connection holder, admin;
  ASSERT_TRUE(holder.connect(db::Connection::defaultConnectionString()) &&
              holder.execute("LOCK TABLES pjob_foj WRITE"));
  ASSERT_TRUE(admin.connect(db::Connection::defaultConnectionString()));
  std::thread server([&] {
    for (int i = 0; i < 3000; ++i) {
      db::Statement waiting(admin);
      if (waiting.run("SELECT COUNT(*) AS N FROM information_schema.PROCESSLIST WHERE ID = ? AND INFO LIKE "
                      "'%pjob_foj%'",
                      {std::stoll(mine)}) &&
          waiting.fetch() && db::textOf(waiting, "N").value_or("0") != "0")
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(admin.execute("KILL CONNECTION " + mine));
    EXPECT_TRUE(holder.execute("UNLOCK TABLES"));
  });
  script.answerAlways("Error", Button::Ok);
  const auto outcome = schedulePermanentJobs(monday(), nullptr);
  server.join();
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.created, 1);
  EXPECT_EQ(outcome.notCreated, 1);
  EXPECT_EQ(bookedTemplates("2026-03-09"), "2");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_foj"), 0);
  const auto messages = script.messages();
  ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(script.messages().front().text);
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(
      messages[0].text,
      "Permanent Job number 1 for ACME not created. Book manually|The connection to the database server "
      "was lost; nothing of this work was saved.");
}

TEST_F(PjobTest, CheckHelpers) {
  EXPECT_EQ(despatch::pjobWeekday("Monday"), 1);
  EXPECT_EQ(despatch::pjobWeekday("Saturday"), 6);
  EXPECT_EQ(despatch::pjobWeekday("Sunday"), 0);
  EXPECT_EQ(despatch::pjobWeekParity(Date(7)), "ODD");
  EXPECT_EQ(despatch::pjobWeekParity(Date(14)), "EVEN");
  for (auto [freq, parity, runs] : {std::tuple{"E", "EVEN", true},
                                    {"E", "ODD", false},
                                    {"O", "ODD", true},
                                    {"O", "EVEN", false},
                                    {"W", "ODD", true},
                                    {"", "EVEN", true}})
    EXPECT_EQ(despatch::pjobRunsInWeek(freq, parity), runs) << freq << parity;
}

// The window "Schedule Permanent Jobs": its checks before OK is taken, and a run.
class PjobWindow : public PjobTest {
 protected:
  void SetUp() override {
    PjobTest::SetUp();
    putControl([](auto& c) { c.PJOB_MON = kMonday; });
    putTemplate(1, [](auto&) {});
  }
};

TEST_F(PjobWindow, ChecksBeforeOkIsTaken) {
  const char* invalid = "Date to be assigned to Jobs is not valid. Please check.";
  struct Case {
    const char* name;
    const char* day;  // nullptr: none chosen
    const char* date;
    const char* said;
    const char* focus;
  } cases[] = {
      {"no day", nullptr, "16/03/2026", "Select Day to be processed", "SELECTED_DAY"},
      {"a Tuesday date for Monday", "Monday", "17/03/2026", invalid, "ASSIGN_JOB_DATE"},
      {"a Monday before the last run", "Monday", "02/03/2026", invalid, "ASSIGN_JOB_DATE"},
      {"no date", "Monday", "", invalid, "ASSIGN_JOB_DATE"},
      {"the last run's date, answered No", "Monday", "09/03/2026",
       "Date has already been used. Are you sure you want to run this again?", "ASSIGN_JOB_DATE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::ScriptedEventSource s;
    ui::EventSource* before = ui::setEventSource(&s);
    s.expectWindow("Schedule Permanent Jobs").check([](ui::Window& w) {
      EXPECT_EQ(clip(w.find("PJOB_MON")->value), "09-03-26");
    });
    if (c.day) s.type("SELECTED_DAY", c.day);
    s.type("ASSIGN_JOB_DATE", c.date).press("&OK").answer(c.said, Button::No);
    s.check([&](ui::Window& w) { EXPECT_EQ(w.control(w.focus).name, c.focus); }).press("&Cancel");
    PjobsScheduleSel();
    ui::setEventSource(before);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    ASSERT_EQ(s.messages().size(), 1u);
    EXPECT_EQ(s.messages()[0].caption, "Warning");
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 0);
    EXPECT_EQ(text("SELECT PJOB_MON FROM control"), "2026-03-09");
  }
}

TEST_F(PjobWindow, OkBooksTheDayAndCloses) {
  script.expectWindow("Schedule Permanent Jobs")
      .type("SELECTED_DAY", "Monday")
      .type("ASSIGN_JOB_DATE", "16/03/2026")
      .press("&OK");
  PjobsScheduleSel();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(script.closed().size(), 1u);
  EXPECT_EQ(bookedTemplates("2026-03-16"), "1");
  EXPECT_EQ(text("SELECT PJOB_MON FROM control"), "2026-03-16");
}

// Yes to the question runs the date again: only a template added since gets a job.
TEST_F(PjobWindow, RunningTheSameDateAgainAsksAndBooksOnlyTheNewTemplate) {
  despatch::schedulePermanentJobs(monday(), nullptr);
  putTemplate(2, [](auto&) {});
  script.expectWindow("Schedule Permanent Jobs")
      .type("SELECTED_DAY", "Monday")
      .type("ASSIGN_JOB_DATE", "09/03/2026")
      .press("&OK")
      .answer("Date has already been used", Button::Yes)
      .answer("1 permanent jobs already had a job on this date and were not booked again.", Button::Ok);
  PjobsScheduleSel();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  EXPECT_EQ(bookedTemplates("2026-03-09"), "1,2");
}

TEST_F(PjobWindow, NoJobNumberIsToldPerTemplateAndCounted) {
  putTemplate(2, [](auto& t) { t.CLIENT_CODE = "BOLT"; });
  runOk("RENAME TABLE counters TO counters_away");
  script.answerAlways("", Button::Ok);
  script.expectWindow("Schedule Permanent Jobs")
      .type("SELECTED_DAY", "Monday")
      .type("ASSIGN_JOB_DATE", "16/03/2026")
      .press("&OK");
  PjobsScheduleSel();
  runOk("RENAME TABLE counters_away TO counters");
  std::vector<std::string> ours;
  for (const auto& m : script.messages())
    if (m.text.find("ermanent") != std::string::npos) ours.push_back(m.caption + ": " + m.text);
  EXPECT_EQ(ours,
            (std::vector<std::string>{
                "Error: Permanent Job number 1 for ACME not created. Book manually",
                "Error: Permanent Job number 2 for BOLT not created. Book manually",
                "Warning: 2 permanent job not created as jobs. You must manually schedule these jobs."}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 0);
  EXPECT_EQ(text("SELECT PJOB_MON FROM control"), "2026-03-16");
}

}  // namespace
