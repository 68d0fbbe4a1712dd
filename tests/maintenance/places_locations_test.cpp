// Locations: the list and form with the state and country drop lists, the channel
// range, a duplicate name, the location's kilometre rows inside the form, and rights.
#include <gtest/gtest.h>

#include "dictionary/tables/countries.h"
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/states.h"
#include "maintenance/places/places_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

// Exercises the location list and its form, in particular the kilometre list inside the form that
// follows the location's grid number. The fixture seeds one location on grid 5 and distance rows
// for that grid and two others, so the rows a window shows reveal which grid number it is using.
// Two tests go in through the list; the other two fetch the record themselves and call the form
// with a global request. Stored rows are read back as bar-separated strings once the windows have
// closed.
static auto* const placesLocationsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("places_locations"));

namespace {

using V = std::vector<std::string>;

using vok::test::exec;

std::string storedLocation(const std::string& sql, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  if (!st.run(sql, params) || !st.fetch()) return "<none>";
  std::string out;
  for (int i = 1; i <= st.columnCount(); ++i) out += clip(st.text(i).value_or("")) + "|";
  return out;
}

// Collects one column of the named list in display order. Columns count from 0 and the index is
// not checked, so it must exist in every row.
V column(Window& w, const char* list, int col) {
  V out;
  for (const auto& r : w.listOf(w[list]).rows)
    out.push_back(clip(left(r.cells[static_cast<std::size_t>(col)].text)));
  return out;
}

class Locations : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"LOCFILE", "DISTFILE", "STATES", "COUNTRIES"});
    exec("INSERT INTO states (STATE) VALUES ('VIC'), ('NSW')");
    exec("INSERT INTO countries (COUNTRY, COUNTRY_CODE) VALUES ('AUSTRALIA', 'AU')");
    exec("INSERT INTO locfile (LOC, STATE, GRID_NO) VALUES ('CARLTON', 'VIC', 5)");
    // Grid 5 is CARLTON's and has two rows. The row 6-1 comes into view when the grid number is
    // changed to 6, and 0-3 belongs to neither.
    exec(
        "INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (5, 7, 10), (5, 9, 20), (6, 1, 30), (0, 3, "
        "40)");
  }
};

}  // namespace

TEST_F(Locations, AddWithDropListsChannelRangeAndDuplicateName) {
  test::SentRefreshLists sent;
  script.expectWindow("City/Town/Suburb File")
      .check([](Window& w) { EXPECT_EQ(column(w, "List", 0), V{"CARLTON"}); })
      .press("&Add")
      .expectWindow("Adding a City/Town/Suburb Record")
      .check([](Window& w) {
        // The states were inserted as VIC, NSW, so the drop list is sorted and not in order of
        // insertion.
        EXPECT_EQ(w["LOC:STATE"].choices, (V{"NSW", "VIC"}));
        EXPECT_EQ(w["LOC:COUNTRY"].choices, V{"AUSTRALIA"});
        // A drop list must not preselect its first entry, or a location could be saved with a
        // state nobody chose.
        EXPECT_EQ(w["LOC:STATE"].value, "");  // no default chosen
      })
      .type("LOC:LOC", "FITZROY")
      .type("LOC:STATE", "VIC")
      .type("LOC:COUNTRY", "AUSTRALIA")
      .type("LOC:GRID_NO", "7")
      .type("LOC:SHORT_LIST", "Y")
      .type("LOC:CHANNEL_NUM", "5")
      .answer("Invalid Entry", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.focus, w["LOC:CHANNEL_NUM"].id); })
      .type("LOC:CHANNEL_NUM", "4")
      .press("OK")
      .expectWindow("City/Town/Suburb File")
      .check([](Window& w) {
        // Channel 5 was refused as soon as it was entered and 4 accepted, so the corrected record
        // could be saved and listed.
        EXPECT_EQ(column(w, "List", 0), (V{"CARLTON", "FITZROY"}));
      })
      .press("&Add")
      .type("LOC:LOC", "CARLTON")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .expectWindow("Adding a City/Town/Suburb Record")
      .press("Cancel")
      .answer("Save Record", Button::No)
      .press("&Close");
  BrowseLOCFILE_SQL();
  expectCleanRun();
  EXPECT_EQ(storedLocation(
                "SELECT STATE, COUNTRY, GRID_NO, SHORT_LIST, CHANNEL_NUM FROM locfile WHERE LOC = 'FITZROY'"),
            "VIC|AUSTRALIA|7|Y|4|");
  // CARLTON and FITZROY: the second CARLTON was refused and then dropped by answering No.
  EXPECT_EQ(storedLocation("SELECT COUNT(*) FROM locfile"), "2|");
  ASSERT_FALSE(sent.lists().empty());
  // Order and repetition are part of the expected text, and the kilometre table is named twice.
  EXPECT_EQ(sent.lists().front(), "|DISTFILE|DISTFILE|LOCFILE|STATES|COUNTRIES|");
}

TEST_F(Locations, TheFormKeepsTheKilometreRowsOfItsGridNumber) {
  script.chooseText("List", "CARLTON")
      .press("&Edit")
      .expectWindow("Changing a City/Town/Suburb Record")
      .check([](Window& w) {
        // Column 1 holds the To grid; both rows start from grid 5.
        EXPECT_EQ(column(w, "KilometreList", 1), (V{"7", "9"}));
        // The form opens with the focus in the kilometre list and not in the first entry.
        EXPECT_EQ(w.focus, w["KilometreList"].id);
      })
      .type("DIS:TO_GRID_NO", "8")  // the locator: the first row at or after 8
      .check([](Window& w) { EXPECT_EQ(column(w, "KilometreList", 1).front(), "9"); })
      .press("KmInsert")
      .expectWindow("Adding a Kilometre Record")
      .check([](Window& w) { EXPECT_EQ(clip(left(w["DIS:FR_GRID_NO"].value)), "5"); })
      .type("DIS:TO_GRID_NO", "11")
      .type("DIS:KM", "30")
      .press("OK")
      .expectWindow("Changing a City/Town/Suburb Record")
      .type("DIS:TO_GRID_NO", "")
      .check([](Window& w) {
        // Clearing the locator brings the list back to its start. The added row 5-11 now stands
        // last.
        EXPECT_EQ(column(w, "KilometreList", 1), (V{"7", "9", "11"}));
      })
      .chooseText("KilometreList", "9")
      .press("KmDelete")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) {
        // Only the row chosen by its To grid is deleted, after a confirmation.
        EXPECT_EQ(column(w, "KilometreList", 1), (V{"7", "11"}));
      })
      .type("LOC:GRID_NO", "6")  // the rows of the new grid number
      .check([](Window& w) { EXPECT_EQ(column(w, "KilometreList", 1), V{"1"}); })
      .press("OK")
      .expectWindow("City/Town/Suburb File")
      .press("&Close");
  BrowseLOCFILE_SQL();
  expectCleanRun();
  // The number typed in the form reached the location itself.
  EXPECT_EQ(storedLocation("SELECT GRID_NO FROM locfile WHERE LOC = 'CARLTON'"), "6|");
  // Adding 5-11 from inside the location form goes through the kilometre form and so also stores
  // 11-5.
  EXPECT_EQ(storedLocation("SELECT KM FROM distfile WHERE FR_GRID_NO = 11 AND TO_GRID_NO = 5"),
            "30|");  // reverse pair
  // Of 7 and 9, with 11 added and 9 deleted, two rows remain. Changing the location's grid number
  // switches which rows are shown and does not renumber them.
  EXPECT_EQ(storedLocation("SELECT COUNT(*) FROM distfile WHERE FR_GRID_NO = 5"),
            "2|");  // untouched by the grid change
}

TEST_F(Locations, ViewingKeepsTheKilometreRowsAsTheyAre) {
  // The insert and delete buttons are pressed with no window or question expected after them, so a
  // reaction to either would upset the script.
  script.expectWindow("View Record")
      .check([](Window& w) {
        EXPECT_EQ(column(w, "KilometreList", 1), (V{"7", "9"}));
      })
      .press("KmInsert")
      .chooseText("KilometreList", "7")
      .press("KmDelete")
      .press("OK");
  ASSERT_EQ(ACCESS_LOCFILE.open(), 0);
  // The form works on the record in the buffer, so the row is fetched by name before the call, as
  // the list would otherwise do.
  LOCFILE.LOC = "CARLTON";
  ASSERT_EQ(ACCESS_LOCFILE.fetch(LOCFILE.LOC_KEY), 0);
  GLOBALREQUEST = request::View;
  UpdateLOCFILE();
  ACCESS_LOCFILE.close();
  expectCleanRun();
  // Leaving a view with OK still counts as cancelled, since nothing was saved.
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  // A single title proves that neither button opened the kilometre form.
  EXPECT_EQ(script.titles(), V{"View Record"});
  // All four seeded rows are still there.
  EXPECT_EQ(storedLocation("SELECT COUNT(*) FROM distfile"), "4|");
}

TEST_F(Locations, RightsOfTheForm) {
  test::TestRights rights;
  // One combination of rights and request, and whether the form should open for it.
  struct Case {
    std::uint32_t mask;
    int request;
    bool opens;
  };
  // Without rights even a change is refused. With the lowest bit alone a change opens with OK
  // disabled, but a delete is refused before any window appears.
  for (Case c : {Case{0, request::Change, false}, Case{0b01, request::Delete, false},
                 Case{0b01, request::Change, true}}) {
    // Combines mask and request in one number to tell the cases apart in a failure report.
    SCOPED_TRACE(c.mask * 10 + c.request);
    rights.set("UpdateLOCFILE", c.mask);
    ScriptedEventSource s;
    setEventSource(&s);
    if (!c.opens)
      s.answer("AccessRestricted", Button::Ok);
    else
      s.check([](Window& w) { EXPECT_TRUE(w["OK"].disabled); })
          .type("LOC:PCODE", "3053")
          .press("Cancel")
          .answer("Save Record", Button::Yes);  // saving without "Update" writes nothing
    ASSERT_EQ(ACCESS_LOCFILE.open(), 0);
    LOCFILE.LOC = "CARLTON";
    ASSERT_EQ(ACCESS_LOCFILE.fetch(LOCFILE.LOC_KEY), 0);
    GLOBALREQUEST = static_cast<std::uint8_t>(c.request);
    UpdateLOCFILE();
    ACCESS_LOCFILE.close();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    // A refused call must show its message without opening a window.
    EXPECT_EQ(s.opened().empty(), !c.opens);
    // Still blank in every case, including the one where 3053 was typed and the save question
    // answered Yes.
    EXPECT_EQ(storedLocation("SELECT PCODE FROM locfile WHERE LOC = 'CARLTON'"), "|");
  }
  // Each case's source ended with its loop pass, so the fixture's own script is made current
  // again.
  setEventSource(&script);
}
