// The cancelled jobs list and form: today's jobs on opening, the "Get Records" condition
// with its branch limit (also on a job-number search), and viewing one cancelled job.
#include <algorithm>

#include "jobs/booking/cancelled_jobs_filter.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/base/text_util.h"
#include "tests/jobs_booking/window_test_support.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

static auto* const cancelledJobsTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("booking_cancelled"));

namespace {

TEST(CancelledJobsCondition, CriteriaJoinAndTheOperatorsBranchAlwaysHolds) {
  const Date jan1 = day(2026, 1, 1);
  struct Case {
    const char* name;
    booking::CancelledJobsSelection sel;
    std::string sql;
    std::vector<std::string> params;
  } cases[] = {
      {"client and a from date only",
       {"ACME", jan1, {}, 0, "", ""},
       "INVC.CLIENT_CODE = ? AND INVC.JOB_DATE >= ? AND INVC.JOB_DATE <= ?",
       {"ACME", "2026-01-01", "2026-01-01"}},
      {"branch-bound operator",
       {"ACME", {}, jan1, 0, "SYD", "MEL"},
       "INVC.CLIENT_CODE = ? AND INVC.JOB_DATE >= ? AND INVC.JOB_DATE <= ? AND INVC.BRANCH = ?",
       {"ACME", "2026-01-01", "2026-01-01", "MEL"}},
      {"job number ignores the rest", {"ACME", jan1, jan1, 77, "SYD", ""}, "INVC.JOB_NO = ?", {"77"}},
      {"job number keeps the operator's branch",
       {"ACME", jan1, jan1, 77, "", "MEL"},
       "INVC.JOB_NO = ? AND INVC.BRANCH = ?",
       {"77", "MEL"}},
      {"nothing selected", {}, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = booking::cancelledJobsCondition(c.sel);
    EXPECT_EQ(got.sql, c.sql);
    std::vector<std::string> params;
    for (const auto& p : got.params)
      params.push_back(p.kind() == db::Param::Kind::Integer ? std::to_string(p.integer()) : p.text());
    EXPECT_EQ(params, c.params);
  }
}

class CancelledJobs : public BookingWindowTest {
 protected:
  void SetUp() override {
    BookingWindowTest::SetUp();
    runOk("DELETE FROM branches");
    GLO.MULTI_BRANCH = "Y";
    GLO.LOGIN_BRANCH = "";
    for (const char* b : {"MEL", "SYD"}) runOk("INSERT INTO branches (BRANCH) VALUES (?)", {std::string(b)});
    putCancelled(801, "MEL", Date::today(), "ACME");
    putCancelled(802, "SYD", Date::today(), "ACME");
    putCancelled(803, "SYD", day(2026, 1, 1), "ACME");
    putCancelled(804, "MEL", day(2026, 1, 1), "OTHER");
  }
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
      jobs.push_back(clip(t.substr(std::min(t.size(), t.find_first_not_of(' ')))));
    }
    std::sort(jobs.begin(), jobs.end());
    return jobs;
  }
};

TEST_F(CancelledJobs, ListOpensOnTodayAndGetRecordsKeepsTheOperatorsBranch) {
  GLO.LOGIN_BRANCH = "MEL";
  using V = std::vector<std::string>;
  script.expectWindow("Cancelled Jobs File")
      .check([](Window& w) {
        EXPECT_EQ(jobsShown(w), (V{"801", "802"})) << "today's jobs of every branch";
        EXPECT_EQ(w["SEL_BRANCH"].choices, (V{"MEL", "SYD"}));
        EXPECT_EQ(w["SEL_BRANCH"].value, "MEL");
      })
      .type("SEL_BRANCH", "SYD")
      .check([](Window& w) { EXPECT_EQ(w["SEL_BRANCH"].value, "MEL"); })
      .type("FR_DATE", "01/01/26")
      .press("&Get Records")
      .check([](Window& w) {
        EXPECT_EQ(jobsShown(w), V{"804"});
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
        EXPECT_EQ(jobsShown(w), (V{"801", "804"})) << "the branch alone";
      })
      .press("Close");
  BROWSEINV_CAN();
  expectCleanRun();
}

TEST_F(CancelledJobs, WithoutBranchesAJobNumberFindsAnyJobAndViewShowsItsClient) {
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
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_can WHERE JOB_NO = 803"), 0);
}

}  // namespace
