// The site edition's board and main lists on the real server: the board's filters (job
// class, type, what is missing, dates) and the operator's branch, its timer that
// re-reads only when the matching jobs changed and warns, its Delete right; the full and
// short main lists' columns, rights and the site job form they open.
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "jobs/despatch/boards/board_windows.h"
#include "jobs/despatch/boards/site_board_selection.h"
#include "jobs/despatch/joblists/job_list_windows.h"
#include "platform/db/connection.h"
#include "platform/ui/scripted_event_source.h"
#include "services/settings/settings_access.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_despatch/despatch_booking_fixture.h"
#include "tests/jobs_despatch/site_jobs_fixture.h"
#include "tests/support/picked_rows.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;
using namespace std::chrono_literals;

static auto* const siteBoardsTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("despatch_site_boards"));

namespace {

using V = std::vector<std::string>;

TEST(SiteBoardCondition, BoxesJoinByOrDatesWidenAndTheBranchHolds) {
  const Date today = Date::fromYmd(2026, 3, 2);
  test::emptyTables({"INV"});
  // job, status, class, type, despatched, picked up, delivered, date, branch
  auto& db = db::Connection::forThread();
  ASSERT_TRUE(
      db.execute("INSERT INTO inv (JOB_NO, STATUS, JOB_SOURCE, JOB_TYPE, TIME_DESPATCHED, TIME_PICKED_UP, "
                 "TIME_DELIVERED, "
                 "JOB_DATE, BRANCH) VALUES "
                 "(1, '', 'Import', 'FCL', NULL, NULL, NULL, '2026-03-02', ''), "
                 "(2, '', 'Import', 'FCL', '08:00', '09:00', NULL, '2026-03-01', 'MEL'), "
                 "(3, '', 'Import', 'FCL', '08:00', NULL, '10:00', '2026-03-02', 'SYD'), "
                 "(4, '', 'Export', 'LCL', NULL, NULL, NULL, '2026-03-05', ''), "
                 "(5, 'A', 'Import', 'FCL', NULL, NULL, NULL, '2026-03-02', ''), "
                 "(6, '', 'Import', 'FCL', '08:00', '09:00', '10:00', '2026-01-01', '')"))
      << db.lastError().describe();
  using Jobs = std::set<long long>;
  struct Case {
    const char* name;
    despatch::SiteUnallocatedSelection sel;
    const char* branch;
    Jobs picked;
    const char* from;  // the selection's dates afterwards
    const char* to;
  } cases[] = {
      {"opening: undespatched, today and earlier", {}, "", {1}, "", ""},
      {"class, type, two boxes, branch",
       {"Import", "FCL", "Y", "", "Y", "Y", {}, {}, ""},
       "MEL",
       {1, 2},
       "",
       ""},
      {"picked-up box alone", {"All", "All", "", "Y", "", "Y", {}, {}, ""}, "", {1, 3}, "", ""},
      {"no box, blank range",
       {"All", "All", "", "", "", "", {}, {}, ""},
       "",
       {1, 2, 3, 4, 6},
       "2025-11-22",
       "2026-06-10"},
      {"no box, a range",
       {"All", "All", "", "", "", "", Date::fromYmd(2026, 3, 2), {}, ""},
       "",
       {1, 3, 4},
       "2026-03-02",
       "2026-06-10"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test::pickedRows(despatch::siteUnallocatedCondition(c.sel, today, c.branch),
                               &dict::INV_Record::JOB_NO),
              c.picked);
    EXPECT_EQ(c.sel.from.toSql(), c.from);
    EXPECT_EQ(c.sel.to.toSql(), c.to);
  }
}

constexpr int kSiteBoardJobNo = 20;  // the board's "Job No." column

class SiteBoardTest : public SiteJobsTest {
 protected:
  static V jobs(Window& w) {
    V shown = listColumn(w, kSiteBoardJobNo);
    std::sort(shown.begin(), shown.end());
    return shown;
  }
};

TEST_F(SiteBoardTest, FiltersTheBranchAndReReadsWhenTheJobsChange) {
  TestRights rights;
  rights.set("BrowseINVunallocated_ZENTA", 1u);  // no "Delete Job"
  // The timer compares the jobs under the filters as they stand, so a changed filter
  // counts as a change too: every warning is answered.
  script.answerAlways("Unallocated Jobs List has changed", Button::Ok);
  script.expectWindow("Unallocated Jobs (ZENTA)")
      .check([](Window& w) {
        EXPECT_EQ(jobs(w), (V{"1", "4"})) << "undespatched, of the operator's branch or none";
        EXPECT_TRUE(w["Delete"].disabled);
        EXPECT_EQ(clip(w.listOf(w["List"]).rows[0].cells[19].text).substr(0, 2), "AE");
      })
      .type("SEL_JOB_CLASS", "Export")
      .press("SEL_NOT_DELIVERED")
      .press("&Get Records")
      .check([](Window& w) { EXPECT_EQ(jobs(w), V{"2"}); })
      .type("SEL_JOB_CLASS", "All")
      .press("WARN_ME")
      .press("&Get Records")
      .check([this](Window&) { put(5, Date::today(), "Local", "", false); })
      .idle(200ms)
      .check([](Window& w) {
        EXPECT_EQ(jobs(w), (V{"1", "2", "4", "5"}));
      })
      .press("&Close");
  despatch::runSiteUnallocatedBoard(3);
  expectCleanRun();
  long warned = 0;
  for (const auto& m : script.messages()) warned += m.text == "Unallocated Jobs List has changed";
  EXPECT_GE(warned, 1);
}

// The site board's timer runs every 40 s, so it checks the device server's heartbeat on
// every 4th event (160 s), not on every 7th as the standard board does: a heartbeat that
// stood still since the board opened is told at the second check, the 8th event. A new
// job before each event makes every event say the list changed, so those messages count
// the events.
TEST_F(SiteBoardTest, TheDeviceServerWatchChecksOnEveryFourthTimerEvent) {
  const char* const changed = "Unallocated Jobs List has changed";
  GLO.MDT_SYSTEM = "Y";
  SET_CONFIG_VALUE("MDTServer.LastCycle", "2026-03-02 08:00:00");
  script.answerAlways(changed, Button::Ok);
  auto events = [this, changed] {
    long told = 0;
    for (const auto& m : script.messages()) told += m.text == changed;
    return told;
  };
  long added = 0;
  script.expectWindow("Unallocated Jobs (ZENTA)")
      .press("WARN_ME")
      .waitUntil(
          "the device server warning",
          [&](const Window& w) {
            if (w.title == "MDT Server has stopped") return true;
            // One job per timer event: the next only once the last one was told.
            if (events() == added)
              put(static_cast<std::uint32_t>(100 + added++), Date::today(), "Import", "", false);
            return false;
          },
          60s)
      .check([&](Window& w) {
        EXPECT_EQ(events(), 8) << "warned on the 8th timer event";
        EXPECT_EQ(clip(w["MessageText"].value), "Last Run: 2026-03-02 08:00:00");
      })
      .press("OK")
      .expectWindow("Unallocated Jobs (ZENTA)")
      .press("&Close");
  despatch::runSiteUnallocatedBoard(3);
  expectCleanRun();
}

// The board colours overdue jobs by the plain clock: a client whose branch is an hour
// behind does not hold back a delivery that is past due here.
TEST_F(SiteBoardTest, OverdueColoursFollowThePlainClock) {
  const Time now = Time::now();
  if (now.value() < 2 * Time::kPerHour) GTEST_SKIP() << "too near midnight for a job ready half an hour ago";
  constexpr int kDeliveryMark = 24;  // the "DH" column
  putClient("WEST", [](dict::CUSTFILE_Record& c) { c.BRANCH = "PER"; });
  runOk("INSERT INTO timezone (BRANCH, `OFFSET`) VALUES ('PER', -60)");
  // Delivery within 10 minutes of ready; ready half an hour ago, so due 20 minutes ago
  // here and 40 minutes from now on the client's branch clock.
  runOk("INSERT INTO service (SERVICE, TIME_TO_PICKUP, TIME_TO_DELIVER) VALUES ('LT', 0, ?)",
        {10 * Time::kPerMinute});
  runOk("UPDATE inv SET CLIENT_CODE = 'WEST', SERVICE = 'LT', TIME_READY = ? WHERE JOB_NO = 1",
        {Time(now.value() - 30 * Time::kPerMinute).toSql()});
  script.expectWindow("Unallocated Jobs (ZENTA)")
      .check([](Window& w) {
        const V shown = listColumn(w, kSiteBoardJobNo);
        const auto at = std::find(shown.begin(), shown.end(), "1");
        ASSERT_NE(at, shown.end());
        const auto& row = w.listOf(w["List"]).rows[static_cast<std::size_t>(at - shown.begin())];
        EXPECT_EQ(row.cells[kDeliveryMark].text, "1");
        EXPECT_EQ(row.cells[0].back, rgb(255, 0, 0));
      })
      .press("&Close");
  despatch::runSiteUnallocatedBoard(0);
  expectCleanRun();
}

TEST_F(SiteBoardTest, MainListsShowTheirColumnsAndOpenTheSiteForm) {
  TestRights rights;
  rights.set("BrowseINVmain_ZENTA", 1u | 2u);  // access and move, no delete
  rights.set("BrowseINVmain_ZENTA_short", 1u | 8u);
  auto headers = [](Window& w) {
    V out;
    for (const auto& c : w.listOf(w["List"]).columns) out.push_back(c.header);
    return out;
  };
  script.expectWindow("Jobs File (ZENTA)")
      .check([&](Window& w) {
        const V h = headers(w);
        EXPECT_NE(std::find(h.begin(), h.end(), "Job Cost"), h.end());
        EXPECT_NE(std::find(h.begin(), h.end(), "Agent"), h.end());
        EXPECT_TRUE(w["Delete"].hidden);
        EXPECT_FALSE(w["Move"].hidden);
      })
      .choose("List", 0)
      .press("&Edit")
      .expectWindow("Changing a Job Record")
      .check([](Window& w) { EXPECT_NE(w.find("XJOB_PRE"), nullptr); })
      .press("&Cancel")
      .expectWindow("Jobs File (ZENTA)")
      .press("&Close");
  BrowseINVmain_ZENTA();
  script.expectWindow("Jobs File (ZENTA)")
      .check([&](Window& w) {
        const V h = headers(w);
        EXPECT_EQ(std::find(h.begin(), h.end(), "Job Chg."), h.end());
        EXPECT_EQ(w.find("Move"), nullptr);
        EXPECT_FALSE(w["Delete"].hidden);
      })
      .choose("List", 0)
      .press("&Edit")
      .expectWindow("Changing a Job Record")
      .check([](Window& w) { EXPECT_EQ(w.find("DriverList"), nullptr) << "the short form has no drivers"; })
      .press("&Cancel")
      .expectWindow("Jobs File (ZENTA)")
      .press("&Close");
  BrowseINVmain_ZENTA_short();
  expectCleanRun();
}

}  // namespace
