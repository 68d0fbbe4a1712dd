// The ten selection windows driven headless: a typed prefix narrows the list, choosing
// a row leaves it whole in the caller's buffer (read again from the database) with the
// response completed; leaving answers cancelled; typed quotes and wildcards match
// literally; each window shows its own caption and buttons.
#include "services/windows/selection_windows.h"

#include <gtest/gtest.h>

#include "tests/service_windows/selection_fixture.h"

using namespace vok;
using namespace vok::ui;

// googletest owns the environment once it is added, so the pointer is kept without a matching
// delete.
static auto* const selectionWindowsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("sw_selection"));

namespace {

// One case per window, shared by several tests below. The name must equal the procedure name the
// window opens under, because it is compared with the recorded one.
struct Member {
  std::string name;
  std::function<void()> call;  // with the typed text of the case
  int column;                  // the list column the case looks at
  std::vector<std::string> listed;
  // Row to choose, counted from 0 in the listed order.
  int choose;
  // Called after the window has closed, so it sees what was left in the global buffer.
  std::function<std::string()> readBack;  // a field the list does not show, from the buffer
  std::string expected;
  std::string leave;  // the leave button
};

// The order of the entries matters: the captions test pairs them by index with its own table. Some
// arguments carry a rule of their own. The blanks after "Carl" do not stop it from matching, and
// "VAN" does not narrow SELECTTRUCKSIZE, which lists all sizes, while SELECTTRUCK_SIZE_SQL does
// filter by its text. For the pickup address the client code is read back too, since DOCK is
// stored for two clients.
std::vector<Member> members() {
  return {
      {"SelectCUSTFILE_SQL",
       [] { SELECTCUSTFILE_SQL("AC"); },
       0,
       {"ACMB", "ACME"},
       1,
       [] { return CUSTFILE.CHQ_NAME.clip(); },
       "Acme cheques",
       "Cancel"},
      {"SelectLOCFILE_SQL",
       [] { SELECTLOCFILE_SQL("Carl  "); },
       0,
       {"Carlingford", "Carlton"},
       1,
       [] { return LOCFILE.COUNTRY.clip(); },
       "Carlton land",
       "Close"},
      {"SelectPUDELADDR_SQL",
       [] { SELECTPUDELADDR_SQL("ACME", "D"); },
       1,
       {"DEPOT", "DOCK"},
       1,
       [] { return PUDELADDR.DET4.clip() + "/" + PUDELADDR.CLIENT_CODE.clip(); },
       "acme dock/ACME",
       "Close"},
      {"SelectDRIVFILE",
       [] { SELECTDRIVFILE(); },
       0,
       {"3", "7"},
       1,
       [] { return DRIVFILE.VEH_REG_NO.clip(); },
       "REG7",
       "Close"},
      {"SelectAGENT",
       [] { SELECTAGENT("AG"); },
       0,
       {"AG1", "AG2"},
       1,
       [] { return AGENT.PHONE.clip(); },
       "222",
       "Close"},
      {"SelectSERVICE_SQL",
       [] { SELECTSERVICE_SQL("EX"); },
       0,
       {"EXP", "EXT"},
       1,
       [] { return std::to_string(SERVICE.CUB_CONV); },
       "333",
       "Close"},
      {"SelectRATEDATES",
       [] { SELECTRATEDATES(); },
       0,
       {"01/07/2024", "01/07/2025"},
       0,
       [] { return std::string(RATEDATES.NOTES.view()); },
       "July rise",
       "Close"},
      {"SelectBRANCH",
       [] { SELECTBRANCH("H"); },
       0,
       {"HB", "HO"},
       1,
       [] { return BRANCHES.PO_ADDR1.clip(); },
       "PO Box 1",
       "Close"},
      {"SelectTRUCKSIZE",
       [] { SELECTTRUCKSIZE("VAN"); },
       0,
       {"1T", "UTE", "VAN"},
       1,
       [] { return TRUCKSIZE.TRUCK_SIZE.clip(); },
       "UTE",
       "Cancel"},
      {"SelectTRUCK_SIZE_SQL",
       [] { SELECTTRUCK_SIZE_SQL("U"); },
       0,
       {"UTE"},
       0,
       [] { return TRUCKSIZE.TRUCK_SIZE.clip(); },
       "UTE",
       "Cancel"},
  };
}

class SelectionWindows : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    // Blank buffers and known rows before each test; the rows inserted by the wildcard test are
    // cleared again here.
    test::seedLookupTables();
  }
};

}  // namespace

// The field read back is mostly one that the list does not show, so finding it in the buffer means
// that the whole row was fetched. For drivers, row 1 is number 7, and REG7 rather than OLD7 shows
// that the current row was taken.
TEST_F(SelectionWindows, ChoosingLeavesTheRowReadAgainInTheCallersBuffer) {
  for (const Member& m : members()) {
    SCOPED_TRACE(m.name);
    ScriptedEventSource s;
    setEventSource(&s);
    s.check([&m](Window& w) {
       EXPECT_EQ(test::shownColumn(w, m.column), m.listed);
       // As the default button, Select is what Enter triggers.
       EXPECT_TRUE(w["Select"].isDefault);
     })
        .choose("List", m.choose)
        .press("Select");
    EXPECT_EQ(test::selectWith(m.call), response::Completed);
    // The request is used up, so a window opened next does not inherit it.
    EXPECT_EQ(GLOBALREQUEST, 0);
    EXPECT_EQ(m.readBack(), m.expected);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    // Guards the index below and shows that no second window was opened on the way.
    ASSERT_EQ(s.opened().size(), 1u);
    EXPECT_EQ(s.opened()[0].procedure, m.name);
  }
  setEventSource(&script);
}

TEST_F(SelectionWindows, DoubleClickAndEnterChooseToo) {
  for (bool doubleClick : {true, false}) {
    SCOPED_TRACE(doubleClick);
    ScriptedEventSource s;
    setEventSource(&s);
    // A double click picks the row and confirms it in one step; with the keyboard the row is
    // picked first and Enter confirms it.
    if (doubleClick)
      s.doubleClick("List", 1);
    else
      s.choose("List", 1).key(Key::Enter, "List");
    // Emptied in each round, so the second cannot pass on the record that the first one left.
    SERVICE = dict::SERVICE_Record{};
    EXPECT_EQ(test::selectWith([] { SELECTSERVICE_SQL("*ALL"); }), response::Completed);
    // Row 1 of EXP, EXT, LOC, with its conversion factor of 333.
    EXPECT_EQ(SERVICE.SERVICE.clip(), "EXT");
    EXPECT_EQ(SERVICE.CUB_CONV, 333);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  }
  setEventSource(&script);
}

// Each window is left both by its own button and by Esc. A row is highlighted first, so the test
// also shows that highlighting alone is not a choice.
TEST_F(SelectionWindows, LeavingAnswersCancelled) {
  for (const Member& m : members()) {
    for (bool esc : {false, true}) {
      SCOPED_TRACE(m.name + (esc ? " Esc" : " " + m.leave));
      ScriptedEventSource s;
      setEventSource(&s);
      s.choose("List", 0);
      if (esc)
        s.key(Key::Esc, "List");
      else
        s.press(m.leave);
      EXPECT_EQ(test::selectWith(m.call), response::Cancelled);
      EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    }
  }
  setEventSource(&script);
}

TEST_F(SelectionWindows, EmptyListAndNoRequestGiveNoChoice) {
  // Choosing on an empty list closes the window as cancelled.
  script.check([](Window& w) { EXPECT_TRUE(test::shownColumn(w).empty()); }).press("Select");
  // No agent code begins with "ZZ", so there is no row for Select to return.
  EXPECT_EQ(test::selectWith([] { SELECTAGENT("ZZ"); }), response::Cancelled);
  // Opened without a request there is no Select button, and Enter chooses nothing.
  script.check([](Window& w) { EXPECT_TRUE(w["Select"].hidden); }).key(Key::Enter, "List").press("Close");
  // Called directly, because selectWith would set the select request that this part has to do
  // without.
  GLOBALREQUEST = 0;
  SELECTRATEDATES();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  expectCleanRun();
}

// In a LIKE pattern % stands for any text and _ for any one character. Taken that way, "O'B%"
// would also list O'BX1, "O_" would list the codes beginning with O', and "50%" would list 500.
// The near matches are stored so that such a slip shows up as an extra row.
TEST_F(SelectionWindows, TypedQuotesAndWildcardsMatchLiterally) {
  // Inside an SQL literal a doubled quote stands for one, so the first code stored is O'B%1.
  test::exec("INSERT INTO service (SERVICE, DESCR) VALUES ('O''B%1', 'a'), ('O''BX1', 'b'), ('O_B', 'c')");
  test::exec(
      "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME) VALUES ('50%OFF', 'A', 'x'), ('500', 'A', 'y')");
  // Bound as parameters, so the backslash needs escaping for C++ alone and not for an SQL literal
  // as well.
  test::exec("INSERT INTO trucksize (TRUCK_SIZE) VALUES (?), (?)", {"2\\T", "2XT"});
  struct Case {
    std::function<void()> call;
    std::vector<std::string> listed;
  };
  // The last case types a lone quote: no branch begins with one, so the list is empty, and the
  // quote must not break the statement either.
  for (const Case& c :
       {Case{[] { SELECTSERVICE_SQL("O'B%"); }, {"O'B%1"}}, Case{[] { SELECTSERVICE_SQL("O_"); }, {"O_B"}},
        Case{[] { SELECTSERVICE_SQL("O'"); }, {"O'B%1", "O'BX1"}},
        Case{[] { SELECTCUSTFILE_SQL("50%"); }, {"50%OFF"}},
        Case{[] { SELECTTRUCK_SIZE_SQL("2\\"); }, {"2\\T"}}, Case{[] { SELECTBRANCH("'"); }, {}}}) {
    ScriptedEventSource s;
    setEventSource(&s);
    s.check([&c](Window& w) { EXPECT_EQ(test::shownColumn(w), c.listed); }).key(Key::Esc, "List");
    EXPECT_EQ(test::selectWith(c.call), response::Cancelled);
    EXPECT_TRUE(s.messages().empty());  // no "SQL Error..."
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  }
  setEventSource(&script);
}

TEST_F(SelectionWindows, EachWindowHasItsCaptionButtonsAndSearchBox) {
  struct Look {
    std::string title;
    std::vector<std::string> buttons;  // in order, the search box's clear button left out
    bool search;
  };
  // Same order as members(), one entry for each; a window added there needs its entry here at the
  // same place. The branch window is the one with Close before Select.
  std::vector<Look> looks = {
      {"Select Client", {"&Select", "Cancel"}, true},
      {"City/Town/Suburb File", {"&Select", "Close"}, true},
      {"Select Pickup/Delivery details", {"&Select", "Close"}, true},
      {"Select Driver", {"&Select", "Close"}, true},
      {"Select Agent", {"&Select", "Close"}, true},
      {"Select Service Code", {"&Select", "Close"}, false},
      {"Select Rate Increase Date", {"&Select", "Close"}, false},
      {"Select Branch", {"Close", "&Select"}, false},
      {"Select Truck Size", {"&Select", "Cancel"}, false},
      {"Select Truck Size", {"&Select", "Cancel"}, false},
  };
  auto all = members();
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].name);
    ScriptedEventSource s;
    setEventSource(&s);
    // The window is left at once. Its looks are read afterwards from the snapshot the source took
    // when it opened.
    s.press(all[i].leave);
    test::selectWith(all[i].call);
    auto opened = s.opened();
    ASSERT_EQ(opened.size(), 1u);
    const WindowSnapshot& w = opened[0];
    EXPECT_EQ(w.title, looks[i].title);
    std::vector<std::string> buttons;
    // Controls are visited in the order of the snapshot, so the comparison covers the order of the
    // buttons as well as their texts.
    for (const auto& c : w.controls)
      if (c.kind == ControlKind::Button && c.name != "ClearLocator") buttons.push_back(c.text);
    EXPECT_EQ(buttons, looks[i].buttons);
    const ControlSnapshot* locator = w.control("Locator");
    // The search box must be present exactly where the table says so; the checks below apply to
    // those windows alone.
    EXPECT_EQ(locator != nullptr, looks[i].search);
    if (locator) {
      EXPECT_EQ(w.control("LocatorPrompt")->text, "&Search:");
      EXPECT_EQ(locator->tip, "Enter search data and press tab...");
      EXPECT_EQ(w.control("ClearLocator")->tip, "Clear Locator");
    }
  }
  setEventSource(&script);
}
