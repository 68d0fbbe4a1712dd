// The cancelled jobs list and form: today's jobs on opening, the "Get Records" condition
// with its branch limit (also on a job-number search), and viewing one cancelled job.
#include <algorithm>
#include <set>

#include "jobs/booking/cancelled_jobs_filter.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/base/text_util.h"
#include "tests/jobs_booking/window_test_support.h"
#include "tests/support/picked_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

// Checks which cancelled jobs a selection finds, first by running the built condition against the
// table and then through the list window itself. Both rest on the four rows from SetUp, which vary
// branch, date and client so that each criterion picks a different set. The operator's own branch,
// GLO.LOGIN_BRANCH, must be set before the window is opened, and jobsShown turns the list into
// sorted job numbers for comparison.
static auto* const cancelledJobsTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("booking_cancelled"));

namespace {

class CancelledJobs : public BookingWindowTest {
 protected:
  void SetUp() override {
    BookingWindowTest::SetUp();
    // The branches table is not in kBookingTables, so it is emptied here before the two known
    // branches go in.
    runOk("DELETE FROM branches");
    // Set afresh for each test, because GLO keeps the values another test gave it.
    GLO.MULTI_BRANCH = "Y";
    GLO.LOGIN_BRANCH = "";
    for (const char* b : {"MEL", "SYD"}) runOk("INSERT INTO branches (BRANCH) VALUES (?)", {std::string(b)});
    // Jobs 801 and 802 carry today's date for the opening list; 803 and 804 share a fixed past
    // date and differ in branch and client.
    putCancelled(801, "MEL", Date::today(), "ACME");
    putCancelled(802, "SYD", Date::today(), "ACME");
    putCancelled(803, "SYD", day(2026, 1, 1), "ACME");
    putCancelled(804, "MEL", day(2026, 1, 1), "OTHER");
  }
  // Writes only the cancelled copy, with a client code but no client name and no matching row in
  // inv.
  void putCancelled(std::uint32_t jobNo, const char* branch, Date date, const char* client) {
    INV_CAN = {};
    INV_CAN.JOB_NO = jobNo;
    INV_CAN.BRANCH = branch;
    INV_CAN.JOB_DATE = date;
    INV_CAN.CLIENT_CODE = client;
    INV_CAN.CANCELLED_BY = "TESTER";
    INV_CAN.REASON_FOR_CANCELLATION = "booked twice";
    ASSERT_EQ(ACCESS_INV_CAN.add(), 0) << ACCESS_INV_CAN.errorText();
  }
  // The job numbers the list shows now, in its order.
  static std::vector<std::string> jobsShown(Window& w) {
    std::vector<std::string> jobs;
    for (const auto& r : w.listOf(w["List"]).rows) {
      const std::string& t = r.cells[13].text;
      // Drops the leading blanks of a right-aligned number. For an all-blank cell
      // find_first_not_of returns npos, and taking the smaller of that and the size gives an empty
      // string where substr would otherwise throw.
      jobs.push_back(clip(t.substr(std::min(t.size(), t.find_first_not_of(' ')))));
    }
    // Sorting makes the comparisons independent of the order of the rows in the list.
    std::sort(jobs.begin(), jobs.end());
    return jobs;
  }
};

TEST_F(CancelledJobs, CriteriaJoinAndTheOperatorsBranchAlwaysHolds) {
  const Date jan1 = day(2026, 1, 1);
  using Jobs = std::set<long long>;
  // The selection's last two values are the chosen branch and the operator's own. The operator's
  // wins: OTHER with SYD chosen but MEL as own branch still finds 804. A from date alone means
  // that one day, so ACME from 1 January gives 803 and not 801 or 802. A job number sets aside
  // client, dates and chosen branch, but not the operator's branch.
  struct Case {
    const char* name;
    booking::CancelledJobsSelection sel;
    Jobs picked;
  } cases[] = {
      {"client and a from date only", {"ACME", jan1, {}, 0, "", ""}, {803}},
      {"client alone", {"ACME", {}, {}, 0, "", ""}, {801, 802, 803}},
      {"chosen branch", {"ACME", {}, {}, 0, "SYD", ""}, {802, 803}},
      {"branch operator, no dates", {"ACME", {}, {}, 0, "", "SYD"}, {802, 803}},
      {"branch-bound operator", {"OTHER", {}, jan1, 0, "SYD", "MEL"}, {804}},
      {"branch-bound operator, another branch's client", {"ACME", {}, jan1, 0, "SYD", "MEL"}, {}},
      {"job number ignores the rest", {"OTHER", jan1, jan1, 802, "MEL", ""}, {802}},
      {"job number keeps the operator's branch", {"", {}, {}, 802, "", "MEL"}, {}},
      {"job number of the operator's branch", {"", {}, {}, 801, "", "MEL"}, {801}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto condition = booking::cancelledJobsCondition(c.sel);
    // An empty condition means nothing was selected, so it must not be run as if it were a filter.
    ASSERT_FALSE(condition.empty());
    EXPECT_EQ(pickedRows(condition, &dict::INV_CAN_Record::JOB_NO), c.picked);
  }
  EXPECT_TRUE(booking::cancelledJobsCondition({}).empty()) << "nothing selected: the list stays";
}

TEST_F(CancelledJobs, ListOpensOnTodayAndGetRecordsKeepsTheOperatorsBranch) {
  GLO.LOGIN_BRANCH = "MEL";
  using V = std::vector<std::string>;
  script.expectWindow("Cancelled Jobs File")
      .check([](Window& w) {
        // The opening list is not limited by branch: 802 belongs to SYD yet shows for a MEL
        // operator until records are fetched.
        EXPECT_EQ(jobsShown(w), (V{"801", "802"})) << "today's jobs of every branch";
        EXPECT_EQ(w["SEL_BRANCH"].choices, (V{"MEL", "SYD"}));
        EXPECT_EQ(w["SEL_BRANCH"].value, "MEL");
      })
      .type("SEL_BRANCH", "SYD")
      .check([](Window& w) { EXPECT_EQ(w["SEL_BRANCH"].value, "MEL"); })
      .type("FR_DATE", "01/01/26")
      .press("&Get Records")
      .check([](Window& w) {
        // Of the two jobs on that date, 803 is left out because it belongs to SYD.
        EXPECT_EQ(jobsShown(w), V{"804"});
        // The to date was never typed; the form filled it from the from date.
        EXPECT_EQ(w["TO_DATE"].value, w["FR_DATE"].value) << "one day";
      })
      .type("SEL_JOB_NO", "803")
      .press("&Get Records")
      .check([](Window& w) { EXPECT_TRUE(jobsShown(w).empty()) << "job 803 is another branch's"; })
      .type("SEL_JOB_NO", "804")
      .press("&Get Records")
      .check([](Window& w) { EXPECT_EQ(jobsShown(w), V{"804"}); })
      .press("ClearSelection")
      .press("&Get Records")
      .check([](Window& w) {
        // With the other criteria cleared the dates no longer count, so both MEL jobs appear,
        // today's and the old one.
        EXPECT_EQ(jobsShown(w), (V{"801", "804"})) << "the branch alone";
      })
      .press("Close");
  BROWSEINV_CAN();
  expectCleanRun();
}

TEST_F(CancelledJobs, WithoutBranchesAJobNumberFindsAnyJobAndViewShowsItsClient) {
  // Turning branches off hides the branch field and lifts the limit, so 803 of SYD can be found by
  // number.
  GLO.MULTI_BRANCH = "N";
  script.expectWindow("Cancelled Jobs File")
      .check([](Window& w) { EXPECT_TRUE(w["SEL_BRANCH"].hidden); })
      .type("SEL_CLIENT", "NOBODY")
      .expectWindow("Select Client")
      .close()
      .expectWindow("Cancelled Jobs File")
      .check([](Window& w) { EXPECT_EQ(w.focus, w["SEL_CLIENT"].id) << "unknown client keeps the cursor"; })
      .type("SEL_CLIENT", "")
      .type("SEL_JOB_NO", "803")
      .press("&Get Records")
      .check([](Window& w) { EXPECT_EQ(jobsShown(w), std::vector<std::string>{"803"}); })
      .press("&View Job Details")
      .expectWindow("View Record")
      .check([](Window& w) {
        // The cancelled row holds only the code ACME, so the name has to come from the client's
        // own record.
        EXPECT_EQ(clip(w["CST:NAME"].value), "Acme Freight");
        EXPECT_EQ(clip(w["INVC:REASON_FOR_CANCELLATION"].value), "booked twice");
        EXPECT_TRUE(w["INVC:CLIENT_CODE"].readOnly);
      })
      .press("&Exit")
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) { EXPECT_TRUE(jobsShown(w).empty()); })
      .press("Close");
  BROWSEINV_CAN();
  expectCleanRun();
  // Confirming the delete removes the stored row, not just the line in the list.
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_can WHERE JOB_NO = 803"), 0);
}

}  // namespace
