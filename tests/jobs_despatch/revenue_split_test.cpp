// The revenue split of one job among its drivers (the table of awkward cases), and the
// window that re-splits every job of a date range: which jobs it takes, the operator's
// branch, its progress text and its rights.
#include "jobs/rules/revenue_split.h"

#include <algorithm>

#include "jobs/despatch/revenue/revenue_tools.h"
#include "jobs/despatch/revenue/revenue_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

// As a namespace-scope static it registers the database environment before main starts the tests;
// GoogleTest takes over its ownership.
static auto* const revenueSplitTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("despatch_revenue_split"));

namespace {

struct DriverLine {
  std::int16_t driver;
  const char* truck;
  const char* percent;
};

// Puts driver lines for a job and reads their shares back as one text, such as
// "40.00,30.00,30.00". The split itself is called by the tests, so the same helpers serve the rule
// alone and the window.
class RevenueTest : public BookingTest {
 protected:
  void putLine(std::uint32_t jobNo, const DriverLine& l) {
    INV_DRIV = {};
    INV_DRIV.JOB_NO = jobNo;
    INV_DRIV.DRIVER_CODE = l.driver;
    INV_DRIV.TRUCK_REG = l.truck;
    INV_DRIV.JOB_REVENUE_PERCENT = dec(l.percent);
    INV_DRIV.JOB_REVENUE = dec("1.23");  // a share no split writes
    ASSERT_EQ(ACCESS_INV_DRIV.add(), 0) << ACCESS_INV_DRIV.errorText();
  }
  // The job's shares by driver and truck.
  std::string shares(std::uint32_t jobNo) {
    // The sort by driver, then truck, fixes which share stands where; a job without lines gives an
    // empty text instead of NULL.
    return text(
        "SELECT COALESCE(GROUP_CONCAT(JOB_REVENUE ORDER BY DRIVER_CODE, TRUCK_REG), '') FROM inv_driv "
        "WHERE JOB_NO = ?",
        {jobNo});
  }
};

TEST_F(RevenueTest, SharesFollowPercentagesAndSplitTheRestEqually) {
  // Percentage lines are worked out first and the lines at 0 share the rest. Three equal thirds of
  // 100.00 round to 33.33 each, 99.99 in all, so one line gets the missing cent. With 33.33 fixed,
  // the rest of 66.67 halves to 33.335 and the cent goes to one of those two. Half of 10.01 is
  // 5.005 on both sides; rounding both up would give 10.02, hence 5.01 and 5.00. The rest is
  // shared per line, not per driver: truck T2 and driver 8 get 30.00 each.
  struct Case {
    const char* name;
    const char* amount;
    std::vector<DriverLine> lines;
    const char* expected;  // by driver, then truck
  } cases[] = {
      {"no driver lines: nothing written", "100.00", {}, ""},
      {"one line takes everything, whatever its percentage", "100.00", {{7, "", "25"}}, "100.00"},
      {"equal thirds add up: the first line read takes the cent left over",
       "100.00",
       {{7, "", "0"}, {8, "", "0"}, {9, "", "0"}},
       "33.34,33.33,33.33"},
      {"the cent left over goes to the share that lost most in rounding",
       "100.00",
       {{7, "", "33.33"}, {8, "", "0"}, {9, "", "0"}},
       "33.33,33.34,33.33"},
      {"percentages first, the rest shared",
       "200.00",
       {{7, "", "50"}, {8, "", "30"}, {9, "", "0"}, {10, "", "0"}},
       "100.00,60.00,20.00,20.00"},
      {"percentages over 100 leave a negative rest",
       "100.00",
       {{7, "", "60"}, {8, "", "50"}, {9, "", "0"}},
       "60.00,50.00,-10.00"},
      {"percentages under 100 leave the rest to nobody",
       "100.00",
       {{7, "", "60"}, {8, "", "30"}},
       "60.00,30.00"},
      {"a negative charge", "-100.00", {{7, "", "25"}, {8, "", "0"}, {9, "", "0"}}, "-25.00,-37.50,-37.50"},
      {"the rest is reduced by the unrounded share", "10.01", {{7, "", "50"}, {8, "", "0"}}, "5.01,5.00"},
      {"two trucks of one driver keep their own shares",
       "100.00",
       {{7, "T1", "40"}, {7, "T2", "0"}, {8, "", "0"}},
       "40.00,30.00,30.00"},
  };
  std::uint32_t jobNo = 500;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new job number for each case keeps the lines of one case out of the next one's shares. The
    // charge is passed as an argument, so the test puts in no job record.
    ++jobNo;
    for (const auto& l : c.lines) putLine(jobNo, l);
    // True is expected for the case without driver lines as well: nothing to split is no failure.
    EXPECT_TRUE(jobrules::splitJobRevenue(jobNo, dec(c.amount)));
    EXPECT_EQ(shares(jobNo), c.expected);
  }
}

// The shares of a job always add up to its charge to the cent, however many drivers
// share it and whatever their percentages (a busy day's charges and crews).
TEST_F(RevenueTest, SharesAlwaysAddUpToTheCharge) {
  // The small amounts are the hard ones: 0.01 over seven equal drivers rounds to 0.00 for each,
  // yet one line must end up with the cent. The amounts are written with two decimals because the
  // sum is compared as text.
  const char* amounts[] = {"0.01", "0.05", "1.00", "10.00", "99.99", "100.00", "123.45", "1000.01", "-77.77"};
  std::uint32_t jobNo = 700;
  for (const char* amount : amounts) {
    for (int drivers = 2; drivers <= 7; ++drivers) {
      // At "0" the first driver joins the equal shares; the other two values fix its percentage.
      // As there are at least two drivers, some line is always at 0 to take the rest, and the
      // total depends on that.
      for (const char* fixed : {"0", "12.5", "33.33"}) {
        ++jobNo;
        SCOPED_TRACE(std::string(amount) + " over " + std::to_string(drivers) + ", first at " + fixed);
        for (int d = 0; d < drivers; ++d)
          putLine(jobNo, {static_cast<std::int16_t>(7 + d), "", d == 0 ? fixed : "0"});
        ASSERT_TRUE(jobrules::splitJobRevenue(jobNo, dec(amount)));
        EXPECT_EQ(text("SELECT SUM(JOB_REVENUE) FROM inv_driv WHERE JOB_NO = ?", {jobNo}), amount);
      }
    }
  }
}

// The rollback proves the point: had the split committed on its own, the shares would stay at
// 25.00 instead of going back to the 1.23 that putLine wrote before the transaction began.
TEST_F(RevenueTest, RunsInsideTheCallersTransaction) {
  putLine(600, {7, "", "0"});
  putLine(600, {8, "", "0"});
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.begin());
  ASSERT_TRUE(jobrules::splitJobRevenue(600, dec("50.00")));
  EXPECT_TRUE(c.inTransaction()) << "the split must not end the caller's transaction";
  EXPECT_EQ(shares(600), "25.00,25.00");
  c.rollback();
  EXPECT_EQ(shares(600), "1.23,1.23");
}

// Sets up four jobs around March 2026: 901 early in the month, 902 a quote, 904 on the last day
// and 905 on the day after. Each has a charge of 90.00 and two drivers at 0 percent, so a split
// leaves 45.00 on both lines and an untouched job keeps 1.23.
class RangeWindow : public RevenueTest {
 protected:
  void SetUp() override {
    RevenueTest::SetUp();
    ErrorManager::current()->setSink(nullptr);
    installMessageWindows();
    // The script is a member and dies with the fixture, so TearDown has to put the earlier source
    // back or the global pointer would outlive it.
    previous_ = setEventSource(&script);
    // The branch list is compared with exactly MEL and SYD, so branches already in the table must
    // go first.
    runOk("DELETE FROM branches");
    for (const char* b : {"MEL", "SYD"}) runOk("INSERT INTO branches (BRANCH) VALUES (?)", {std::string(b)});
    GLO.MULTI_BRANCH = "Y";
    GLO.LOGIN_BRANCH = "";
    putRangeJob(901, day(2026, 3, 2), "", "MEL");
    putRangeJob(902, day(2026, 3, 3), "Q", "MEL");
    putRangeJob(904, day(2026, 3, 31), "A", "SYD");
    putRangeJob(905, day(2026, 4, 1), "", "MEL");
  }
  void TearDown() override {
    setEventSource(previous_);
    RevenueTest::TearDown();
  }
  void putRangeJob(std::uint32_t jobNo, Date date, const char* status, const char* branch) {
    putJob(jobNo, [&](auto& j) {
      j.JOB_DATE = date;
      j.STATUS = status;
      j.BRANCH = branch;
      j.INV_CHG = dec("90.00");
    });
    putLine(jobNo, {7, "", "0"});
    putLine(jobNo, {8, "", "0"});
  }
  // The jobs whose lines hold a split, in job order.
  std::string resplit() {
    // 45 is half of the 90.00 every job here is charged, a value putLine never writes, so it marks
    // the jobs the window has split.
    return text(
        "SELECT COALESCE(GROUP_CONCAT(DISTINCT JOB_NO ORDER BY JOB_NO), '') FROM inv_driv "
        "WHERE JOB_REVENUE = 45");
  }
  // Runs the window on `s` (which may already hold steps for the opened window).
  void runRange(ProgressScript& s, const char* from, const char* to) {
    EventSource* before = setEventSource(&s);
    // The steps are added behind those already in the script, so the caller queues expectWindow
    // and any checks of the opened window before calling this.
    s.type("FR_DATE", from).type("TO_DATE", to).press("&OK");
    SplitJobRevenueRangeOfJobs();
    setEventSource(before);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    EXPECT_TRUE(s.messages().empty());
    EXPECT_EQ(s.closed().size(), 1u) << "the window closes by itself after one run";
    // Completed is expected even when no job falls in the range, as with blank or reversed dates.
    EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  }
  ProgressScript script;

 private:
  EventSource* previous_ = nullptr;
};

// Both ends of the range count: 904 on 31 March is split, while 905 on 1 April is not. 902 lies
// inside the range and is left out only for its status Q.
TEST_F(RangeWindow, ResplitsTheRangeButNotQuotes) {
  script.expectWindow("Split Job Revenue to Drivers");
  runRange(script, "01/03/2026", "31/03/2026");
  EXPECT_EQ(resplit(), "901,904");
  auto shown = script.shown;
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"02/03/2026        901", "31/03/2026        904"}));
}

// The hidden-list case runs to 30 April so that 901 and 905, both MEL, are in the range as well;
// only the operator's branch SYD narrows the result to 904.
TEST_F(RangeWindow, BranchAndDateLimits) {
  struct Case {
    const char* name;
    const char* multiBranch;
    const char* loginBranch;
    const char* chosen;  // typed into the branch list when it shows
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"a chosen branch", "Y", "", "SYD", "01/03/2026", "31/03/2026", "904"},
      {"the operator's branch wins over the choice", "Y", "MEL", "SYD", "01/03/2026", "31/03/2026", "901"},
      {"the operator's branch also with the list hidden", "N", "SYD", nullptr, "01/03/2026", "30/04/2026",
       "904"},
      {"to date before from date", "Y", "", nullptr, "31/03/2026", "01/03/2026", ""},
      {"no dates", "Y", "", nullptr, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the same jobs, so the shares are reset first; otherwise a 45.00 from the
    // case before would count as a split of this one.
    runOk("UPDATE inv_driv SET JOB_REVENUE = 1.23");
    ProgressScript s;
    GLO.MULTI_BRANCH = c.multiBranch;
    GLO.LOGIN_BRANCH = c.loginBranch;
    const std::string login = c.loginBranch;
    // The checks run later, inside runRange, and capture by reference, so the case and the login
    // text must stay alive until it returns.
    s.expectWindow("Split Job Revenue to Drivers").check([&](Window& w) {
      EXPECT_EQ(w["SEL_BRANCH"].hidden, std::string(c.multiBranch) != "Y");
      EXPECT_EQ(w["BranchPrompt"].hidden, std::string(c.multiBranch) != "Y");
      if (!w["SEL_BRANCH"].hidden) {
        EXPECT_EQ(w["SEL_BRANCH"].choices, (std::vector<std::string>{"MEL", "SYD"}));
      }
    });
    if (c.chosen) {
      // With an operator's branch set, the typed choice does not hold: SYD is typed, but the field
      // shows MEL again.
      s.type("SEL_BRANCH", c.chosen).check([&](Window& w) {
        EXPECT_EQ(clip(w["SEL_BRANCH"].value), login.empty() ? std::string(c.chosen) : login);
      });
    }
    runRange(s, c.from, c.to);
    EXPECT_EQ(resplit(), c.expected);
  }
}

TEST_F(RangeWindow, RightsAndCancel) {
  TestRights rights;
  // Without "Allowed" the OK button is hidden; Cancel does nothing.
  rights.set("SplitJobRevenueRangeOfJobs", 1u);
  // A right of 1 opens the window but hides OK. Ctrl+F8 brings up the editing of the window's
  // rights, which the fixture records under the window's name with the rights it offers, Access
  // and Allowed. The dates are filled in so that Cancel has a valid range it must ignore.
  script.expectWindow("Split Job Revenue to Drivers")
      .check([](Window& w) { EXPECT_TRUE(w["OK"].hidden); })
      .type("FR_DATE", "01/03/2026")
      .type("TO_DATE", "31/03/2026")
      .key(Key::CtrlF8)
      .press("&Cancel");
  SplitJobRevenueRangeOfJobs();
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_EQ(resplit(), "");
  ASSERT_EQ(rights.edited.size(), 1u);
  EXPECT_EQ(rights.edited[0], "SplitJobRevenueRangeOfJobs " + rightNameList({"Access", "Allowed"}));
  // Without "Access" no window opens.
  rights.set("SplitJobRevenueRangeOfJobs", 0u);
  // A fresh script starts with empty records of windows and messages, so the checks below see the
  // refused call alone: one message, no window, and Cancelled as the response.
  ProgressScript refused;
  refused.answer("AccessRestricted", Button::Ok);
  EventSource* before = setEventSource(&refused);
  SplitJobRevenueRangeOfJobs();
  setEventSource(before);
  EXPECT_TRUE(refused.finished());
  EXPECT_TRUE(refused.opened().empty());
  EXPECT_EQ(refused.messages().size(), 1u);
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
}

}  // namespace
