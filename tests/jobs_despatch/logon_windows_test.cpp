// The driver log list and its form, and the drivers logged-on board, driven through
// the scripted event source on the real server.
#include "jobs/despatch/logons/logon_windows.h"

#include <optional>

#include "dictionary/library/glo.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivlog.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/window.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::test;
using namespace vok::ui;
using V = std::vector<std::string>;

// Plays scripted key presses and answers into the driver log list, its form and the logged-on
// board, then compares the windows' columns and the rows left in drivlog. Each test first writes
// its whole script, with checks between the steps, and only then calls the browse procedure, which
// uses the script up; expectCleanRun() follows that call. The fixture fills the tables and the
// shared GLO settings afresh before each test and records the refresh notices sent while it runs.
static auto* const logonWindowsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("despatch_logon_windows"));

namespace {

Date logonDay(int y, int m, int d) { return Date::fromYmd(y, m, d); }
std::string trim(std::string_view text) { return clip(left(text)); }

class LogonWindows : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"DRIVFILE", "DRIVLOG", "BRANCHES"});
    // GLO is shared by the tests, so both settings are put back here; the board test turns
    // branches on for itself.
    GLO.MULTI_BRANCH = "N";
    GLO.LOGIN_BRANCH = "";
    putDriver(10, "MEL", 2, {});
    putDriver(11, "SYD", 3, {});
    putDriver(12, "MEL", 1, logonDay(2025, 12, 31));  // has left
    putDriver(14, "", 1, {});                         // works for every branch
    // The only record of today, hence the single row the list opens with.
    putLog(10, Date::today(), Time::fromHms(7, 5, 0));
    // Driver 12 has left but keeps old records: the log list must still show them, while the board
    // and the driver lookup must not show the driver.
    for (std::int16_t d : {10, 11, 12}) putLog(d, mar2, Time::fromHms(6, 0, 0));
    putLog(12, logonDay(2026, 3, 5), {});
    // Started after the rows are in, so that only notices from the test itself are counted.
    sent_.emplace();
  }
  void TearDown() override {
    // Released before the base class takes down what SetUp built first.
    sent_.reset();
    ScriptedTest::TearDown();
  }
  static void putLog(std::int16_t driver, Date date, Time on) {
    // DRIVLOG is a shared record; clearing it keeps fields of the previous row, such as notes or a
    // channel, out of this one.
    DRIVLOG = {};
    DRIVLOG.DRIVER_CODE = driver;
    DRIVLOG.LOG_DATE = date;
    DRIVLOG.LOG_ON = on;
    // A failed ASSERT returns from this helper only; the test is marked failed but goes on.
    ASSERT_EQ(ACCESS_DRIVLOG.add(), 0) << ACCESS_DRIVLOG.errorText();
  }
  V refreshes() const { return sent_->lists(); }
  const Date mar2 = logonDay(2026, 3, 2);

 private:
  std::optional<SentRefreshLists> sent_;
};

TEST_F(LogonWindows, ListShowsTodayUntilADriverOrDateRangeIsAskedFor) {
  script.expectWindow("Driver Log File")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, 0), V{"10"}) << "today's records";
        EXPECT_EQ(listColumn(w, 4), V{"07:05"});
        EXPECT_EQ(listColumn(w, 5), V{""}) << "no log-off time shows blank";
        // With no driver chosen the field shows blanks, not a zero.
        EXPECT_EQ(w["SEL_DRIVER"].value.find_first_not_of(' '), std::string::npos);
      })
      .press("&Get Records")
      .check([](Window& w) { EXPECT_EQ(listColumn(w, 0), V{"10"}) << "nothing entered: today's again"; })
      .type("TO_DATE", "02/03/2026")
      .press("&Get Records")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, 0), (V{"10", "11", "12"})) << "that single day";
        // The list has written the missing from date back into its field.
        EXPECT_EQ(w["FR_DATE"].value, w["TO_DATE"].value);
      })
      .type("SEL_DRIVER", "12")
      .type("TO_DATE", "31/03/2026")
      .press("&Get Records")
      .check([](Window& w) {
        // FR_DATE still holds 02/03/2026 from the step before, so the range is 2 to 31 March and
        // takes in both of driver 12's records.
        EXPECT_EQ(listColumn(w, 0), (V{"12", "12"}));
        EXPECT_EQ(listColumn(w, 2), (V{"02/03/2026", "05/03/2026"}));
      })
      .press("Close");
  BrowseDRIVLOG();
  expectCleanRun();
}

TEST_F(LogonWindows, FormTakesTheChosenDriversBranchAndChannelAndKeepsOneRecordADay) {
  const std::string today = Date::today().toSql();
  script.expectWindow("Driver Log File")
      .press("&Add")
      .expectWindow("Adding a Driver Log Record")
      .type("DLG:DRIVER_CODE", "77")
      .expectWindow("Select Driver")
      .press("Close")
      .expectWindow("Adding a Driver Log Record")
      .check([](Window& w) { EXPECT_EQ(w.control(w.focus).name, "DLG:DRIVER_CODE"); })
      .type("DLG:DRIVER_CODE", "77")
      .expectWindow("Select Driver")
      .check([](Window& w) {
        // Number 77 matches no driver, which is what opens this lookup; driver 12 has left and is
        // not offered.
        EXPECT_EQ(listColumn(w, 0), (V{"10", "11", "14"})) << "current drivers";
      })
      .choose("List", 1)
      .press("&Select")
      .expectWindow("Adding a Driver Log Record")
      .check([](Window& w) {
        // List rows count from 0, so row 1 of 10, 11, 14 is driver 11.
        EXPECT_EQ(trim(w["DLG:DRIVER_CODE"].value), "11");
        EXPECT_EQ(trim(w["DLG:CHANNEL_NUM"].value), "3") << "the driver's own channel";
      })
      .type("DLG:LOG_DATE", "06/03/2026")
      .type("DLG:CHANNEL_NUM", "5")
      .answer("Invalid Entry", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.control(w.focus).name, "DLG:CHANNEL_NUM"); })
      .type("DLG:CHANNEL_NUM", "4")
      .type("DLG:LOG_ON", "08:15")
      .type("DLG:NOTES", "Van at the workshop until nine")
      .press("&OK")
      .expectWindow("Driver Log File")
      // A second record for driver 10 today: refused, the form stays.
      .press("&Add")
      .expectWindow("Adding a Driver Log Record")
      .type("DLG:DRIVER_CODE", "10")
      .type("DLG:LOG_DATE", formatDate(Date::today(), "@d6"))
      .press("&OK")
      .answer("Duplicate Key Error", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.title, "Adding a Driver Log Record"); })
      .press("&Cancel")
      .answer("Are you sure you want to cancel?", Button::Yes)
      .expectWindow("Driver Log File")
      // Without a driver the record is still written, after the notice.
      .press("&Add")
      .type("DLG:LOG_DATE", "07/03/2026")
      .press("&OK")
      .answer("Could not read driver master record to retrieve default channel number.", Button::Ok)
      .expectWindow("Driver Log File")
      .check([](Window& w) { EXPECT_EQ(listColumn(w, 0), V{"10"}) << "today's record"; })
      .choose("List", 0)
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .press("Close");
  BrowseDRIVLOG();
  expectCleanRun();
  EXPECT_EQ(rowsOf("SELECT DRIVER_CODE, BRANCH, CHANNEL_NUM, LOG_ON, NOTES FROM drivlog WHERE LOG_DATE = ?",
                   {std::string("2026-03-06")}),
            V{"11|SYD|4|08:15:00.00|Van at the workshop until nine"})
      << "the entered channel stays";
  // Driver 0 and an empty branch: with no driver record there is nothing to take a branch from.
  EXPECT_EQ(rowsOf("SELECT DRIVER_CODE, BRANCH FROM drivlog WHERE LOG_DATE = '2026-03-07'"), V{"0|"});
  // Zero also shows that the refused duplicate left no row behind: a second one would have
  // outlived the single delete.
  EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM drivlog WHERE DRIVER_CODE = 10 AND LOG_DATE = ?", {today}), V{"0"})
      << "deleted";
  EXPECT_EQ(refreshes(), V(4, "|DRIVLOG|")) << "two saves, the refused save and the delete";
}

TEST_F(LogonWindows, BoardMarksTheDriversOfTheDateAndLogsThemOn) {
  GLO.MULTI_BRANCH = "Y";
  GLO.LOGIN_BRANCH = "MEL";
  // The window's branch choices come from this table, so the rows must be there before it opens.
  for (const char* b : {"MEL", "SYD"})
    ASSERT_TRUE(
        db::Connection::forThread().execute("INSERT INTO branches (BRANCH) VALUES (?)", {std::string(b)}));
  script.expectWindow("Drivers Logged On for selected date")
      .check([](Window& w) {
        EXPECT_FALSE(w["SEL_BRANCH"].hidden);
        EXPECT_EQ(w["SEL_BRANCH"].choices, (V{"MEL", "SYD"}));
        EXPECT_EQ(listColumn(w, 2), (V{"10", "14"})) << "the operator's branch and drivers without one";
        // Driver 10 is marked through today's 07:05 record from SetUp; driver 14 has none.
        EXPECT_EQ(listColumn(w, 0), (V{"Y", ""}));
        EXPECT_EQ(listColumn(w, 1), (V{"07:05", ""}));
      })
      .type("SEL_BRANCH", "SYD")
      .check([](Window& w) {
        // Changing the branch swaps driver 10 for 11, while 14, who has no branch, stays in both
        // lists.
        EXPECT_EQ(listColumn(w, 2), (V{"11", "14"}));
      })
      .type("SEL_DATE", "02/03/2026")
      .check([](Window& w) {
        // On 2 March driver 11 has a record from SetUp and 14 has none.
        EXPECT_EQ(listColumn(w, 0), (V{"Y", ""})) << "the marks follow the date";
      })
      .choose("List", 1)
      .type("SEL_TIME", "08:30")
      .press("Log Selected Driver On")
      .check([](Window& w) {
        EXPECT_EQ(listColumn(w, 0), (V{"Y", "Y"}));
        // Row 1 was driver 14, who gets the typed 08:30; driver 11 keeps 06:00.
        EXPECT_EQ(listColumn(w, 1), (V{"06:00", "08:30"}));
      })
      .press("Log Selected Driver On")  // already logged on: nothing happens
      .type("SEL_DATE", "04/03/2026")
      .type("FR_DRIVER", "10")
      .type("TO_DRIVER", "14")
      .press("CreateLogRecords")
      .answer("Are you sure?", Button::No)
      .check([](Window& w) {
        // Answering No must write nothing, so neither driver shown is marked for 4 March.
        EXPECT_EQ(listColumn(w, 0), (V{"", ""}));
      })
      .press("CreateLogRecords")
      .answer("Are you sure?", Button::Yes)
      .check([](Window& w) {
        // Driver 10 gets a record as well, but belongs to MEL and is not in this list; the query
        // after the run checks it.
        EXPECT_EQ(listColumn(w, 0), (V{"Y", "Y"}));
      })
      .press("CreateLogRecords")
      .answer("Are you sure?", Button::Yes)
      .press("Close");
  BrowseDriverLogStatus();
  expectCleanRun();
  // Driver 14's own channel is 1, so the 0 here shows that it was not copied. The single row also
  // shows that the second press added nothing.
  EXPECT_EQ(
      rowsOf("SELECT DRIVER_CODE, BRANCH, LOG_ON, CHANNEL_NUM FROM drivlog WHERE LOG_DATE = '2026-03-02' "
             "AND DRIVER_CODE = 14"),
      V{"14||08:30:00.00|0"})
      << "a single log-on writes no channel";
  // Of the range 10 to 14, driver 12 has left and 13 does not exist, which leaves three. Here the
  // driver's own channel is written, and the time is the 08:30 typed earlier for the single
  // log-on. The second Yes would show up as doubled rows.
  EXPECT_EQ(
      rowsOf("SELECT DRIVER_CODE, BRANCH, LOG_ON, CHANNEL_NUM FROM drivlog WHERE LOG_DATE = '2026-03-04' "
             "ORDER BY DRIVER_CODE"),
      (V{"10|MEL|08:30:00.00|2", "11|SYD|08:30:00.00|3", "14||08:30:00.00|1"}))
      << "every current driver of the range, whatever the branch shown, once";
  EXPECT_TRUE(refreshes().empty()) << "the board sends no refresh notice";
}

TEST_F(LogonWindows, WithoutBranchesTheBoardListsEveryCurrentDriver) {
  script.expectWindow("Drivers Logged On for selected date")
      .check([](Window& w) {
        // SetUp's MULTI_BRANCH of "N" hides the branch field together with its lookup button.
        EXPECT_TRUE(w["SEL_BRANCH"].hidden);
        EXPECT_TRUE(w["SEL_BRANCH:Prompt"].hidden);
        // Nothing is filtered by branch, so MEL, SYD and the driver without one appear together;
        // only driver 12, who has left, is missing.
        EXPECT_EQ(listColumn(w, 2), (V{"10", "11", "14"}));
      })
      .press("Close");
  BrowseDriverLogStatus();
  expectCleanRun();
}

}  // namespace
