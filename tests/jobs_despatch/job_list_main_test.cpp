// The main jobs list driven through the scripted event source on the real server.
#include "dictionary/library/glo.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_misc.h"
#include "dictionary/tables/stmsum.h"
#include "jobs/despatch/joblists/job_list_windows.h"
#include "platform/base/decimal.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/rights.h"
#include "platform/ui/window.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::test;
using namespace vok::ui;
using V = std::vector<std::string>;

// Runs the main jobs list window on a test database while a script plays the operator. Each test
// first queues the expected windows, typed values, presses and answers, then calls
// BrowseINVmain_STD, which works through them in order, and afterwards checks how the script and
// the tables ended up. Jobs are written through the global INV record, and the settings in GLO
// decide how branches and the device columns behave. Both are shared by all the tests, so the
// fixture sets them again each time.
static auto* const jobListMainTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("despatch_job_list_main"));

namespace {

// Column positions counted from 0. They have to follow the window's own column order, because
// listColumn and the column widths are both looked up by them.
constexpr int kStatus = 0, kSignatures = 1, kImages = 2, kClient = 4, kDrivers = 15, kJobNo = 16;

// Answers every question about rights with the same mask, whatever name is asked for, so a test
// can set the operator's rights in one line.
class FixedRights : public RightsProvider {
 public:
  explicit FixedRights(std::uint32_t mask) : mask_(mask) {}
  std::uint32_t allowed(std::string_view) override { return mask_; }
  void editRights(std::string_view, std::string_view) override {}

 private:
  std::uint32_t mask_;
};

class JobListMain : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"INV", "INV_DRIV", "INV_MISC", "CUSTFILE", "STMSUM", "BRANCHES"});
    // One of the tests changes these globals, so they are put back to a single branch with a
    // device system before each test.
    GLO.MULTI_BRANCH = "N";
    GLO.LOGIN_BRANCH = "";
    GLO.MDT_SYSTEM = "Y";
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = "ABC";
    ASSERT_EQ(ACCESS_CUSTFILE.add(), 0) << ACCESS_CUSTFILE.errorText();
    // Each job is dated one day before the job above it, so a list ordered by date shows the
    // numbers descending: job 2 of yesterday comes before job 1 of today.
    putJob(1, "", "ABC", "MEL", 0);
    putJob(2, "", "XYZ", "SYD", -1);
    putJob(3, "A", "ABC", "", -2);
    putJob(4, "B", "ABC", "", -3);
    putJob(5, "Q", "XYZ", "", -4);
    run("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE) VALUES (1, 12)");
    run("INSERT INTO inv_misc (JOB_NO, RECORD_TYPE) VALUES (1, 'SIGNATURES'), (2, 'IMAGES')");
  }
  void TearDown() override {
    // A provider set by a test is a local of its body and no longer exists here, so the pointer is
    // dropped before anything can ask it again.
    setRightsProvider(nullptr);
    ScriptedTest::TearDown();
  }
  static void run(const std::string& sql) { ASSERT_TRUE(db::Connection::forThread().execute(sql)) << sql; }
  static void putJob(std::uint32_t no, const char* status, const char* client, const char* branch,
                     int daysAgo) {
    // The record is global and keeps the last job's values, so it is blanked before the next one
    // is filled in.
    INV = {};
    INV.JOB_NO = no;
    INV.STATUS = status;
    INV.CLIENT_CODE = client;
    INV.BRANCH = branch;
    INV.JOB_DATE = Date::today() + daysAgo;
    INV.INV_CHG = *Decimal::parse("10.00");
    ASSERT_EQ(ACCESS_INV.add(), 0) << ACCESS_INV.errorText();
  }
  static std::string status(int job) {
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT IFNULL(STATUS, '') FROM inv WHERE JOB_NO = ?", {job}));
    return st.fetch() ? st.text(1).value_or("") : "<none>";
  }
};

TEST_F(JobListMain, ListsBySelectionAndMovesJobs) {
  script.expectWindow("Jobs File")
      .check([](Window& w) {
        EXPECT_TRUE(w["SEL_BRANCH"].hidden) << "single branch";
        EXPECT_TRUE(w["Create PDF for Quote"].hidden);
        EXPECT_FALSE(w["Move"].hidden);
        EXPECT_EQ(w["SEL_STATUS"].value, "Operations");
        EXPECT_EQ(listColumn(w, kJobNo), (V{"2", "1"})) << "operations jobs, by date";
        EXPECT_EQ(listColumn(w, kDrivers), (V{"", "12"}));
        EXPECT_EQ(listColumn(w, kSignatures), (V{"", "Y"}));
        EXPECT_EQ(listColumn(w, kImages), (V{"Y", ""}));
      })
      .type("SEL_STATUS", "All Jobs")
      .press("&Get Records")
      .answer("When selecting ALL or BILLED jobs you must also select a client or a date range.", Button::Ok)
      .check([](Window& w) {
        // The refused selection keeps the old rows, but the buttons already follow the new status:
        // Move disappears while jobs 2 and 1 are still listed.
        EXPECT_EQ(listColumn(w, kJobNo), (V{"2", "1"})) << "unchanged";
        EXPECT_TRUE(w["Move"].hidden);
      })
      .type("SEL_CLIENT", "ABC")
      .press("&Get Records")
      .check([](Window& w) {
        // Jobs 1, 3 and 4 belong to ABC in three different statuses, and all three are listed once
        // a client is given.
        EXPECT_EQ(listColumn(w, kJobNo), (V{"4", "3", "1"})) << "all but quotes";
      })
      .type("SEL_STATUS", "Accounts")
      .press("&Get Records")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, kJobNo), V{"3"});
        EXPECT_EQ(w["Move"].text, "Move Job to Operations");
      })
      .press("Move")
      .answer("Move job to operations?", Button::Yes)
      .check(
          [](Window& w) { EXPECT_TRUE(listColumn(w, kJobNo).empty()) << "re-read: moved out of accounts"; })
      // A job number finds a quote whatever the rest of the selection says.
      .type("SEL_STATUS", "Quotes")
      .type("SEL_JOB_NO", "5")
      .press("&Get Records")
      .check([](Window& w) {
        // The client field still says ABC while job 5 belongs to XYZ, so it was the job number
        // alone that found it.
        EXPECT_EQ(listColumn(w, kStatus), V{"Q"});
        EXPECT_FALSE(w["Create PDF for Quote"].hidden);
        EXPECT_TRUE(w["Create PDF for Quote"].disabled) << "no quote report yet";
      })
      .press("ClearSelection")
      .check([](Window& w) {
        // Clearing resets the fields only. The quote stays in the list until the records are
        // fetched again.
        EXPECT_EQ(w["SEL_STATUS"].value, "Operations");
        EXPECT_EQ(clip(w["SEL_CLIENT"].value), "");
        EXPECT_EQ(listColumn(w, kStatus), V{"Q"}) << "not re-read";
      })
      .press("&Get Records")
      .check([](Window& w) {
        // Job 3 is back in operations after the move above. Rows are counted from 0, so row 2,
        // chosen next, is job 1, and its move to accounts asks no question.
        EXPECT_EQ(listColumn(w, kJobNo), (V{"3", "2", "1"}));
      })
      .choose("List", 2)
      .press("Move")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, kJobNo), (V{"3", "2"})) << "re-read: job 1 went to accounts";
      })
      .press("&Close");
  BrowseINVmain_STD();
  expectCleanRun();
  // Checked in the table after the window has closed: the two moves went in opposite directions,
  // job 3 from A to empty and job 1 from empty to A.
  EXPECT_EQ(status(3), "");
  EXPECT_EQ(status(1), "A");
}

TEST_F(JobListMain, BranchOperatorsAndRights) {
  GLO.MULTI_BRANCH = "Y";
  GLO.LOGIN_BRANCH = "MEL";
  GLO.MDT_SYSTEM = "N";
  // This mask is enough to open the window but does not include the right to move jobs. The
  // provider is handed over by address, so it has to live until the window has closed.
  FixedRights noMove(kAccessRight | 4u);
  setRightsProvider(&noMove);
  script.expectWindow("Jobs File")
      .check([](Window& w) {
        EXPECT_FALSE(w["SEL_BRANCH"].hidden);
        EXPECT_EQ(w["SEL_BRANCH"].value, "MEL");
        EXPECT_EQ(listColumn(w, kJobNo), V{"1"}) << "the operator's branch";
        EXPECT_EQ(w.listOf(w["List"]).columns[kSignatures].width, 1) << "no device system: no room";
        EXPECT_EQ(listColumn(w, kSignatures), V{"Y"}) << "still filled";
        EXPECT_TRUE(w["Move"].hidden) << "no right to move";
      })
      .type("SEL_BRANCH", "SYD")
      .type("SEL_JOB_NO", "2")
      .press("&Get Records")
      .check([](Window& w) {
        // The SYD typed above is replaced by the login branch, so job 2 of SYD is not found even
        // by its number.
        EXPECT_EQ(w["SEL_BRANCH"].value, "MEL");
        EXPECT_TRUE(listColumn(w, kJobNo).empty()) << "another branch's job stays out";
        EXPECT_TRUE(w["Move"].hidden);
      })
      .press("&Close");
  BrowseINVmain_STD();
  expectCleanRun();

  // With no rights at all the call ends in a message and no window opens.
  FixedRights none(0);
  setRightsProvider(&none);
  script.answer("AccessRestricted", Button::Ok);
  BrowseINVmain_STD();
  expectCleanRun();
  // The script counts over both calls, so the single window is the one from the first call.
  EXPECT_EQ(script.opened().size(), 1u) << "no second window";
}

TEST_F(JobListMain, TheLocatorTakesDatesAsYearMonthDay) {
  // Job 2 is the only job dated yesterday, so the locator has to narrow the list to that one row.
  const std::string yesterday = (Date::today() - 1).toSql();
  script.expectWindow("Jobs File")
      .type("Locator", yesterday)
      .check([](Window& w) { EXPECT_EQ(listColumn(w, kJobNo), V{"2"}) << "the jobs of that date"; })
      .press("Clear Locator")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, kJobNo), (V{"2", "1"}));
      })
      .press("&Close");
  BrowseINVmain_STD();
  expectCleanRun();
}

TEST_F(JobListMain, EditOpensTheJobForm) {
  // Row 1 counted from 0 is job 1, since the list shows 2 and then 1. The form has to find that
  // job in INV.
  script.expectWindow("Jobs File")
      .choose("List", 1)
      .press("&Edit")
      .expectWindow("Changing a Job Record")
      .check([](Window&) { EXPECT_EQ(INV.JOB_NO, 1u); })
      .close()
      .expectWindow("Jobs File")
      .press("&Close");
  BrowseINVmain_STD();
  EXPECT_TRUE(script.finished()) << ::testing::PrintToString(script.problems());
}

}  // namespace
