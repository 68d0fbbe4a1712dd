// The driver jobs list (standard and site edition) driven through the scripted event
// source on the real server.
#include "jobs/despatch/morelists/driver_jobs_list.h"

#include <algorithm>

#include "dictionary/library/glo.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_misc.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Seeds a few jobs and driver pay lines, opens the jobs list on them and checks which rows and
// columns appear. A test first queues its steps in script (expected window, typed fields, presses,
// checks), then calls the browse function, which opens the window those steps act on. The fixture
// refills the tables before each test, because the database environment is set up once for the
// whole program. The column constants index two layouts of the list, so a column moved in either
// edition must be followed here.
static auto* const driverJobsListTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("despatch_driver_jobs"));

namespace {

// Standard edition columns.
constexpr int kDriver = 0, kLineStatus = 1, kDriverListSignatures = 2, kDate = 4, kClient = 5,
              kDriverListJobNo = 14, kPay = 16;
// Site edition columns.
constexpr int kSiteDate = 2, kSiteXref = 5, kSiteJobNo = 12;

using test::listColumn;
using test::typedDay;

// Driver 7 has lines on jobs 1, 2, 3 and 9, driver 8 on job 1 and driver 9 on job 2. Unpaid lines
// carry '' or X, paid ones P. The day offsets (0 to -3) fix the order the tests expect, oldest
// first.
class DriverJobsList : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"INV", "INV_DRIV", "INV_MISC"});
    putJob(1, "ABC", 0);
    putJob(2, "XYZ", -1);
    putJob(3, "ABC", -2);
    // Job 9 no longer exists; its line is still listed.
    putLine(1, 7, "", 0, "12.50");
    putLine(1, 8, "P", 0, "3.00");
    putLine(2, 7, "X", -1, "4.00");
    putLine(2, 9, "", -1, "5.00");
    putLine(3, 7, "P", -2, "6.00");
    putLine(9, 7, "P", -3, "7.00");
    test::exec("INSERT INTO inv_misc (JOB_NO, RECORD_TYPE) VALUES (1, 'SIGNATURES')");
  }
  static void putJob(std::uint32_t no, const char* client, int days) {
    // The record is shared, so it is reset first; otherwise fields of the previous job would carry
    // over into this one.
    INV = {};
    INV.JOB_NO = no;
    INV.CLIENT_CODE = client;
    INV.XREF_JOB_NO = "X" + std::to_string(no);
    INV.JOB_DATE = Date::today() + days;
    ASSERT_EQ(ACCESS_INV.add(), 0) << ACCESS_INV.errorText();
  }
  static void putLine(std::uint32_t job, std::int16_t driver, const char* status, int days, const char* pay) {
    test::exec(
        "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, STATUS, JOB_DATE, JOB_PAY, TRUCK_REG) VALUES (?, ?, ?, "
        "?, ?, '')",
        {static_cast<long long>(job), static_cast<int>(driver), std::string(status),
         (Date::today() + days).toSql(), std::string(pay)});
  }
};

TEST_F(DriverJobsList, SelectsTheLinesByPayStatusDriverDatesAndJob) {
  // Expected jobs run from the oldest date to today: driver 7 with All gives 9 (-3 days), 3 (-2),
  // 2 (-1), 1 (0). Paid keeps only the P lines, 9 and 3.
  struct Step {
    const char* status;
    const char* driver;
    std::string from, to;
    const char* jobNo;
    V jobs;
  } steps[] = {
      {"All", "7", "", "", "", {"9", "3", "2", "1"}},
      {"Paid", "7", "", "", "", {"9", "3"}},
      {"Not Paid", "9", "", "", "", {"2"}},
      {"All", "7", typedDay(-1), "", "", {"2"}},  // only "From Date": that one day
      {"Not Paid", "", "", "", "", {}},           // driver 0
  };
  script.expectWindow("Driver Jobs").check([](Window& w) {
    EXPECT_EQ(w["SEL_STATUS"].value, "Not Paid");
    EXPECT_EQ(clip(left(w["SEL_DRIVER"].value)), "7");
    EXPECT_EQ(listColumn(w, kDriverListJobNo), (V{"2", "1"}))
        << "driver 7's unpaid lines ('' and 'X'), by date";
    EXPECT_EQ(listColumn(w, kLineStatus), (V{"X", ""}));
    EXPECT_EQ(listColumn(w, kClient), (V{"XYZ", "ABC"})) << "the job's columns";
    EXPECT_EQ(listColumn(w, kDriverListSignatures), (V{"", "Y"}));
    EXPECT_EQ(listColumn(w, kPay), (V{"4.00", "12.50"}));
  });
  // Each step types all five fields, blanks included, because values stay in the window: the From
  // Date step leaves TO_DATE filled, and the next one has to empty it.
  for (const Step& s : steps) {
    script.type("SEL_STATUS", s.status)
        .type("SEL_DRIVER", s.driver)
        .type("FR_DATE", s.from)
        .type("TO_DATE", s.to)
        .type("SEL_JOB_NO", s.jobNo)
        .press("&Get Records")
        .check([s](Window& w) {
          EXPECT_EQ(listColumn(w, kDriverListJobNo), s.jobs)
              << s.status << " driver " << s.driver << " " << s.from;
          if (!s.from.empty()) {
            EXPECT_EQ(w["TO_DATE"].value, s.from) << "the one date stands for both";
          }
        });
  }
  // The dates and job number are not typed here; they are still blank from the last step.
  script.type("SEL_STATUS", "All")
      .type("SEL_DRIVER", "7")
      .press("&Get Records")
      .check([](Window& w) {
        const auto rows = listColumn(w, kDriverListJobNo);
        ASSERT_EQ(rows.front(), "9");
        EXPECT_EQ(listColumn(w, kClient).front(), "") << "a missing job leaves its columns empty";
        // The line itself was stored with a date three days back, so the blank shows that this
        // column reads the job's date.
        EXPECT_EQ(listColumn(w, kDate).front(), "");
      })
      .type("SEL_JOB_NO", "1")
      .press("&Get Records")
      .check([](Window& w) {
        // Sorted because both lines share one job and date, so their order is not checked.
        // SEL_DRIVER still says 7, yet driver 8's line appears: the job number overrides it.
        V drivers = listColumn(w, kDriver);
        std::sort(drivers.begin(), drivers.end());
        EXPECT_EQ(drivers, (V{"7", "8"})) << "every line of the job, any driver and status";
      })
      .press("ClearSelection")
      .check([](Window& w) {
        EXPECT_EQ(w["SEL_STATUS"].value, "Not Paid");
        EXPECT_EQ(clip(w["SEL_DRIVER"].value), "");
        // A re-read with the cleared fields would look for driver 0 and find nothing, so these two
        // rows must be left from the step before.
        EXPECT_EQ(listColumn(w, kDriverListJobNo).size(), 2u) << "not re-read";
      })
      .press("&Close");
  BrowseINVdriver_STD("   7");
  expectCleanRun();
}

TEST_F(DriverJobsList, FromTheMenuEveryDriversUnpaidLinesInEitherEdition) {
  script.expectWindow("Driver Jobs")
      .check([](Window& w) {
        // Called without a driver, the list covers all of them, unlike a blank typed into
        // SEL_DRIVER, which means driver 0. The P lines stay out: driver 8 on job 1, driver 7 on
        // jobs 3 and 9.
        EXPECT_EQ(listColumn(w, kDriverListJobNo), (V{"2", "2", "1"}));
        V drivers = listColumn(w, kDriver);
        std::sort(drivers.begin(), drivers.end());
        EXPECT_EQ(drivers, (V{"7", "7", "9"}));
        // The one-letter columns say what they hold and what their codes mean.
        const struct {
          std::size_t column;
          const char* tip;
          const char* code;
          const char* meaning;
        } explained[] = {{1, "Pay status of the driver's line (blank: not yet on a pay statement)", "X",
                          "On a driver pay statement"},
                         {1, "Pay status of the driver's line (blank: not yet on a pay statement)", "P",
                          "Paid by the driver period end"},
                         {2, "Signatures", "Y", "The job has POD signatures"},
                         {3, "Images", "Y", "The job has images"}};
        const auto& columns = w.listOf(w["List"]).columns;
        for (const auto& e : explained) {
          ASSERT_LT(e.column, columns.size());
          EXPECT_EQ(columns[e.column].tip, e.tip) << e.column;
          std::string meaning;
          for (const auto& [code, text] : columns[e.column].meanings)
            if (code == e.code) meaning = text;
          EXPECT_EQ(meaning, e.meaning) << e.column << " " << e.code;
        }
      })
      .press("&Close")
      .expectWindow("Driver Jobs (ZENTA)")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, kSiteJobNo), (V{"2", "2", "1"}));
        EXPECT_EQ(listColumn(w, kSiteXref), (V{"X2", "X2", "X1"}));
        EXPECT_EQ(listColumn(w, kSiteDate).back(), formatDate(Date::today(), "@D5-"));
        EXPECT_EQ(w.listOf(w["List"]).columns.size(), 16u) << "no document flags, no Con.Note";
      })
      .press("&Close");
  // The queued windows are expected in this order, standard edition first.
  BrowseINVdriver_STD();
  BrowseINVdriver_ZENTA();
  expectCleanRun();
}

}  // namespace
