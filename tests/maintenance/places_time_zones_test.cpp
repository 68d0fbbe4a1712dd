// Time zones: both lists and their forms (titles naming the branch, the branch look-up,
// the required change date), the due changes applied by Close, and the Update right.
#include <gtest/gtest.h>

#include "dictionary/tables/branches.h"
#include "dictionary/tables/timezone.h"
#include "dictionary/tables/tzschedule.h"
#include "maintenance/places/places_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

// Runs the time zone window, which holds the current offsets and the scheduled changes in two
// lists, and checks what closing it does to both tables. The seeded schedule has one change that
// is due, one for tomorrow and one without a date, so the stored rows show which of them were
// applied. The first test edits both lists before closing; the second leaves at once with limited
// rights. Both compare the tables only after the browse has returned, because the due changes take
// effect on leaving.
static auto* const placesTimeZonesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("places_time_zones"));

namespace {

using V = std::vector<std::string>;

// A failed statement is reported with the server's error and fails the test, but the caller is not
// stopped.
void execZoneSql(const std::string& sql) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql)) << c.lastError().describe();
}

// Returns every row of the query as one string. NULL appears as "-", so it can be told apart from
// an empty text.
V rows(const std::string& sql) {
  V out;
  db::Statement st;
  EXPECT_TRUE(st.run(sql));
  while (st.fetch()) {
    std::string line;
    for (int i = 1; i <= st.columnCount(); ++i) line += clip(st.text(i).value_or("-")) + "|";
    out.push_back(line);
  }
  return out;
}

// Joins the visible cells of each row, so a whole list can be compared at once.
V shown(Window& w, const char* list) {
  V out;
  for (const auto& r : w.listOf(w[list]).rows) {
    std::string line;
    for (const auto& cell : r.cells) line += clip(left(cell.text)) + "|";
    out.push_back(line);
  }
  return out;
}

class TimeZones : public test::ScriptedTest {
 protected:
  // The base set-up comes before the seeding. Only SYD has a current offset, so applying MEL's due
  // change has to create a row and not merely update one.
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"TIMEZONE", "TZSCHEDULE", "BRANCHES"});
    execZoneSql("INSERT INTO branches (BRANCH) VALUES ('MEL'), ('SYD'), ('PER')");
    execZoneSql("INSERT INTO timezone (BRANCH, `OFFSET`) VALUES ('SYD', 0)");
    // MEL is due (yesterday, no row yet); SYD tomorrow is not; PER has no date.
    execZoneSql(
        "INSERT INTO tzschedule (BRANCH, CHANGE_DATE, CHANGE_TIME, `OFFSET`) VALUES "
        "('MEL', CURDATE() - INTERVAL 1 DAY, NULL, 60), ('SYD', CURDATE() + INTERVAL 1 DAY, NULL, 30), "
        "('PER', NULL, NULL, -120)");
  }
};

}  // namespace

TEST_F(TimeZones, FormsAndCloseAppliesTheDueChanges) {
  script.expectWindow("Time Zones")
      .check([](Window& w) {
        // MEL's change is already due but not yet in the list: opening the window applies nothing.
        EXPECT_EQ(shown(w, "List"), V{"SYD|0|"});
        EXPECT_EQ(w.listOf(w["ScheduleList"]).rows.size(), 3u);
      })
      .press("Insert")
      .expectWindow("Record Will Be Added  (New)")
      .type("TZ:BRANCH", "per")  // capitals, an exact branch
      .type("TZ:OFFSET", "-60")
      .press("OK")
      .expectWindow("Time Zones")
      .check([](Window& w) {
        // "per" was accepted as the branch PER and appears in capitals, in branch order.
        EXPECT_EQ(shown(w, "List"), (V{"PER|-60|", "SYD|0|"}));
      })
      .chooseText("List", "SYD")
      .press("Change")
      .expectWindow("Record Will Be Changed  (SYD)")
      .type("TZ:OFFSET", "5")
      .press("Cancel")
      .answer("Changes will be lost!", Button::Yes)
      .expectWindow("Time Zones")
      .press("ScheduleInsert")
      .expectWindow("Record Will Be Added  (New)")
      .type("TZS:BRANCH", "S")  // a beginning: the branch selection
      .expectWindow("Select Branch")
      .chooseText("List", "SYD")
      .press("&Select")
      .expectWindow("Record Will Be Added  (New)")
      .type("TZS:OFFSET", "600")
      .press("OK")  // no change date: not saved, and the operator is told why
      .answer("Change Date cannot be left blank.", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.focus, w["TZS:CHANGE_DATE"].id); })
      .type("TZS:CHANGE_DATE", "01/02/2030")
      .type("TZS:CHANGE_TIME", "03:30")
      .press("OK")
      .expectWindow("Time Zones")
      .check([](Window& w) { EXPECT_EQ(w.listOf(w["ScheduleList"]).rows.size(), 4u); })
      .press("&Close");
  // Plays the whole script, including the closing step that applies the due changes.
  BrowseTIMEZONE();
  expectCleanRun();
  // MEL got its 60 from the schedule on closing and PER its -60 from the form. SYD keeps 0 because
  // the typed 5 was given up, and its change for tomorrow was not applied.
  EXPECT_EQ(rows("SELECT BRANCH, `OFFSET` FROM timezone ORDER BY BRANCH"),
            (V{"MEL|60|", "PER|-60|", "SYD|0|"}));
  // The typed date 01/02/2030 is read day first and stored as the first of February. The condition
  // leaves out the seeded rows, whose dates are near today or NULL.
  EXPECT_EQ(rows("SELECT BRANCH, CHANGE_DATE, CHANGE_TIME, `OFFSET` FROM tzschedule WHERE CHANGE_DATE > "
                 "'2029-01-01'"),
            V{"SYD|2030-02-01|03:30:00.00|600|"});
  // An applied change leaves the schedule, so MEL is gone. PER stays because it has no date, and
  // SYD appears twice: tomorrow's change and the one just added.
  EXPECT_EQ(rows("SELECT BRANCH FROM tzschedule ORDER BY BRANCH"), (V{"PER|", "SYD|", "SYD|"}));
}

TEST_F(TimeZones, WithoutUpdateTheButtonsAreHiddenAndCloseStillApplies) {
  test::TestRights rights;
  // Only the lowest right is granted, which opens the window but not its editing.
  rights.set("BrowseTIMEZONE", 0b01);
  script
      .check([](Window& w) {
        for (const char* b :
             {"Insert", "Change", "Delete", "ScheduleInsert", "ScheduleChange", "ScheduleDelete"})
          EXPECT_TRUE(w[b].hidden) << b;
      })
      .key(Key::Esc, "List");  // on a chosen current offset: as Close
  // Esc in the list ends the window the way Close does.
  BrowseTIMEZONE();
  expectCleanRun();
  // The due change is applied even for an operator who may not edit the lists.
  EXPECT_EQ(rows("SELECT BRANCH, `OFFSET` FROM timezone ORDER BY BRANCH"), (V{"MEL|60|", "SYD|0|"}));
  // With no rights at all the second call stops at a message.
  rights.set("BrowseTIMEZONE", 0);
  script.answer("AccessRestricted", Button::Ok);
  BrowseTIMEZONE();
  // The script's titles run over both calls, so one title means that the second opened no window.
  EXPECT_EQ(script.titles().size(), 1u);
}
