// The client jobs list driven through the scripted event source on the real server.
#include "jobs/despatch/morelists/client_jobs_list.h"

#include "dictionary/library/glo.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_misc.h"
#include "platform/base/decimal.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Drives the client jobs list through one long script: the steps are queued first and run when
// BrowseINVclient_STD opens the window. Each check reads a list column or an entry field of the
// open window and compares it with the five jobs that the fixture stores. expectCleanRun comes
// last, because the script can only be judged once the window has closed.
static auto* const clientJobsListTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("despatch_client_jobs"));

namespace {

// Column numbers passed to listColumn; they have to follow the column order of the list in the
// window.
constexpr int kSignatures = 1, kDrivers = 15, kJobNo = 16;

using test::listColumn;
using test::typedDay;

class ClientJobsList : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"INV", "INV_DRIV", "INV_MISC", "CUSTFILE"});
    GLO.MDT_SYSTEM = "Y";
    // Each job has a day of its own, so the date order is unambiguous: job 4 is the oldest of
    // ABC's and job 1 the newest. Job 3 is ABC's only job with status 'A', and job 5 belongs to
    // XYZ.
    putJob(1, "", "ABC", 0);
    putJob(2, "", "ABC", -1);
    putJob(3, "A", "ABC", -2);
    putJob(4, "B", "ABC", -3);
    putJob(5, "A", "XYZ", -4);
    // These two rows are what put driver 7 and the signature mark "Y" on job 3's line.
    test::exec("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE) VALUES (3, 7)");
    test::exec("INSERT INTO inv_misc (JOB_NO, RECORD_TYPE) VALUES (3, 'SIGNATURES')");
  }
  static void putJob(std::uint32_t no, const char* status, const char* client, int days) {
    INV = {};
    INV.JOB_NO = no;
    INV.STATUS = status;
    INV.CLIENT_CODE = client;
    INV.JOB_DATE = Date::today() + days;
    INV.INV_CHG = *Decimal::parse("10.00");
    ASSERT_EQ(ACCESS_INV.add(), 0) << ACCESS_INV.errorText();
  }
};

TEST_F(ClientJobsList, SelectsTheClientsJobsByStatusDatesAndNumber) {
  // A single date at either end means that one day: from four days back under "Accounts" finds
  // nothing, although job 3 is in accounts two days back. A job number overrides the other
  // choices, so 5 is found under "Operations" for ABC.
  struct Step {
    const char* status;
    std::string from, to;
    const char* jobNo;
    V jobs;
  } steps[] = {
      {"Operations", "", "", "", {"2", "1"}},     // blank status, by date
      {"All", "", "", "", {"4", "3", "2", "1"}},  // every job of the client
      {"Billed", "", "", "", {"4"}},
      {"All", "", typedDay(-3), "", {"4"}},    // only "To Date": that one day
      {"Accounts", typedDay(-4), "", "", {}},  // another client's day
      {"Operations", "", "", "5", {"5"}},      // a job number: whatever client and status
  };
  script.expectWindow("Jobs File").check([](Window& w) {
    EXPECT_EQ(w["SEL_STATUS"].value, "Accounts");
    EXPECT_EQ(listColumn(w, kJobNo), V{"3"}) << "opens on the client's jobs in accounts";
    EXPECT_EQ(listColumn(w, kDrivers), V{"7"});
    EXPECT_EQ(listColumn(w, kSignatures), V{"Y"});
  });
  // All steps act on the same open window, so each one types all four fields, blanks included, to
  // overwrite what the step before left there.
  for (const Step& s : steps) {
    script.type("SEL_STATUS", s.status)
        .type("FR_DATE", s.from)
        .type("TO_DATE", s.to)
        .type("SEL_JOB_NO", s.jobNo)
        .press("&Get Records")
        .check([s](Window& w) {
          // The step is captured by value, as the check runs after this loop has ended.
          EXPECT_EQ(listColumn(w, kJobNo), s.jobs)
              << s.status << " " << s.from << "-" << s.to << " #" << s.jobNo;
          if (!s.to.empty()) {
            EXPECT_EQ(w["FR_DATE"].value, s.to) << "the one date stands for both";
          }
        });
  }
  // Clearing resets the entry fields while the list keeps job 5 from the last step; only the next
  // "&Get Records" brings back job 3.
  script.press("ClearSelection")
      .check([](Window& w) {
        EXPECT_EQ(w["SEL_STATUS"].value, "Accounts");
        EXPECT_EQ(clip(w["SEL_JOB_NO"].value), "");
        EXPECT_EQ(listColumn(w, kJobNo), V{"5"}) << "not re-read";
      })
      .press("&Get Records")
      .check([](Window& w) { EXPECT_EQ(listColumn(w, kJobNo), V{"3"}); })
      .choose("List", 1)
      .press("&Edit")
      .expectWindow("Changing a Job Record")
      .check([](Window&) { EXPECT_EQ(INV.JOB_NO, 3u); })
      .press("&Cancel")
      .expectWindow("Jobs File")
      .press("&Close");
  // The client code is passed padded with blanks and must still match jobs stored under "ABC".
  BrowseINVclient_STD("ABC       ");
  expectCleanRun();
}

// A client with no jobs at all gets an empty list and can close it, with no message to answer.
TEST_F(ClientJobsList, AClientWithoutJobsInAccountsOpensEmpty) {
  script.expectWindow("Jobs File")
      .check([](Window& w) { EXPECT_TRUE(listColumn(w, kJobNo).empty()); })
      .press("&Close");
  BrowseINVclient_STD("NONE");
  expectCleanRun();
}

}  // namespace
