// The device software check: only today's drivers whose device is logged on are listed;
// the button queues one "PDAVERSION" row per press for the selected driver and says so;
// refresh reads the day again; nothing is queued without a selected driver; a refused
// add is reported; the window needs the right "Access".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/mdtxout.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/despatch/devices/device_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::test;
using namespace vok::ui;

// Runs the device software window from a script against real driver log and message tables, then
// reads the queued rows back. The fixture stores four log rows of which just driver 12 qualifies,
// so the list content and the selected driver are known in advance. Each test first lays down the
// script steps and then calls CheckPDASoftware, which works through them until the window closes.
// Rows are changed in the middle of a script by check steps that run SQL directly.
static auto* const deviceSoftwareCheckTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("despatch_device_check"));

namespace {

using V = std::vector<std::string>;

// The first cell (the driver) of every row the list shows, in its order.
V driversShown(Window& w) {
  V out;
  // The text is aligned and clipped so that padding in the cell does not matter when it is
  // compared with a plain "12".
  for (const auto& r : w.listOf(w["List"]).rows) out.push_back(clip(left(r.cells.at(0).text)));
  return out;
}

class SoftwareCheck : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"DRIVLOG", "MDTXOUT"});
    GLO.LOGIN_ID = "TESTER";
    GLO.MDT_SYSTEM = "N";  // the check does not depend on devices being in use
    const std::string today = Date::today().toSql();
    // The date's value counts days, so one less is the day before.
    const std::string yesterday = Date(Date::today().value() - 1).toSql();
    putLog(12, today, "07:00:00", "", "V2.1.0");          // listed
    putLog(13, today, "07:00:00", "15:00:00", "V2.0.9");  // device logged off
    putLog(14, today, "", "", "");                        // device never logged on
    putLog(15, yesterday, "07:00:00", "", "V2.1.0");      // another day
  }
  void TearDown() override {
    GLO.LOGIN_ID.clear();
    GLO.MDT_SYSTEM.clear();
    test::ScriptedTest::TearDown();
  }
  // Static, so that script steps without a captured fixture can add a log row too. The driver's
  // own log-on is fixed at 06:45, apart from the device times passed in.
  static void putLog(int driver, const std::string& date, const std::string& on, const std::string& off,
                     const std::string& version) {
    // An empty time is stored as NULL, meaning no log-on or log-off took place; the version is
    // stored as given, even when empty.
    auto orNull = [](const std::string& t) { return t.empty() ? db::Param() : db::Param(t); };
    exec(
        "INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, LOG_ON, MDT_LOG_ON, MDT_LOG_OFF, PDA_SOFTWARE_VERSION) "
        "VALUES (?, ?, '06:45:00', ?, ?, ?)",
        {driver, date, orNull(on), orNull(off), version});
  }
  // Gives one text per queued row, oldest first. CONCAT_WS leaves out NULL arguments, which would
  // shift the later parts, so the columns that may be NULL get a visible substitute. The two
  // comparisons come out as 1 when the row was created today and has a time.
  static V queued() {
    return column(
        "SELECT CONCAT_WS('/', DRIVER, MSG_TYPE, MSG_SENT_FLAG, JOB_NO, SENT_BY, MSG_DATE_CREATED = "
        "CURDATE(), "
        "MSG_TIME_CREATED IS NOT NULL, COALESCE(MDT_ID, '-'), COALESCE(MSG_STATUS, '-'), "
        "COALESCE(MSG_STATUS_DESCR, '-'), COALESCE(MSG_DATA, '-'), COALESCE(JOB_DATE, 'no date')) "
        "FROM mdtxout ORDER BY REC_ID");
  }
};

const char* const kConfirm12 = "Check PDA software version message for driver 12 ha been created";

TEST_F(SoftwareCheck, ListsLoggedOnDevicesAndQueuesOneRequestPerPress) {
  script.expectWindow("Online PDA Software Update")
      .check([](Window& w) {
        EXPECT_EQ(driversShown(w), V{"12"});
        const auto& row = w.listOf(w["List"]).rows.at(0);
        EXPECT_EQ(clip(row.cells.at(2).text), "V2.1.0");
        // Column 5 is "MDT On", so 07:00 must come from the device log-on and not from the
        // driver's 06:45 in column 3.
        EXPECT_EQ(clip(left(row.cells.at(5).text)), "07:00");
        std::vector<std::string> headers;
        for (const auto& c : w.listOf(w["List"]).columns) headers.push_back(c.header);
        EXPECT_EQ(headers,
                  (V{"Driver", "Date", "PDA Software Version", "Log On", "Log Off", "MDT On", "MDT Off"}));
      })
      .choose("List", 0)
      .press("Check &PDA Software Version for the selected Driver")
      .answer(kConfirm12, Button::Ok)
      .press("Check &PDA Software Version for the selected Driver")
      .answer(kConfirm12, Button::Ok)
      .check([](Window&) { putLog(16, Date::today().toSql(), "08:10:00", "", ""); })
      .press("&Refresh Drivers Logged On List")
      .check([](Window& w) {
        // Driver 16 was stored while the window was open and has an empty version, so a known
        // version is not needed to be listed.
        EXPECT_EQ(driversShown(w), (V{"12", "16"}));
      })
      .press("&Close");
  CheckPDASoftware();
  expectCleanRun();
  // Stops the test here if a message is missing, as the next line reads the first one by index.
  ASSERT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(script.messages()[0].caption, "Information");
  // Two equal rows: a second press adds another request even though the first is still waiting.
  // The "no date" at the end shows that JOB_DATE stays NULL.
  EXPECT_EQ(queued(), V(2, "12/PDAVERSION/N/0/TESTER/1/1/////no date"));
}

TEST_F(SoftwareCheck, NothingIsQueuedWithoutASelectedDriver) {
  // Removes the rows SetUp stored, so the list has nothing to select.
  test::emptyTables({"DRIVLOG"});
  script.expectWindow("Online PDA Software Update")
      .check([](Window& w) { EXPECT_TRUE(driversShown(w).empty()); })
      .press("Check &PDA Software Version for the selected Driver")
      .press("&Close");
  CheckPDASoftware();
  expectCleanRun();
  EXPECT_TRUE(script.messages().empty());
  EXPECT_TRUE(queued().empty());
}

TEST_F(SoftwareCheck, ARefusedAddIsReportedAndTheWindowStaysOpen) {
  // The access layer's own report of the failure, in plain words.
  script.answerAlways("The database refused the operation", Button::Ok);
  // The table is renamed only once the window is open, so the failure hits the add itself. No row
  // is chosen in the script: the button acts on driver 12, already selected when the window opens.
  // After the table is back, the same window must succeed.
  script.expectWindow("Online PDA Software Update")
      .check([](Window&) { exec("RENAME TABLE mdtxout TO mdtxout_away"); })
      .press("Check &PDA Software Version for the selected Driver")
      .answer("Message was NOT created. Please try again.", Button::Ok)
      .check([](Window&) { exec("RENAME TABLE mdtxout_away TO mdtxout"); })
      .press("Check &PDA Software Version for the selected Driver")
      .answer(kConfirm12, Button::Ok)
      .press("&Close");
  CheckPDASoftware();
  expectCleanRun();
  const auto said = script.messages();
  // The access layer may report the failure with messages of its own, so the total is not fixed.
  // Counted from the end, the last message is the confirmation and the one before it the window's
  // error.
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[said.size() - 2].caption, "Error");
  // Only the second press left a row.
  EXPECT_EQ(queued().size(), 1u);
}

TEST_F(SoftwareCheck, TheWindowNeedsTheAccessRight) {
  test::TestRights rights;
  rights.set("CheckPDASoftware", 0);
  script.answer("AccessRestricted", Button::Ok);
  CheckPDASoftware();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  // The refusal comes before any window is opened, and the caller sees it as a cancelled response.
  EXPECT_TRUE(script.opened().empty());

  rights.set("CheckPDASoftware", kAccessRight);
  // Ctrl+F8 inside the window asks for its rights to be edited; the recorded entry below must name
  // this procedure and offer "Access" as its one right.
  script.key(Key::CtrlF8).press("&Close");
  CheckPDASoftware();
  expectCleanRun();
  EXPECT_EQ(rights.edited, V{"CheckPDASoftware " + rightNameList({"Access"})});
}

}  // namespace
