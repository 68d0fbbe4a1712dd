// The driver jobs board on the real server: which drivers and job lines it lists, the
// late-job colours, the destinations column, and the buttons that check the job line
// or the job's times before they call the job actions.
#include "jobs/despatch/driverboard/driver_board.h"

#include <set>
#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/service.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/ui/procedure_thread.h"
#include "platform/ui/request.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_despatch/despatch_booking_fixture.h"
#include "tests/support/picked_rows.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

static auto* const driverBoardTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("despatch_driver_board"));

namespace {

using V = std::vector<std::string>;

TEST(DriverBoardRules, DriverLogConditionPicksTheDaysDriversOfTheBranchAndChannels) {
  const Date d = day(2026, 3, 2);
  emptyTables({"DRIVLOG"});
  auto& db = db::Connection::forThread();
  // Driver 1 without a branch or channel, 2 to 4 on branches and channels, 5 another day.
  ASSERT_TRUE(
      db.execute("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, BRANCH, CHANNEL_NUM) VALUES "
                 "(1, '2026-03-02', '', 0), (2, '2026-03-02', 'MEL', 1), (3, '2026-03-02', 'SYD', 2), "
                 "(4, '2026-03-02', 'MEL', 3), (5, '2026-03-01', '', 0)"))
      << db.lastError().describe();
  using Drivers = std::set<long long>;
  struct Case {
    bool multi;
    std::array<bool, 4> channels;
    Drivers picked;
  } cases[] = {
      {false, {true, true, true, true}, {1, 2, 3, 4}},
      {true, {true, true, true, true}, {1, 2, 4}},
      {false, {false, true, false, true}, {1, 3}},
      {true, {true, true, false, true}, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.multi << c.channels[0] << c.channels[1] << c.channels[2]);
    EXPECT_EQ(pickedRows(despatch::driverLogCondition(d, c.multi, "MEL ", c.channels),
                         &dict::DRIVLOG_Record::DRIVER_CODE),
              c.picked);
  }
}

TEST(DriverBoardRules, LateJobs) {
  const Date today = day(2026, 3, 2);
  const Time now = hm(12, 0);
  despatch::ServiceTimes deliver{0, 2 * Time::kPerHour, 0, 0};           // two hours to deliver
  despatch::ServiceTimes pickup{Time::kPerHour, 0, 0, 0};                // an hour to pick up
  despatch::ServiceTimes perKm{0, Time::kPerHour, Time::kPerMinute, 0};  // an hour and a minute a km
  struct Case {
    const char* name;
    Date date;
    Time ready, pickedUp, delivered;
    int km;
    std::optional<despatch::ServiceTimes> service;
    bool pu, del;
  } cases[] = {
      {"ready 9:00, due 11:00", today, hm(9, 0), {}, {}, 0, deliver, false, true},
      {"ready 11:00, due 13:00", today, hm(11, 0), {}, {}, 0, deliver, false, false},
      {"yesterday, whatever the clock", today - 1, hm(23, 0), {}, {}, 0, deliver, false, true},
      {"tomorrow: never", today + 1, hm(1, 0), {}, {}, 0, deliver, false, false},
      {"delivered and picked up", today, hm(1, 0), hm(2, 0), hm(3, 0), 0, deliver, false, false},
      {"picked up, pick-up deadline passed", today, hm(10, 0), hm(10, 30), {}, 0, pickup, true, false},
      {"no service: no colour", today - 3, hm(1, 0), {}, {}, 0, std::nullopt, false, false},
      {"km time: 10:00 + 1h + 90 km", today, hm(10, 0), {}, {}, 90, perKm, false, false},
      {"km time: 9:00 + 1h + 90 km", today, hm(9, 0), {}, {}, 90, perKm, false, true},
  };
  for (const auto& c : cases) {
    dict::INV_Record job{};
    job.JOB_DATE = c.date;
    job.TIME_READY = c.ready;
    job.TIME_PICKED_UP = c.pickedUp;
    job.TIME_DELIVERED = c.delivered;
    job.KM = static_cast<std::int16_t>(c.km);
    const auto late = despatch::jobLateness(job, c.service, today, now);
    EXPECT_EQ(late.pickup, c.pu) << c.name;
    EXPECT_EQ(late.delivery, c.del) << c.name;
  }
}

class DriverBoard : public ScriptedBookingTest {
 protected:
  void SetUp() override {
    ScriptedBookingTest::SetUp();
    emptyTables({"DRIVLOG", "INV_MISC", "BRANCHES", "INV_DRIV"});
    GLO.MDT_SYSTEM = "Y";
    GLO.MULTI_BRANCH = "N";
    GLO.LOGIN_BRANCH = "";
    GLO.HIDE_ACCEPT_TIME = "";
    today_ = Date::today();
    putDriver(7, "", 1, {});
    putDriver(8, "", 2, {});
    putDriver(9, "", 0, {});
    logOn(7, today_, 1, "");
    logOn(8, today_, 2, "Y");
    logOn(9, today_, 0, "");
    logOn(7, today_ - 1, 1, "");
    // Job 100 dated tomorrow, its line for driver 7 dated today, with two legs.
    putJob(100, [this](dict::INV_Record& j) {
      j.JOB_DATE = today_ + 1;
      j.TO_LOC = "CITY";
      j.FR_LOC = "PORT";
    });
    putLeg(100, 1, [](dict::INV_FOJ_Record& l) { l.TO_LOC = "NORTH"; });
    putLeg(100, 2, [](dict::INV_FOJ_Record& l) {
      l.TO_LOC = "SOUTH";
      l.TO_ACTION = "P";
    });
    line(100, 7, today_);
    line(100, 8, today_);
    // Job 101: delivered, for driver 7 today.
    putJob(101, [this](dict::INV_Record& j) {
      j.JOB_DATE = today_;
      j.TIME_DESPATCHED = hm(1, 0);
      j.TIME_PICKED_UP = hm(1, 30);
      j.TIME_DELIVERED = hm(2, 0);
    });
    line(101, 7, today_);
  }
  void logOn(std::int16_t driver, Date date, int channel, const char* unread) {
    runOk(
        "INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, CHANNEL_NUM, UNREAD_MSG, BRANCH) VALUES (?, ?, ?, ?, "
        "'')",
        {static_cast<int>(driver), date.toSql(), channel, std::string(unread)});
  }
  void line(std::uint32_t jobNo, std::int16_t driver, Date date) {
    runOk("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, JOB_DATE) VALUES (?, ?, ?)",
          {static_cast<long long>(jobNo), static_cast<int>(driver), date.toSql()});
  }
  Date today_;
};

TEST_F(DriverBoard, ListsTheDriversOfTheDayAndTheChosenDriversLines) {
  script
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, "Drivers", 0), (V{"7", "8", "9"}));
        EXPECT_EQ(listColumn(w, "Drivers", 3), (V{"Driver 7", "Driver 8", "Driver 9"}));
        // Driver 8 has an unread message: yellow.
        EXPECT_EQ(w.listOf(w["Drivers"]).rows[1].cells[0].back, rgb(255, 255, 0));
        // Driver 7's lines of today, whatever the job's own date.
        EXPECT_EQ(listColumn(w, "Jobs", 0), (V{"100", "101"}));
        EXPECT_EQ(listColumn(w, "Jobs", 12), (V{"[D] CITY  [D] NORTH  [P] SOUTH", "[D]"}));
        EXPECT_EQ(listColumn(w, "Jobs", 17), (V{"7", "7"}));
      })
      .press("INCOMPLETE_ONLY")
      .check([](Window& w) { EXPECT_EQ(listColumn(w, "Jobs", 0), (V{"100"})); })
      .choose("Drivers", 1)
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, "Jobs", 0), (V{"100"}));
        EXPECT_EQ(listColumn(w, "Jobs", 17), (V{"8"}));
      })
      // Unticking all four channels leaves the driver on channel 0 only.
      .press("C1")
      .press("C2")
      .press("C3")
      .press("C4")
      .check([](Window& w) { EXPECT_EQ(listColumn(w, "Drivers", 0), (V{"9"})); })
      .press("C1")
      .press("PreviousDate")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, "Drivers", 0), (V{"7"}));
        EXPECT_TRUE(listColumn(w, "Jobs", 0).empty());
      })
      .press("Close");
  BrowseDRIVERjobs_STD();
  expectCleanRun();
}

TEST_F(DriverBoard, ButtonsCheckTheLineAndTheTimesFirst) {
  script
      .check([this](Window&) {
        // Driver 7 was taken off job 100 elsewhere since the list was read.
        runOk("DELETE FROM inv_driv WHERE JOB_NO = 100 AND DRIVER_CODE = 7");
      })
      .press("RemoveJob")
      .answer("This job is NOT allocated to driver 7", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(listColumn(w, "Jobs", 0), (V{"101"})); })
      // Job 101 is delivered and picked up: "Update Pickup" does nothing.
      .press("UpdatePickup")
      .choose("Drivers", 1)
      .press("UpdateDelivery")
      .answer("This job has not been pickup up", Button::Ok)
      // Job 100 has no despatch stamp: driver 8's line alone does not despatch it.
      .press("UpdatePickup")
      .answer("This job has not been despatched", Button::Ok)
      .press("Close");
  BrowseDRIVERjobs_STD();
  expectCleanRun();
  EXPECT_EQ(script.messages().size(), 3u);
  EXPECT_EQ(text("SELECT COALESCE(TIME_PICKED_UP, '-') FROM inv WHERE JOB_NO = 100"), "-");
}

// A driver given to a job on the job's driver-line form has the job on the board, but the
// job was never despatched (the form tells no device): "Update Pickup" on either board
// says so and records no pick-up.
TEST_F(DriverBoard, UpdatePickupRefusesAJobHeldOnlyByADriverLine) {
  putJob(300, [this](dict::INV_Record& j) { j.JOB_DATE = today_; });
  (void)ACCESS_INV_DRIV.tryPrimeRecord();
  GLOBALREQUEST = request::Insert;
  script.expectWindow("Adding a Job Driver Line").type("INVD:DRIVER_CODE", "9").press("&OK");
  UpdateINV_DRIV();
  expectCleanRun();
  ASSERT_EQ(text("SELECT CONCAT_WS('/', DRIVER_CODE, JOB_DATE = CURDATE()) FROM inv_driv WHERE JOB_NO = 300"),
            "9/1");
  ASSERT_EQ(text("SELECT COALESCE(TIME_DESPATCHED, '-') FROM inv WHERE JOB_NO = 300"), "-");
  struct Edition {
    const char* caption;
    void (*board)();
  } editions[] = {{"Driver Jobs", BrowseDRIVERjobs_STD}, {"Driver Jobs (ZENTA)", BrowseDRIVERjobs_ZENTA}};
  for (const Edition& e : editions) {
    SCOPED_TRACE(e.caption);
    const auto said = script.messages().size();
    script.expectWindow(e.caption)
        .choose("Drivers", 2)
        .check([](Window& w) { EXPECT_EQ(listColumn(w, "Jobs", 0), V{"300"}); })
        .choose("Jobs", 0)
        .press("UpdatePickup")
        .answer("This job has not been despatched", Button::Ok)
        .press("Close");
    e.board();
    expectCleanRun();
    EXPECT_EQ(script.messages().size(), said + 1);
    EXPECT_EQ(text("SELECT COALESCE(TIME_PICKED_UP, '-') FROM inv WHERE JOB_NO = 300"), "-");
  }
}

// Deleting (cancelling) a job from the board needs the "Delete Job" right.
TEST_F(DriverBoard, DeleteNeedsTheDeleteJobRight) {
  struct Case {
    std::uint32_t mask;
    bool disabled;
  } cases[] = {{1u, true}, {1u | 2u, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    TestRights rights;
    rights.set("BrowseDRIVERjobs_STD", c.mask);
    script.check([&c](Window& w) { EXPECT_EQ(w["Delete"].disabled, c.disabled); }).press("Close");
    BrowseDRIVERjobs_STD();
    expectCleanRun();
  }
}

TEST_F(DriverBoard, WithoutDevicesTheDeviceOnlyButtonsAreHidden) {
  GLO.MDT_SYSTEM = "N";
  GLO.HIDE_ACCEPT_TIME = "Y";
  script
      .check([](Window& w) {
        EXPECT_TRUE(w["ClearMdt"].hidden);
        EXPECT_TRUE(w["RemoveFromMdt"].hidden);
        EXPECT_FALSE(w["SyncTime"].hidden);
        EXPECT_TRUE(w["SEL_BRANCH"].hidden);
        EXPECT_EQ(w.listOf(w["Jobs"]).columns[7].width, 1);
      })
      .press("Close");
  BrowseDRIVERjobs_STD();
  expectCleanRun();
}

// A board opened on another thread holds its own thread's tables open, never those of
// the thread that happened to open a board first: a board on a later thread would
// otherwise read through statements of a thread that has ended.
TEST_F(DriverBoard, HoldsTheTablesOfItsOwnThread) {
  const table::FileAccess* testThreadService = &ACCESS_SERVICE;
  const bool testThreadServiceWasOpen = testThreadService->isOpen();
  bool ownServiceOpen = false;
  bool testThreadServiceOpen = false;
  script
      .check([&](Window&) {
        ownServiceOpen = ACCESS_SERVICE.isOpen();
        testThreadServiceOpen = testThreadService->isOpen();
      })
      .press("Close");
  ui::start([] { BrowseDRIVERjobs_STD(); }, &script).join();
  expectCleanRun();
  EXPECT_TRUE(ownServiceOpen);
  EXPECT_EQ(testThreadServiceOpen, testThreadServiceWasOpen);
}

// A job line whose driver does not hold the job says so in the "Holds" column: the driver
// it was handed over from, and a driver only sent a message; the holder's line says nothing.
TEST_F(DriverBoard, AJobLineSaysWhenItsDriverDoesNotHoldTheJob) {
  putJob(102, [this](dict::INV_Record& j) { j.JOB_DATE = today_; });
  ASSERT_TRUE(despatch::allocateJobToDriver(102, 7, today_, hm(8, 0)));
  INV = {};
  INV.JOB_NO = 102;
  INV.JOB_DATE = today_;
  ASSERT_TRUE(despatch::handJobToDriver({102, 7, 8, "Before Pickup", ""}));
  ASSERT_TRUE(despatch::handJobToDriver({102, 8, 9, "Message Only", "Call the office"}));
  const int holds = 22;
  script
      .check([&](Window& w) {
        ASSERT_EQ(w.listOf(w["Jobs"]).columns[holds].header, "Holds");
        EXPECT_EQ(listColumn(w, "Jobs", 0), (V{"100", "101", "102"}));
        EXPECT_EQ(listColumn(w, "Jobs", holds), (V{"", "", "Handed over"}));
      })
      .choose("Drivers", 1)
      .check([&](Window& w) {
        EXPECT_EQ(listColumn(w, "Jobs", holds), (V{"", ""}));
      })
      .choose("Drivers", 2)
      .check([&](Window& w) {
        EXPECT_EQ(listColumn(w, "Jobs", 0), (V{"102"}));
        EXPECT_EQ(listColumn(w, "Jobs", holds), (V{"Message only"}));
      })
      .press("Close");
  BrowseDRIVERjobs_STD();
  expectCleanRun();
}

}  // namespace
