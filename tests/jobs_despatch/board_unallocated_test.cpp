// The unallocated-jobs board driven through the scripted event source: what it lists and
// colours, its buttons' checks before allocation and pre-allocation, and its timer,
// which refreshes the list (keeping the selected job) and watches the device server.
#include <chrono>
#include <string>
#include <vector>

#include "jobs/despatch/boards/board_windows.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window.h"
#include "services/settings/settings_access.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_despatch/despatch_booking_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;
using namespace std::chrono_literals;

// Runs the whole board window against a test database with a scripted user. Each test prepares
// rows and settings, queues a script of input and checks, and only then calls the board, which
// runs until the script presses the exit button; expectCleanRun follows. The board reads the real
// clock, so job dates are set relative to today and one colour check depends on the time of day.
static auto* const boardUnallocatedTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("despatch_board_unallocated"));

namespace {

using V = std::vector<std::string>;

constexpr int kTo = 11, kPreA = 13, kUnallocatedJobNo = 17, kPH = 20, kDH = 21;

class UnallocatedBoardTest : public ScriptedBookingTest {
 protected:
  void SetUp() override {
    ScriptedBookingTest::SetUp();
    emptyTables({"INV_DRIV", "DRIVFILE", "DRIVLOG", "BRANCHES"});
    GLO.MULTI_BRANCH = "N";
    GLO.LOGIN_BRANCH = "";
    GLO.MDT_SYSTEM = "N";
    GLO.ALLOW_JOB_PREALLOCATION = "Y";
    runOk(
        "INSERT INTO service (SERVICE, TIME_TO_PICKUP, TIME_TO_DELIVER) VALUES ('ST', 360000, 720000), "
        "('PU', 360000, 0)");
    // Ready times fix the list order as 3, 1, 2, and the scripts choose rows by that position.
    // Jobs 4, 5 and 6 are each kept off the first list for a different reason.
    const Date today = Date::today();
    put(1, today, hm(0, 5), 0, "ST");            // ready at 00:05 today: delivery overdue after 02:05
    put(2, today - 1, hm(23, 0), 1, "PU");       // yesterday, pick-up time only: blue
    put(3, today, hm(0, 1), 3, "");              // channel 3, no service
    put(4, today + 2, hm(9, 0), 0, "");          // future
    put(5, today, hm(0, 2), 0, "", true);        // despatched
    put(6, today, hm(0, 3), 0, "", false, "A");  // in accounts
  }
  void TearDown() override {
    GLO.ALLOW_JOB_PREALLOCATION.clear();
    ScriptedBookingTest::TearDown();
  }
  void put(std::uint32_t no, Date date, Time ready, std::uint8_t channel, const char* service,
           bool despatched = false, const char* status = "") {
    putJob(no, [&](dict::INV_Record& j) {
      j.JOB_DATE = date;
      j.TIME_READY = ready;
      j.CHANNEL_NUM = channel;
      j.SERVICE = service;
      j.STATUS = status;
      j.TO_LOC = "CITY";
      if (despatched) {
        j.DATE_DESPATCHED = date;
        j.TIME_DESPATCHED = hm(8, 0);
      }
    });
  }
};

// The reference points into the live list, so use it only until the next refresh. An index outside
// the list makes at() throw instead of reading past the rows.
const ListRow& rowOf(Window& w, const std::string& jobNo) {
  auto& model = w.listOf(w["List"]);
  return model.rows.at(static_cast<std::size_t>(model.find(kUnallocatedJobNo, jobNo)));
}

TEST_F(UnallocatedBoardTest, ListsColoursAndFilters) {
  // Read before the board opens, so the board's own clock is later. Up to 02:10 the red check is
  // skipped, since job 1 may not be overdue yet.
  const bool lateEnough = Time::now() > hm(2, 10);  // job 1's delivery is due at 02:05
  script.expectWindow("Unallocated Jobs")
      .check([&](Window& w) {
        // Sorted on time of day alone: job 2 is from yesterday, but its 23:00 puts it last.
        EXPECT_EQ(listColumn(w, kUnallocatedJobNo), (V{"3", "1", "2"}))
            << "by ready time; no channel condition at first";
        EXPECT_EQ(listColumn(w, kTo), (V{"[D] CITY", "[D] CITY", "[D] CITY"}));
        EXPECT_FALSE(w["&Pre-Allocate Job"].hidden);
        EXPECT_TRUE(w["Allocate Pre-Allocated"].hidden) << "devices not in use";
        EXPECT_TRUE(w["SEL_BRANCH"].hidden);
        // Job 2 was due at 23:00 + 1:00 and its service has no delivery time, so the pick-up mark
        // holds at whatever hour the test runs.
        const ListRow& blue = rowOf(w, "2");
        EXPECT_EQ(blue.cells[kPH].text, "1");
        EXPECT_EQ(blue.cells[kDH].text, "0");
        EXPECT_EQ(blue.cells[0].back, rgb(0, 0, 255));
        EXPECT_EQ(blue.cells[0].selectedFore, rgb(255, 255, 0));
        const ListRow& plain = rowOf(w, "3");
        EXPECT_EQ(plain.cells[kDH].text, "0");
        EXPECT_EQ(plain.cells[0].back, kNoColor);
        EXPECT_EQ(plain.cells[0].selectedBack, rgb(0, 128, 0));
        if (lateEnough) {
          EXPECT_EQ(rowOf(w, "1").cells[0].back, rgb(255, 0, 0));
        }
      })
      .type("CH1", "")
      .type("CH2", "")
      .type("CH3", "")
      .type("CH4", "")
      .press("&Get Records")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, kUnallocatedJobNo), V{"1"}) << "only jobs without a channel";
      })
      .type("FUT_DATED_JOBS", "Y")
      .type("CH1", "Y")
      .press("&Get Records")
      .check([](Window& w) {
        // Job 4 has channel 0, so ticking CH1 is not what lists it; job 2 is on channel 1 but
        // stays out because it is not a future job.
        EXPECT_EQ(listColumn(w, kUnallocatedJobNo), V{"4"});
        EXPECT_EQ(listColumn(w, kPH), V{"0"}) << "future jobs are never overdue";
      })
      .press("E&xit this window");
  BrowseINVunallocated_STD();
  expectCleanRun();
}

TEST_F(UnallocatedBoardTest, ButtonsCheckForDriversFirst) {
  putDriver(7, "", 1, Date());
  // The inv_driv row alone does not take job 3 off the board, as its despatch time is not set, but
  // it does trigger both messages.
  runOk("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE) VALUES (3, 12)");
  script.expectWindow("Unallocated Jobs")
      .choose("List", 0)  // job 3
      .press("Allocate &Job")
      .answer("This job is already allocated to driver 12. Add another driver?", Button::No)
      .press("&Pre-Allocate Job")
      .answer("This job is already allocated to driver.", Button::Ok)
      .choose("List", 2)  // job 2
      .press("&Pre-Allocate Job")
      .expectWindow("Pre-Allocate Job to Driver")
      .type("DRIVER_NUMBER", "7")
      .press("&OK")
      .expectWindow("Unallocated Jobs")
      .check([](Window& w) {
        EXPECT_EQ(clip(left(rowOf(w, "2").cells[kPreA].text)), "7");
        EXPECT_EQ(w.listOf(w["List"]).selected, w.listOf(w["List"]).find(kUnallocatedJobNo, "2"))
            << "still selected";
      })
      .press("Allocate &Job")
      .expectWindow("Allocate Job to Driver")
      .check([](Window& w) { EXPECT_EQ(clip(left(w["DRIVER_NUMBER"].value)), "7"); })
      .press("&Cancel")
      .expectWindow("Unallocated Jobs")
      .press("E&xit this window");
  BrowseINVunallocated_STD();
  expectCleanRun();
  // Pre-allocation keeps driver 7 without an inv_driv row, and cancelling the allocation window
  // adds none.
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = 2"), 0);
}

TEST_F(UnallocatedBoardTest, TheTimerRefreshesAndWatchesTheDeviceServer) {
  // Replaces the fixture's "N" before the board opens; this brings up the Allocate Pre-Allocated
  // button, which the listing test expects hidden.
  GLO.MDT_SYSTEM = "Y";
  // A blank heartbeat never warns: the stopped server's value is put in only once the
  // list was checked, so on a slow machine the warning cannot come before it is awaited.
  SET_CONFIG_VALUE("MDTServer.LastCycle", "");
  // Job 7 is added while the board is open, with ready time 00:00 so that it sorts first. The 200
  // ms idle spans about six timer events, so no button is needed to show it.
  script.expectWindow("Unallocated Jobs")
      .choose("List", 1)  // job 1
      .check([this](Window&) { put(7, Date::today(), hm(0, 0), 0, ""); })
      .idle(200ms)
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, kUnallocatedJobNo), (V{"7", "3", "1", "2"})) << "the timer re-read the list";
        // Job 1 was chosen at index 1 and now sits at 2: the selection follows the job, not the
        // row number.
        EXPECT_EQ(w.listOf(w["List"]).selected, 2) << "job 1 stays selected";
        EXPECT_EQ(clip(w["Allocate Pre-Allocated"].text), "Allocate Pre-Allocated");
        EXPECT_FALSE(w["Allocate Pre-Allocated"].hidden);
        // The value stays the same from here on, which the board takes for a stopped server.
        // Fourteen events of 30 ms are about 0.4 s, so the 60 s wait below is only an upper bound.
        SET_CONFIG_VALUE("MDTServer.LastCycle", "2026-03-02 08:00:00");
      })
      // The heartbeat is checked every 14th timer event and warns when it stood still.
      .waitForWindow("MDT Server has stopped", 60s)
      .check([](Window& w) { EXPECT_EQ(clip(w["MessageText"].value), "Last Run: 2026-03-02 08:00:00"); })
      .press("OK")
      .expectWindow("Unallocated Jobs")
      .press("E&xit this window");
  // The argument is the timer interval in hundredths of a second.
  despatch::runUnallocatedBoard(3);  // every 30 ms
  expectCleanRun();
}

}  // namespace
