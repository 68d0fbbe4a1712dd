// Two SQL lists on one window, over the real SERVICE and LOCFILE tables, each with its
// own where clause, locator and page size: an event on one list never touches the
// other, a chosen row goes into its own table's buffer, and a reset reads both again,
// each keeping its sort, search and selected row.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dictionary/tables/locfile.h"
#include "dictionary/tables/service.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/table/record_copy.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/window_manager.h"
#include "tests/ui/service_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

// Queues user actions and checks on a script, then runs one window holding two lists and lets the
// script drive it to Close. The window offers events to both lists, and each list fills the global
// record buffer of its own table, so a test can compare the untouched list and its buffer before
// and after an action. Actions build on one another: sort, search, page and selection carry over
// from step to step within a test. The fixture refills both tables before each test, so the
// expected rows can be worked out from SetUp.
static auto* const twoListsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_two_lists"));

namespace {

using V = std::vector<std::string>;

// A failed ASSERT in here records the failure and leaves only this helper; the calling test goes
// on.
void addPlace(const std::string& loc, const std::string& state, const std::string& pcode) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute("INSERT INTO locfile (LOC, STATE, PCODE) VALUES (?, ?, ?)", {loc, state, pcode}))
      << c.lastError().describe();
}

// Services (3 rows a page, all but the withdrawn one) and Victorian places (4 rows a
// page), each list with its own locator. "Reread" resets the window, as a resize does.
class ServicesAndPlaces : public WindowManager {
 public:
  // The lists already exist when this body runs, being members built from w_. A column whose field
  // is given with a key is ordered by that key; the others are plain fields.
  ServicesAndPlaces() : WindowManager("ServicesAndPlaces", w_) {
    services_.addColumn(
        "Code", services_.addSelectField(&dict::SERVICE_Record::SERVICE, dict::SERVICE_Record::BY_SERVICE),
        "@s10");
    services_.addColumn("Description", services_.addSelectField(&dict::SERVICE_Record::DESCR), "@s25");
    // Leaves seven of the eight services: pages S10 S20 S30, then S40 S50 S60, then S70.
    services_.setWhereText("SER.SERVICE <> ?", {"A00"});
    // The empty Binding ties the locator to no variable, so the search text is held in the
    // control's value.
    services_.setLocator(w_.entry("ServiceLocator", Binding()),
                         &w_.button("ServiceClear", "Clear &Service Search"));
    services_.model().pageRows = 3;
    places_.addColumn(
        "Place", places_.addSelectField(&dict::LOCFILE_Record::LOC, dict::LOCFILE_Record::LOC_KEY), "@s30");
    places_.addColumn("Postcode", places_.addSelectField(&dict::LOCFILE_Record::PCODE), "@s4");
    // Drops Albury and leaves six places: Ararat, Bendigo, Colac and Echuca on the first page,
    // Geelong and Horsham on the second.
    places_.setWhereText("LOC.STATE = ?", {"VIC"});
    places_.setLocator(w_.entry("PlaceLocator", Binding()), &w_.button("PlaceClear", "Clear &Place Search"));
    places_.model().pageRows = 4;
    reread_ = &w_.button("Reread", "&Reread");
    setCancelControl(&w_.button("Close", "Close"));
  }

 protected:
  // Loads both lists after the base has set the window up, which also puts each list's first row
  // into its table's buffer before any user action.
  int init() override {
    const int level = WindowManager::init();
    services_.load();
    places_.load();
    return level;
  }
  // Both lists are offered every event, so that a list taking the other's shows.
  int takeEvent(const Event& e) override {
    // Both results are taken before they are combined; calling the lists inside the || would skip
    // the second one whenever the first took the event.
    const bool service = services_.takeEvent(e);
    const bool place = places_.takeEvent(e);
    // An event taken by a list ends here, except a new selection, which goes on to the base as
    // well.
    if ((service || place) && e.kind != EventKind::NewSelection) return Level::Notify;
    return WindowManager::takeEvent(e);
  }
  int takeAccepted(Control& c) override {
    if (&c == reread_) {
      reset(true);
      return Level::Benign;
    }
    return WindowManager::takeAccepted(c);
  }
  // Reads the lists before the base resets the window, and leaves them alone while acceptingAll()
  // holds.
  void reset(bool force) override {
    if (!acceptingAll()) {
      services_.load();
      places_.load();
    }
    WindowManager::reset(force);
  }

 private:
  // Members are constructed in this order, and both lists need w_ to create their controls, so the
  // window must stay first.
  Window w_{"Services and Places", {0, 0, 400, 300}};
  SqlList services_{w_, w_.list("Services"), ACCESS_SERVICE, "SER"};
  SqlList places_{w_, w_.list("Places"), ACCESS_LOCFILE, "LOC"};
  Control* reread_ = nullptr;
};

// All a list shows and holds; `version` counts its reads.
struct ListState {
  std::vector<std::string> rows;
  int selected = -1;
  int sortColumn = -1;
  bool descending = false;
  bool moreBefore = false;
  bool moreAfter = false;
  std::uint64_t version = 0;
  std::string locator;
  // Compares version too, so a list that was read again counts as changed even if the same rows
  // came back.
  bool operator==(const ListState&) const = default;
};

const char* locatorOf(const std::string& list) {
  return list == "Services" ? "ServiceLocator" : "PlaceLocator";
}

ListState stateOf(Window& w, const std::string& list) {
  const ListModel& m = w.listOf(w[list]);
  // The values follow the order of ListState's members; a member added there must be added here in
  // the same place. The rows start empty and are filled below.
  ListState s{{},           m.selected,  m.sortColumn, m.descending,
              m.moreBefore, m.moreAfter, m.version(),  w[locatorOf(list)].value};
  for (const auto& r : m.rows) s.rows.push_back(r.texts());
  return s;
}

// Clips the blanks that pad a cell to its picture, so the codes compare with plain literals.
V firstCells(Window& w, const std::string& list) {
  V out;
  for (const auto& r : w.listOf(w[list]).rows) out.push_back(clip(r.cells[0].text));
  return out;
}

table::FileAccess& accessOf(const std::string& list) {
  return list == "Services" ? ACCESS_SERVICE : ACCESS_LOCFILE;
}

// Compares the whole record byte for byte, so a change in a field that no column shows is noticed
// as well.
bool sameBuffer(const table::RecordCopy& copy, table::FileAccess& access) {
  return std::memcmp(copy.get(), access.buffer(), copy.size()) == 0;
}

class TwoLists : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"SERVICE", "LOCFILE"});
    // Inserted out of order, so that a sorted page cannot come from the order of insertion. A00
    // here and Albury below are the rows the where clauses must keep out.
    for (auto [code, descr] : {std::pair{"S40", "Van"},
                               {"S10", "Tray"},
                               {"A00", "Withdrawn"},
                               {"S70", "Bike"},
                               {"S20", "Express"},
                               {"S60", "Overnight"},
                               {"S30", "Local"},
                               {"S50", "Air"}})
      test::addService(code, descr);
    addPlace("Geelong", "VIC", "3220");
    addPlace("Albury", "NSW", "2640");
    addPlace("Colac", "VIC", "3250");
    addPlace("Horsham", "VIC", "3400");
    addPlace("Ararat", "VIC", "3377");
    addPlace("Echuca", "VIC", "3564");
    addPlace("Bendigo", "VIC", "3550");
    // Empties this thread's buffers, so that what the checks find there was put there by the lists
    // and not by an earlier test.
    SERVICE = {};
    LOCFILE = {};
  }
  // Nothing queued on the script happens before this call, so it comes last in each test.
  void runWindow() {
    ServicesAndPlaces window;
    window.run();
    expectCleanRun();
  }
};

}  // namespace

TEST_F(TwoLists, AnEventOnOneListLeavesTheOtherAsItWas) {
  using Act = std::function<void(ScriptedEventSource&)>;
  // These helpers return actions that are called later, so the returned lambdas copy the
  // arguments.
  auto choose = [](std::string list, int row) -> Act { return [=](auto& s) { s.choose(list, row); }; };
  auto next = [](std::string list) -> Act { return [=](auto& s) { s.scrollDown(list); }; };
  auto header = [](std::string list, int column) -> Act {
    return [=](auto& s) { s.clickHeader(list, column); };
  };
  auto type = [](std::string entry, std::string text) -> Act {
    return [=](auto& s) { s.type(entry, text); };
  };
  auto press = [](std::string button) -> Act { return [=](auto& s) { s.press(button); }; };
  struct Step {
    std::string list;  // the list acted on
    Act act;
    V shown;  // its first column afterwards
    int selected;
  };
  // Each step starts from where the earlier ones left its list. By description the services run
  // Air, Bike, Express, hence S50, S70, S20, and "ov" finds Overnight, S60. By postcode "35" finds
  // Bendigo 3550 and Echuca 3564; a second click on the same header reverses them. Clearing that
  // search keeps the descending order: 3564, 3550, 3400, 3377.
  const std::vector<Step> steps{
      {"Services", choose("Services", 1), {"S10", "S20", "S30"}, 1},
      {"Places", choose("Places", 2), {"Ararat", "Bendigo", "Colac", "Echuca"}, 2},
      {"Services", next("Services"), {"S40", "S50", "S60"}, 0},
      {"Places", next("Places"), {"Geelong", "Horsham"}, 0},
      {"Services", header("Services", 1), {"S50", "S70", "S20"}, 0},                  // by description
      {"Places", header("Places", 1), {"Geelong", "Colac", "Ararat", "Horsham"}, 0},  // by postcode
      {"Services", type("ServiceLocator", "ov"), {"S60"}, 0},
      {"Places", type("PlaceLocator", "35"), {"Bendigo", "Echuca"}, 0},
      {"Places", header("Places", 1), {"Echuca", "Bendigo"}, 0},  // descending, still searching
      {"Services", press("ServiceClear"), {"S50", "S70", "S20"}, 0},
      {"Places", press("PlaceClear"), {"Echuca", "Bendigo", "Horsham", "Ararat"}, 0},
  };
  // Sized in advance, because the checks write to their own index while the window runs, long
  // after the loop below has finished.
  std::vector<ListState> before(steps.size());
  std::vector<table::RecordCopy> buffers(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string other = steps[i].list == "Services" ? "Places" : "Services";
    // i and other are captured by value since they are gone when the check runs; the vectors are
    // captured by reference and outlive runWindow.
    script.check([&, i, other](Window& w) {
      before[i] = stateOf(w, other);
      buffers[i] = table::RecordCopy(accessOf(other).buffer(), accessOf(other).meta().recordSize);
    });
    // Queued between the two checks, so the copies are taken just before the action and compared
    // just after it.
    steps[i].act(script);
    script.check([&, i, other](Window& w) {
      const Step& step = steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + " on " + step.list);
      EXPECT_EQ(firstCells(w, step.list), step.shown);
      EXPECT_EQ(w.listOf(w[step.list]).selected, step.selected);
      EXPECT_TRUE(stateOf(w, other) == before[i]) << other << " changed";
      EXPECT_TRUE(sameBuffer(buffers[i], accessOf(other))) << other << "'s buffer changed";
    });
  }
  // Clearing a search empties the locator but leaves the sort column and direction as the header
  // clicks set them.
  script.check([](Window& w) {
    EXPECT_EQ(w["ServiceLocator"].value, "");
    EXPECT_EQ(w.listOf(w["Services"]).sortColumn, 1);
    EXPECT_FALSE(w.listOf(w["Services"]).descending);
    EXPECT_TRUE(w.listOf(w["Places"]).descending);
  });
  script.press("Close");
  runWindow();
}

TEST_F(TwoLists, AChosenRowGoesIntoItsOwnTablesBuffer) {
  struct Case {
    std::function<void(ScriptedEventSource&)> act;
    const char *code, *descr, *place, *pcode;  // both buffers afterwards
  };
  // The cases run in one window, so an expected row also carries what earlier cases chose: after
  // the second, S30 stays in the service buffer while places are chosen. Rows count from 0 on the
  // page shown, so row 1 after scrolling the places is Horsham, the second of Geelong and Horsham.
  const std::vector<Case> cases{
      {[](auto&) {}, "S10", "Tray", "Ararat", "3377"},  // the first rows, as the lists open
      {[](auto& s) { s.choose("Services", 2); }, "S30", "Local", "Ararat", "3377"},
      {[](auto& s) { s.choose("Places", 3); }, "S30", "Local", "Echuca", "3564"},
      {[](auto& s) { s.scrollDown("Places").choose("Places", 1); }, "S30", "Local", "Horsham", "3400"},
      {[](auto& s) { s.scrollDown("Services").choose("Services", 2); }, "S60", "Overnight", "Horsham",
       "3400"},
  };
  for (const Case& c : cases) {
    // Queues the action and then its check; c refers into the cases vector, which lives until the
    // window has closed.
    c.act(script);
    script.check([&c](Window&) {
      SCOPED_TRACE(std::string(c.code) + " " + c.place);
      EXPECT_EQ(SERVICE.SERVICE.clip(), c.code);
      EXPECT_EQ(SERVICE.DESCR.clip(), c.descr);
      EXPECT_EQ(LOCFILE.LOC.clip(), c.place);
      EXPECT_EQ(LOCFILE.PCODE.clip(), c.pcode);
    });
  }
  script.press("Close");
  runWindow();
}

TEST_F(TwoLists, AResetReadsBothAgainEachKeepingItsSortSearchAndSelectedRow) {
  // Gives each list a state worth keeping: the services a sort and a selection that is not the
  // first row, the places a search and a selected row.
  script.clickHeader("Services", 1)
      .choose("Services", 1)  // S70 Bike, between Air and Express
      .type("PlaceLocator", "C")
      .choose("Places", 0)  // Colac
      .check([](Window& w) {
        EXPECT_EQ(firstCells(w, "Services"), (V{"S50", "S70", "S20"}));
        EXPECT_EQ(firstCells(w, "Places"), (V{"Colac"}));
        // Added straight to the tables while the window is open. Ambulance sorts between Air and
        // Bike, two places match "C" ahead of Colac, and Cobar matches the search but not the
        // state.
        test::addService("S05", "Ambulance");
        addPlace("Castlemaine", "VIC", "3450");
        addPlace("Camperdown", "VIC", "3260");
        addPlace("Cobar", "NSW", "2835");
        // Nothing reads until the window resets.
        EXPECT_EQ(firstCells(w, "Services"), (V{"S50", "S70", "S20"}));
        EXPECT_EQ(firstCells(w, "Places"), (V{"Colac"}));
      })
      .press("Reread")
      .check([](Window& w) {
        EXPECT_EQ(firstCells(w, "Services"), (V{"S50", "S05", "S70"}));
        // The selection follows the record and not the row number: Bike moves from row 1 to row 2
        // because Ambulance now stands before it.
        EXPECT_EQ(w.listOf(w["Services"]).selected, 2);
        EXPECT_EQ(w.listOf(w["Services"]).sortColumn, 1);
        EXPECT_EQ(firstCells(w, "Places"), (V{"Camperdown", "Castlemaine", "Colac"}));
        // Colac was row 0 and is now row 2, behind Camperdown and Castlemaine.
        EXPECT_EQ(w.listOf(w["Places"]).selected, 2);
        EXPECT_EQ(w["PlaceLocator"].value, "C");
        EXPECT_EQ(w["ServiceLocator"].value, "");
        // Both buffers still hold the selected records after the reread, not the first rows of the
        // new pages.
        EXPECT_EQ(SERVICE.SERVICE.clip(), "S70");
        EXPECT_EQ(LOCFILE.LOC.clip(), "Colac");
      })
      .press("Close");
  runWindow();
}

TEST_F(TwoLists, AResetKeepsARowChosenFurtherDownSelected) {
  // The second page holds Geelong and Horsham, so row 1 is a record that a reread from the top
  // would not show among its first four.
  script.scrollDown("Places")
      .choose("Places", 1)  // Horsham, on the second page
      .check([](Window&) { EXPECT_EQ(LOCFILE.LOC.clip(), "Horsham"); })
      .press("Reread")
      .check([](Window& w) {
        const ListModel& m = w.listOf(w["Places"]);
        // Must pass before selected is used as an index into the rows below.
        ASSERT_TRUE(m.hasSelection());
        EXPECT_EQ(clip(m.rows[m.selected].cells[0].text), "Horsham");
        // Rows remain above the page, so the reset did not go back to the start of the list.
        EXPECT_TRUE(m.moreBefore);
        EXPECT_EQ(LOCFILE.LOC.clip(), "Horsham");
      })
      .press("Close");
  runWindow();
}
