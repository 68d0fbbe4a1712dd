// What the selection windows list: their conditions (active clients, current drivers,
// common and own addresses, "*ALL"), sorting by a heading, and the search box on the
// sort column for text, numbers and its clear button.
#include <gtest/gtest.h>

#include "services/windows/selection_windows.h"
#include "tests/service_windows/selection_fixture.h"

using namespace vok;
using namespace vok::ui;

// Registered during static initialisation and owned by googletest from then on. The database name
// differs from the one the other selection tests use.
static auto* const selectionListsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("sw_selection_lists"));

namespace {

class SelectionLists : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    // Seeding again before each test removes the rows and changes the previous one made.
    test::seedLookupTables();
  }
};

}  // namespace

// Each case opens its window under a script of its own, compares one column while the window is
// open and leaves by Esc.
TEST_F(SelectionLists, ConditionsOfEachWindow) {
  struct Case {
    std::string what;
    std::function<void()> call;
    // Counted from 0. It is the column that tells the listed rows apart, which need not be the
    // first.
    int column;
    std::vector<std::string> listed;
  };
  // For addresses, BETA with "D" finds the common DEPOT and its own DOCK, seen here as the client
  // codes "" and "BETA"; the DOCK of ACME stays out. An empty expected list means the window still
  // opens, with no rows.
  std::vector<Case> cases = {
      {"every active client", [] { SELECTCUSTFILE_SQL(""); }, 0, {"ACMB", "ACME", "BETA"}},
      {"an inactive client, even by its full code", [] { SELECTCUSTFILE_SQL("ACX"); }, 0, {}},
      {"*ALL is ordinary text for clients", [] { SELECTCUSTFILE_SQL("*ALL"); }, 0, {}},
      {"all locations by *ALL",
       [] { SELECTLOCFILE_SQL("*ALL"); },
       0,
       {"3 Mile Creek", "Carlingford", "Carlton", "Richmond"}},
      {"all locations when empty",
       [] { SELECTLOCFILE_SQL(""); },
       0,
       {"3 Mile Creek", "Carlingford", "Carlton", "Richmond"}},
      {"common and own addresses by '.'",
       [] { SELECTPUDELADDR_SQL("ACME", "."); },
       1,
       {"DEPOT", "DOCK", "WH"}},
      {"common and own addresses by *ALL", [] { SELECTPUDELADDR_SQL("BETA", "*ALL"); }, 1, {"DEPOT", "DOCK"}},
      {"matching codes of both kinds", [] { SELECTPUDELADDR_SQL("BETA", "D"); }, 0, {"", "BETA"}},
      {"current drivers only", [] { SELECTDRIVFILE(); }, 1, {"Al", "Bob"}},
      {"all agents when empty", [] { SELECTAGENT(""); }, 0, {"AG1", "AG2", "BX"}},
      {"all services by *ALL", [] { SELECTSERVICE_SQL("*ALL"); }, 0, {"EXP", "EXT", "LOC"}},
      {"*ALL is ordinary text for branches", [] { SELECTBRANCH("*ALL"); }, 0, {}},
      {"every truck size whatever the argument", [] { SELECTTRUCKSIZE("ZZZ"); }, 0, {"1T", "UTE", "VAN"}},
      {"truck sizes by prefix", [] { SELECTTRUCK_SIZE_SQL("V"); }, 0, {"VAN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The source lives for one case, so its problems belong to that case. The fixture's script has
    // to be current again before the test ends.
    ScriptedEventSource s;
    setEventSource(&s);
    s.check([&c](Window& w) { EXPECT_EQ(test::shownColumn(w, c.column), c.listed); }).key(Key::Esc, "List");
    test::selectWith(c.call);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  }
  setEventSource(&script);
}

// ACME and BETA are both "Acme Pty" and ACMB is "Zeta". The first click gives ACME, BETA, ACMB
// with the tie settled by code; the second reverses the whole order, tie included.
TEST_F(SelectionLists, HeadingsSortByTheirKeyAndFlipOnASecondClick) {
  script
      .check([](Window& w) {
        EXPECT_EQ(test::shownColumn(w), (std::vector<std::string>{"ACMB", "ACME", "BETA"}));
      })
      .clickHeader("List", 1)  // by name, then client code
      .check([](Window& w) {
        EXPECT_EQ(test::shownColumn(w), (std::vector<std::string>{"ACME", "BETA", "ACMB"}));
      })
      .clickHeader("List", 1)
      .check([](Window& w) {
        EXPECT_EQ(test::shownColumn(w), (std::vector<std::string>{"ACMB", "BETA", "ACME"}));
      })
      .choose("List", 1)
      .press("Select");
  // Row 1 of the reversed list is BETA, so the choice follows the order on screen and not the
  // stored one.
  EXPECT_EQ(test::selectWith([] { SELECTCUSTFILE_SQL(""); }), response::Completed);
  EXPECT_EQ(CUSTFILE.CLIENT_CODE.clip(), "BETA");
  EXPECT_EQ(CUSTFILE.CHQ_NAME.clip(), "Beta cheques");
  expectCleanRun();
}

// One window run carries all the searches, so each step starts from the sort column and list that
// the step before it left.
TEST_F(SelectionLists, SearchWorksOnTheSortColumnByItsFormat) {
  using Names = std::vector<std::string>;
  script.type("Locator", "carl")
      .check([](Window& w) {
        EXPECT_EQ(test::shownColumn(w), (Names{"Carlingford", "Carlton"}));
      })
      .type("Locator", "3")  // digits on a text column: names beginning with them
      .check([](Window& w) { EXPECT_EQ(test::shownColumn(w), (Names{"3 Mile Creek"})); })
      .clickHeader("List", 3)  // "Grid": the search is dropped
      .check([](Window& w) {
        EXPECT_EQ(w["Locator"].value, "");
        // Numeric order: as text, "12" would come before "7".
        EXPECT_EQ(test::shownColumn(w, 3), (Names{"7", "12", "12", "40"}));
      })
      .type("Locator", "12")
      .check([](Window& w) {
        // The search now applies to the grid, the sort column, and finds both rows with grid 12.
        EXPECT_EQ(test::shownColumn(w), (Names{"Carlton", "Richmond"}));
      })
      .type("Locator", "0")  // 0 is no condition
      .check([](Window& w) { EXPECT_EQ(test::shownColumn(w).size(), 4u); })
      .type("Locator", "40")
      .press("ClearLocator")
      .check([](Window& w) {
        // All four locations are back, and the cursor returns to the search box, ready for new
        // text.
        EXPECT_EQ(test::shownColumn(w).size(), 4u);
        EXPECT_EQ(w.focus, w["Locator"].id);
      })
      .type("Locator", "40")
      .choose("List", 0)
      .press("Select");
  // The last search for 40 leaves Carlingford alone, so row 0 is that row.
  EXPECT_EQ(test::selectWith([] { SELECTLOCFILE_SQL("*ALL"); }), response::Completed);
  EXPECT_EQ(LOCFILE.LOC.clip(), "Carlingford");
  EXPECT_EQ(LOCFILE.COUNTRY.clip(), "Carlingford land");
  expectCleanRun();
}

// Two windows are run one after the other from the same script; each part ends with Close, so the
// next steps wait for the next window.
TEST_F(SelectionLists, DriverDatesAndChannelsShowInTheirFormats) {
  test::exec("UPDATE drivfile SET CHANNEL_NO = 2 WHERE NAME = 'Al'");
  test::exec("INSERT INTO ratedates (RATE_DATE, NOTES) VALUES ('2023-12-13', 'December')");
  script.check([](Window& w) {
          // Al has channel 2; Bob has none and shows a blank cell, not a zero.
          EXPECT_EQ(test::shownColumn(w, 3), (std::vector<std::string>{"2", ""}));
        })
      .press("Close");
  test::selectWith([] { SELECTDRIVFILE(); });
  // The added date is the earliest and so comes first. Its day, 13, cannot be a month, which makes
  // the day-first format certain.
  script.check([](Window& w) { EXPECT_EQ(test::shownColumn(w)[0], "13/12/2023"); }).press("Close");
  test::selectWith([] { SELECTRATEDATES(); });
  expectCleanRun();
}
