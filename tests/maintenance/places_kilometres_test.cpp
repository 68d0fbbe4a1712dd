// The kilometre grid: the form writes a saved row's reverse pair in the same
// transaction (and neither when one fails); the list shows the rows of one location's
// grid number with the From and To names.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "dictionary/tables/distfile.h"
#include "dictionary/tables/locfile.h"
#include "maintenance/places/places_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

// Checks the kilometre grid at two levels: the update form run directly on one row, and the list
// with its From look-up. Distances are held in a map from grid pair to kilometres, so the whole
// table can be set before a run and compared after it in one step. The form tests go through
// runForm, which prepares the record and the global request as a calling list would. Two tests
// install a database trigger that makes chosen inserts fail, to show that a row and its reverse
// are saved together or not at all. Tests that use their own event source put the fixture's script
// back when done.
static auto* const placesKilometresTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("places_kilometres"));

namespace {

using Grid = std::map<std::pair<long long, long long>, long long>;

// The parameters fill the question marks of the statement in order. A failure ends only this
// helper, since ASSERT_TRUE returns from the function it is in.
void execDistanceSql(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << c.lastError().describe();
}

// Replaces the whole table, so each case starts from exactly the rows given and owes nothing to
// the one before.
void setGrid(const Grid& rows) {
  test::emptyTables({"DISTFILE"});
  for (const auto& [pair, km] : rows)
    execDistanceSql("INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (?, ?, ?)",
                    {pair.first, pair.second, km});
}

// Reads the table back keyed by pair, which makes comparisons independent of row order. The three
// columns must not be NULL, as their values are dereferenced unchecked.
Grid storedGrid() {
  Grid out;
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT FR_GRID_NO, TO_GRID_NO, KM FROM distfile"));
  while (st.fetch()) out[{*st.integer(1), *st.integer(2)}] = *st.integer(3);
  return out;
}

// Several places may be given the same grid number; the list test relies on that.
void addPlace(const std::string& name, long long grid) {
  execDistanceSql("INSERT INTO locfile (LOC, GRID_NO) VALUES (?, ?)", {name, grid});
}

// Adds no rows of its own: each test sets the grid it needs.
class Kilometres : public test::ScriptedTest {};

// Runs the kilometre form on row from-to (or a new row) with `request`.
void runForm(int request, long long from, long long to) {
  ASSERT_EQ(ACCESS_DISTFILE.open(), 0);
  if (request == request::Insert) {
    // A new record starts from its primed defaults, and the from and to arguments are not used.
    ASSERT_EQ(ACCESS_DISTFILE.primeRecord(), 0);
  } else {
    DISTFILE.FR_GRID_NO = static_cast<std::uint32_t>(from);
    DISTFILE.TO_GRID_NO = static_cast<std::uint32_t>(to);
    // For every other request the row is loaded by its pair of grid numbers, so it must already be
    // stored.
    ASSERT_EQ(ACCESS_DISTFILE.fetch(DISTFILE.FR_GRID_KEY), 0);
  }
  // The form takes its task from this global, so it is set immediately before the call.
  GLOBALREQUEST = static_cast<std::uint8_t>(request);
  UpdateDISTFILE();
  ACCESS_DISTFILE.close();
}

}  // namespace

TEST_F(Kilometres, SavingKeepsTheReversePairAlike) {
  // One run of the form: the table before, what is typed, then the table and the response expected
  // after. For inserts the row member stays empty.
  struct Case {
    const char* what;
    Grid before;
    int request;
    std::pair<long long, long long> row;                     // the row edited (change, delete)
    std::vector<std::pair<const char*, const char*>> typed;  // entries typed before OK
    Grid after;
    int response;
  };
  // A pair without its reverse, to show that a change creates the missing one.
  const Grid pair5to9{{{5, 9}, 12}};
  // The reverse is written for the pair as saved. Changing 5-9 to 5-10 adds 10-5 but leaves the
  // old 9-5 in place, giving three rows. Grid 0 gets no reverse, and a grid paired with itself is
  // stored once. A duplicate changes nothing, so the table keeps its 12 and not the typed 1.
  const std::vector<Case> cases = {
      {"insert",
       {},
       request::Insert,
       {},
       {{"DIS:FR_GRID_NO", "5"}, {"DIS:TO_GRID_NO", "9"}, {"DIS:KM", "12"}},
       {{{5, 9}, 12}, {{9, 5}, 12}},
       response::Completed},
      {"change without reverse",
       pair5to9,
       request::Change,
       {5, 9},
       {{"DIS:KM", "15"}},
       {{{5, 9}, 15}, {{9, 5}, 15}},
       response::Completed},
      {"change with reverse",
       {{{5, 9}, 12}, {{9, 5}, 12}},
       request::Change,
       {5, 9},
       {{"DIS:KM", "15"}},
       {{{5, 9}, 15}, {{9, 5}, 15}},
       response::Completed},
      {"new to-grid",
       {{{5, 9}, 12}, {{9, 5}, 12}},
       request::Change,
       {5, 9},
       {{"DIS:TO_GRID_NO", "10"}},
       {{{5, 10}, 12}, {{9, 5}, 12}, {{10, 5}, 12}},
       response::Completed},
      {"to grid 0",
       {},
       request::Insert,
       {},
       {{"DIS:FR_GRID_NO", "5"}, {"DIS:KM", "3"}},
       {{{5, 0}, 3}},
       response::Completed},
      {"a grid to itself",
       {},
       request::Insert,
       {},
       {{"DIS:FR_GRID_NO", "7"}, {"DIS:TO_GRID_NO", "7"}, {"DIS:KM", "4"}},
       {{{7, 7}, 4}},
       response::Completed},
      {"duplicate pair",
       pair5to9,
       request::Insert,
       {},
       {{"DIS:FR_GRID_NO", "5"}, {"DIS:TO_GRID_NO", "9"}, {"DIS:KM", "1"}},
       pair5to9,
       response::Cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setGrid(c.before);
    test::SentRefreshLists sent;
    // A fresh source for each case keeps its problems and its finished state apart from those of
    // the other cases.
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow(c.request == request::Insert ? "Adding a Kilometre Record"
                                                : "Changing a Kilometre Record");
    // Only the listed entries are typed; the others keep the loaded or primed value, as with KM in
    // the "new to-grid" case.
    for (auto [control, text] : c.typed) s.type(control, text);
    s.press("OK");
    if (c.response == response::Cancelled)  // refused: the form stays open until cancelled
      s.answer("Duplicate Key Error", Button::Ok).press("Cancel").answer("Save Record", Button::No);
    runForm(c.request, c.row.first, c.row.second);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(GLOBALRESPONSE, c.response);
    // Comparing the whole table also catches rows that should not have been written.
    EXPECT_EQ(storedGrid(), c.after);
    // Saved or refused, the form must not leave its transaction open on this thread's connection.
    EXPECT_FALSE(db::Connection::forThread().inTransaction());
    ASSERT_FALSE(sent.lists().empty());
    // The last list sent names this table in every case, the refused duplicate included.
    EXPECT_EQ(sent.lists().back(), "|DISTFILE|");
  }
  // The last case's source no longer exists here, so the fixture's script takes its place again.
  setEventSource(&script);
}

TEST_F(Kilometres, DeleteAndCancelLeaveTheReversePair) {
  // The answer is the button given to the form's question; viewing asks none and carries 0.
  struct Case {
    const char* what;
    int request;
    unsigned answer;
    Grid after;
  };
  // All four start from 5-9 and 9-5. Deleting 5-9 leaves 9-5 behind: the reverse is written on
  // saving but not removed on deleting.
  for (const Case& c : {Case{"delete", request::Delete, Button::Yes, {{{9, 5}, 12}}},
                        Case{"delete declined", request::Delete, Button::No, {{{5, 9}, 12}, {{9, 5}, 12}}},
                        Case{"cancelled change", request::Change, Button::No, {{{5, 9}, 12}, {{9, 5}, 12}}},
                        Case{"view", request::View, 0, {{{5, 9}, 12}, {{9, 5}, 12}}}}) {
    SCOPED_TRACE(c.what);
    setGrid({{{5, 9}, 12}, {{9, 5}, 12}});
    ScriptedEventSource s;
    setEventSource(&s);
    if (c.request == request::Delete) s.answer("Confirm Delete", c.answer);
    // The typed 99 must reach neither row once the save question is answered No.
    if (c.request == request::Change) s.type("DIS:KM", "99").press("Cancel").answer("Save Record", c.answer);
    if (c.request == request::View) s.expectWindow("View Record").press("OK");
    runForm(c.request, 5, 9);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(storedGrid(), c.after);
  }
  setEventSource(&script);
}

// The form that says "Please try again" stays open with what was typed, and saves it
// when OK is pressed again.
TEST_F(Kilometres, AFailingReversePairLeavesTheRowUnsavedAndSaysSoAndKeepsTheTyping) {
  setGrid({});
  // The server refuses any row from grid 99 (the reverse of 5 to 99) until it is dropped.
  execDistanceSql("DROP TRIGGER IF EXISTS distfile_refuse");
  // The row 5-99 itself passes the trigger; its reverse starts from 99 and is refused. The failure
  // thus comes after the first insert, which has to be undone.
  execDistanceSql(
      "CREATE TRIGGER distfile_refuse BEFORE INSERT ON distfile FOR EACH ROW "
      "IF NEW.FR_GRID_NO = 99 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF");
  script.type("DIS:FR_GRID_NO", "5")
      .type("DIS:TO_GRID_NO", "99")
      .type("DIS:KM", "8")
      .press("OK")
      .answer("Error", Button::Ok)
      .check([](Window& w) {
        // Runs with the form still open after the message: the row that did go in must be gone
        // again along with its reverse.
        EXPECT_EQ(storedGrid(), Grid{});
        EXPECT_EQ(clip(left(w["DIS:FR_GRID_NO"].value)), "5");
        EXPECT_EQ(clip(left(w["DIS:TO_GRID_NO"].value)), "99");
        EXPECT_EQ(clip(left(w["DIS:KM"].value)), "8");
        // Removing the obstacle here, between the two presses of OK, lets the second one succeed
        // without anything being retyped.
        execDistanceSql("DROP TRIGGER distfile_refuse");
      })
      .press("OK");
  runForm(request::Insert, 0, 0);
  // Needed when the script stopped before reaching the check that drops the trigger; otherwise it
  // does nothing.
  execDistanceSql("DROP TRIGGER IF EXISTS distfile_refuse");
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(storedGrid(), (Grid{{{5, 99}, 8}, {{99, 5}, 8}}));
  // One failure gives one message, and the successful second try adds none.
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_NE(script.messages()[0].text.find("Please try again."), std::string::npos);
  EXPECT_EQ(script.messages()[0].text.find(": refused"), std::string::npos) << "no server text";
}

// The row and its reverse pair are one unit of work, run again whole when the server
// undoes it (a trigger raising the deadlock error stands in for a deadlock): a reverse
// undone once is written with its row by the next try, and nothing is told; a row undone
// on every try is not saved, and the last try's own message is told once.
TEST_F(Kilometres, ARowAndItsReverseUndoneByTheServerAreRunAgainOrToldOnce) {
  // Grid 99 picks out the reverse and grid 5 the row itself, because the typed pair is 5-99.
  struct Case {
    const char* what;
    int undoneGrid;  // the FR_GRID_NO whose insert the server undoes
    int undone;      // how many times
    Grid after;
    std::vector<std::string> told;  // captions
  };
  // One undo is made good by the next try. Three undos use up every try: a fourth would find the
  // counter at 0 and save the row, against the empty table expected.
  const std::vector<Case> cases = {
      {"the reverse undone once", 99, 1, {{{5, 99}, 8}, {{99, 5}, 8}}, {}},
      {"the row undone on every try", 5, 3, {}, {"Database Error"}},
  };
  execDistanceSql("DROP TABLE IF EXISTS undo_left");
  // MyISAM takes no part in transactions, so the countdown survives the rollback. In a
  // transactional table each rollback would restore the count and the undoing would never stop.
  execDistanceSql("CREATE TABLE undo_left (grid INT, n INT) ENGINE=MyISAM");  // kept by undone tries
  execDistanceSql("DROP TRIGGER IF EXISTS distfile_undone");
  // Counts down first and then raises error 1213, the server's deadlock number, so the failure
  // looks like a real deadlock. For a grid without a counter row the comparison yields NULL and
  // the insert goes through.
  execDistanceSql(
      "CREATE TRIGGER distfile_undone BEFORE INSERT ON distfile FOR EACH ROW BEGIN IF (SELECT n FROM "
      "undo_left WHERE grid = NEW.FR_GRID_NO) > 0 THEN UPDATE undo_left SET n = n - 1; SIGNAL SQLSTATE "
      "'40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying to get lock'; END IF; END");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setGrid({});
    execDistanceSql("DELETE FROM undo_left");
    execDistanceSql("INSERT INTO undo_left VALUES (?, ?)", {c.undoneGrid, c.undone});
    ScriptedEventSource s;
    setEventSource(&s);
    s.type("DIS:FR_GRID_NO", "5").type("DIS:TO_GRID_NO", "99").type("DIS:KM", "8").press("OK");
    for (const std::string& caption : c.told) s.answer(caption, Button::Ok);
    // After a failure that was told, the form is still open and must be cancelled for the call to
    // return.
    if (!c.told.empty()) s.press("Cancel").answer("Save Record", Button::No);
    runForm(request::Insert, 0, 0);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(storedGrid(), c.after);
    std::vector<std::string> told;
    // The message log also holds the question asked by Cancel, which is not part of what the
    // failure told.
    for (const auto& m : s.messages())
      if (m.caption != "Save Record") told.push_back(m.caption);  // the Cancel's own question
    EXPECT_EQ(told, c.told);
    db::Statement left;
    ASSERT_TRUE(left.run("SELECT n FROM undo_left") && left.fetch());
    EXPECT_EQ(left.integer(1), 0) << "every undo was used";
  }
  // The trigger goes before the table it reads; left alone, it would make later inserts fail.
  execDistanceSql("DROP TRIGGER distfile_undone");
  execDistanceSql("DROP TABLE undo_left");
  setEventSource(&script);
}

TEST_F(Kilometres, GetRecordsListsTheRowsOfTheFromLocationsGrid) {
  // Locations are emptied here because the fixture does not seed them, and the names shown depend
  // on exactly these five.
  test::emptyTables({"LOCFILE"});
  addPlace("ALPHA", 5);
  addPlace("BRAVO", 7);
  addPlace("CHARLIE", 7);
  addPlace("DELTA", 0);
  addPlace("ECHO", 9);
  // Each row serves a purpose: 0-0 is what the list opens with, 5-0 must stay hidden under ALPHA,
  // 5-8 leads to a grid without a place, and 9-5 belongs to ECHO.
  setGrid({{{0, 0}, 1}, {{5, 0}, 2}, {{5, 7}, 30}, {{5, 8}, 40}, {{9, 5}, 50}});
  // Turns each list row into one string with a bar after every cell, so a blank name shows as two
  // bars together.
  auto shown = [](Window& w) {
    std::vector<std::string> out;
    for (const auto& r : w.listOf(w["List"]).rows) {
      std::string line;
      for (const auto& cell : r.cells) line += clip(left(cell.text)) + "|";
      out.push_back(line);
    }
    return out;
  };
  using V = std::vector<std::string>;
  script.expectWindow("Kilometre File")
      .check([&](Window& w) { EXPECT_EQ(shown(w), (V{"0||0|DELTA|1|"})); })  // the 0-to-0 filter
      .type("From", "DELTA")
      .press("&Get  Records")  // grid 0: the list stays as it was
      .check([&](Window& w) { EXPECT_EQ(shown(w), (V{"0|DELTA|0|DELTA|1|"})); })
      .type("From", "ALPHA")
      .press("&Get  Records")
      .check([&](Window& w) {
        // Two places share grid 7 and are named together. Grid 8 has no place, so its name is
        // blank, and the row 5-0 is left out.
        EXPECT_EQ(shown(w), (V{"5|ALPHA|7|BRAVO, CHARLIE|30|", "5|ALPHA|8||40|"}));
      })
      .type("From", "ECH")  // not a name: the selection window offers ECHO
      .expectWindow("City/Town/Suburb File")
      .chooseText("List", "ECHO")
      .press("&Select")
      .expectWindow("Kilometre File")
      .check([&](Window& w) {
        EXPECT_EQ(clip(w["From"].value), "ECHO");
        // The From name follows the entry at once, while the rows are still those of grid 5.
        EXPECT_EQ(shown(w), (V{"5|ECHO|7|BRAVO, CHARLIE|30|", "5|ECHO|8||40|"}));  // until Get Records
      })
      .press("&Get  Records")
      .check([&](Window& w) { EXPECT_EQ(shown(w), (V{"9|ECHO|5|ALPHA|50|"})); })
      .press("&Add")
      .expectWindow("Adding a Kilometre Record")
      .check([](Window& w) { EXPECT_EQ(clip(w["DIS:FR_GRID_NO"].value), ""); })  // starts at 0
      .type("DIS:FR_GRID_NO", "9")
      .type("DIS:TO_GRID_NO", "7")
      .type("DIS:KM", "20")
      .press("OK")
      .expectWindow("Kilometre File")
      .check([&](Window& w) {
        // Returning from the form reads the list again, still for grid 9, with the new row in
        // order of its To grid.
        EXPECT_EQ(shown(w), (V{"9|ECHO|5|ALPHA|50|", "9|ECHO|7|BRAVO, CHARLIE|20|"}));
      })
      .type("From", "ZULU")  // no such place: the selection offers nothing; cancelled
      .expectWindow("City/Town/Suburb File")
      .press("Close")
      .expectWindow("Kilometre File")
      .check([](Window& w) {
        // The unknown name stays in the entry with the focus, so the operator can correct it.
        EXPECT_EQ(w.focus, w["From"].id);
        EXPECT_EQ(clip(w["From"].value), "ZULU");
      })
      .press("&Close");
  BrowseDISTFILE();
  expectCleanRun();
  // Adding 9-7 from the list also wrote the reverse; at() throws if that pair is absent.
  EXPECT_EQ(storedGrid().at({7, 9}), 20);
}
