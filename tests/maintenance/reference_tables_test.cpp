// The reference tables' lists and forms on the real server: adding through each list
// (capitals where the entry makes them, the refresh list each form sends), changing in
// place, the key refusing a duplicate, deleting with only "Confirm Delete", the search
// box of the agents, cancelling with changes, and where truck sizes and reason codes
// leave the common shape.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dictionary/tables/agent.h"
#include "dictionary/tables/container_type.h"
#include "dictionary/tables/countries.h"
#include "dictionary/tables/customsf.h"
#include "dictionary/tables/reason_codes.h"
#include "dictionary/tables/servtype.h"
#include "dictionary/tables/states.h"
#include "dictionary/tables/trucksize.h"
#include "maintenance/reference/reference_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

static auto* const referenceTablesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_reference"));

namespace {

// The values of one column of a table, in order.
V stored(const std::string& sql) {
  V out;
  db::Statement st;
  EXPECT_TRUE(st.run(sql));
  while (st.fetch()) out.push_back(st.text(1).value_or("<null>"));
  return out;
}

// Lists one column of the rows the window holds at that moment, so it has to be called inside a
// check step while the window is open. Trailing blanks are clipped before comparing.
V shown(Window& w, int column = 0) {
  V out;
  for (const auto& r : w.listOf(w["List"]).rows)
    out.push_back(clip(r.cells[static_cast<std::size_t>(column)].text));
  return out;
}

// A column without a heading gives an empty text here, which is why the one-column lists below
// expect a single empty string and not an empty vector.
V headers(Window& w) {
  V out;
  for (const auto& c : w.listOf(w["List"]).columns) out.push_back(c.header);
  return out;
}

// Writes past the forms, so nothing is capitalised and the text must be given as it should be
// stored. A failure is reported with the server's error but does not stop the test.
void insert(const char* sql, std::vector<db::Param> values) {
  auto& c = db::Connection::forThread();
  EXPECT_TRUE(c.execute(sql, values)) << c.lastError().describe();
}

void addServType(const char* description) {
  insert("INSERT INTO servtype (DESCRIPTION) VALUES (?)", {description});
}

void addAgent(const char* code, const char* name) {
  insert("INSERT INTO agent (AGENT_CODE, NAME) VALUES (?, ?)", {code, name});
}

// Starts each test with all eight tables empty. The refresh lists are collected from the start of
// a test to its end, so a test that runs several windows notes the count before each and looks at
// what came after.
class ReferenceTables : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"SERVTYPE", "CUSTOMSF", "AGENT", "CONTAINER_TYPE", "REASON_CODES", "COUNTRIES",
                       "STATES", "TRUCKSIZE"});
  }
  test::SentRefreshLists sent;
};

}  // namespace

TEST_F(ReferenceTables, EachListAddsThroughItsFormAndTheFormSendsItsRefreshList) {
  struct Case {
    // The browse procedures take no arguments and return nothing, so one loop can drive all eight
    // through a plain function pointer.
    void (*browse)();
    const char* title;
    V headers;
    // Typed in this order, the order in which the steps reach the form.
    std::vector<std::pair<const char*, const char*>> typed;  // entry, text
    const char* query;                                       // what was stored
    V stored;
    const char* refresh;
  };
  // The typed texts are in lower or mixed case on purpose, to show which entries make capitals.
  // For an agent, Mere becomes MERE and nz becomes NZ, while phone, fax, email and notes stay as
  // typed. Service types, customs formalities and container types keep their case too. Truck sizes
  // send their table name once, the others twice.
  const std::vector<Case> cases = {
      {BROWSESERVTYPE,
       "Service Types",
       {""},
       {{"SRVT:DESCRIPTION", "Same day"}},
       "SELECT DESCRIPTION FROM servtype",
       {"Same day"},
       "|SERVTYPE|SERVTYPE|"},
      {BROWSECUSTOMSF,
       "Customs Formalities",
       {""},
       {{"CSTMF:DESCRIPTION", "Quarantine"}},
       "SELECT DESCRIPTION FROM customsf",
       {"Quarantine"},
       "|CUSTOMSF|CUSTOMSF|"},
      {BROWSEAGENT,
       "Agent File",
       {"Code", "Name", "Country", "Phone", "Fax", "Contact", "email"},
       {{"AGE:AGENT_CODE", "ak1"},
        {"AGE:NAME", "Air kiwi"},
        {"AGE:ADDR1", "1 Quay st"},
        {"AGE:ADDR2", "level 2"},
        {"AGE:ADDR3", "auckland"},
        {"AGE:COUNTRY", "nz"},
        {"AGE:PHONE", "09 555x"},
        {"AGE:FAX", "09 556x"},
        {"AGE:CONTACT", "Mere"},
        {"AGE:EMAIL", "Ops@AirKiwi.example"},
        {"AGE:NOTES", "Calls after 5pm"}},
       "SELECT CONCAT_WS('/', AGENT_CODE, NAME, ADDR1, ADDR2, ADDR3, COUNTRY, PHONE, FAX, CONTACT, EMAIL, "
       "NOTES) "
       "FROM agent",
       {"AK1/AIR KIWI/1 QUAY ST/LEVEL 2/AUCKLAND/NZ/09 555x/09 556x/MERE/Ops@AirKiwi.example/Calls after "
        "5pm"},
       "|AGENT|AGENT|"},
      {BROWSECONTAINER_TYPE,
       "Equipment/Container Type",
       {""},
       {{"CT:TYPE", "Flat rack"}},
       "SELECT TYPE FROM container_type",
       {"Flat rack"},
       "|CONTAINER_TYPE|CONTAINER_TYPE|"},
      {BROWSEREASON_CODES,
       "Reason Codes",
       {"Code", "Description"},
       {{"RC:REASON_CODE", "late"}, {"RC:DESCRIPTION", "Late delivery"}},
       "SELECT CONCAT(REASON_CODE, '/', DESCRIPTION) FROM reason_codes",
       {"LATE/LATE DELIVERY"},
       "|REASON_CODES|REASON_CODES|"},
      {BROWSECOUNTRIES,
       "Countries",
       {"Name", "Code"},
       {{"COU:COUNTRY", "New Zealand"}, {"COU:COUNTRY_CODE", "nz"}},
       "SELECT CONCAT(COUNTRY, '/', COUNTRY_CODE) FROM countries",
       {"NEW ZEALAND/NZ"},
       "|COUNTRIES|COUNTRIES|"},
      {BROWSESTATES,
       "States",
       {""},
       {{"ST:STATE", "vic"}},
       "SELECT STATE FROM states",
       {"VIC"},
       "|STATES|STATES|"},
      {BROWSETRUCKSIZE,
       "Update Truck Sizes",
       {"Truck Size"},
       {{"TKS:TRUCK_SIZE", "8t"}},
       "SELECT TRUCK_SIZE FROM trucksize",
       {"8T"},
       "|TRUCKSIZE|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The collector still holds the lists of the earlier cases, so this count marks where the
    // present case begins.
    const auto before = sent.lists().size();
    // Each case has a script of its own, living for one turn of the loop. It must be installed
    // before the window opens and replaced before anything asks for events after it is gone.
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow(c.title)
        .check([&c](Window& w) {
          EXPECT_EQ(headers(w), c.headers);
          EXPECT_TRUE(shown(w).empty());
        })
        .press("Insert")
        .expectWindow("Record Will Be Added");
    for (const auto& [entry, text] : c.typed) s.type(entry, text);
    s.press("OK")
        .expectWindow(c.title)
        .check([](Window& w) { EXPECT_EQ(shown(w).size(), 1u); })
        .press("Close");
    // The request is a global, so it is cleared to keep a value left by an earlier window from
    // reaching this one.
    GLOBALREQUEST = 0;
    c.browse();
    // These steps belong to the local script and not to the fixture's, so its problems and its end
    // are checked here. An unfinished script means that the window closed before all steps were
    // used.
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(GLOBALRESPONSE, response::Completed);
    EXPECT_EQ(stored(c.query), c.stored);
    // Taken once into a local, so that both iterators below come from the same vector.
    const V lists = sent.lists();
    EXPECT_EQ(V(lists.begin() + static_cast<std::ptrdiff_t>(before), lists.end()), V{c.refresh});
  }
  // The last local script no longer exists, so the fixture's own is put back before the test ends.
  setEventSource(&script);
}

TEST_F(ReferenceTables, ChangeShowsInPlaceAndDeleteAsksOnlyConfirmDelete) {
  // Entered out of order, so the sorted list below cannot be mere insertion order.
  for (const char* d : {"Overnight", "Express", "Same day"}) addServType(d);
  script.expectWindow("Service Types")
      .check([](Window& w) {
        EXPECT_EQ(shown(w), (V{"Express", "Overnight", "Same day"}));
      })
      .chooseText("List", "Overnight")
      .press("&Edit")
      .expectWindow("Record Will Be Changed")
      .type("SRVT:DESCRIPTION", "Overnight road")
      .press("OK")
      .check([](Window& w) {
        EXPECT_EQ(shown(w), (V{"Express", "Overnight road", "Same day"}));
        // Rows count from 0, so the changed row is still the selected one, in second place.
        EXPECT_EQ(w.listOf(w["List"]).selected, 1);
      })
      .chooseText("List", "Express")
      .key(Key::Delete, "List")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) {
        // The answer Yes removed Express. Same day is then tried with the Delete button and
        // answered No, and the final query shows it still there.
        EXPECT_EQ(shown(w), (V{"Overnight road", "Same day"}));
      })
      .chooseText("List", "Same day")
      .press("Delete")
      .answer("Confirm Delete", Button::No)
      .press("&Close");
  BrowseSERVTYPE();
  expectCleanRun();
  EXPECT_EQ(stored("SELECT DESCRIPTION FROM servtype ORDER BY DESCRIPTION"),
            (V{"Overnight road", "Same day"}));
  // The change, the delete and the declined delete each sent the list.
  EXPECT_EQ(sent.lists(), (V{"|SERVTYPE|SERVTYPE|", "|SERVTYPE|SERVTYPE|", "|SERVTYPE|SERVTYPE|"}));
  EXPECT_EQ(script.messages().size(), 2u);  // the two questions, nothing else
}

TEST_F(ReferenceTables, TheKeyRefusesADuplicateAndTheFormStaysOpen) {
  addServType("Express");
  addAgent("AK1", "AIR KIWI");
  struct Case {
    void (*browse)();
    const char* list;
    const char* entry;
    const char* duplicate;
    const char* other;
    const char* query;
    V stored;
  };
  // The two duplicates collide in different ways. The description express is not capitalised by
  // its entry, yet the key treats it as equal to Express; the code ak1 is turned into AK1, which
  // exists. After the refusal the same form takes another value and saves it, so no second Add is
  // needed.
  for (const Case& c : {Case{BROWSESERVTYPE, "Service Types", "SRVT:DESCRIPTION", "express", "Express 2",
                             "SELECT DESCRIPTION FROM servtype ORDER BY 1", V{"Express", "Express 2"}},
                        Case{BROWSEAGENT, "Agent File", "AGE:AGENT_CODE", "ak1", "ak2",
                             "SELECT AGENT_CODE FROM agent ORDER BY 1", V{"AK1", "AK2"}}}) {
    SCOPED_TRACE(c.list);
    const auto before = sent.lists().size();
    ScriptedEventSource s;
    setEventSource(&s);
    s.press("&Add")
        .type(c.entry, c.duplicate)
        .press("OK")
        .answer("Duplicate Key Error", Button::Ok)
        .expectWindow("Record Will Be Added")
        .check([&c](Window& w) { EXPECT_EQ(w.focus, w[c.entry].id); })
        .type(c.entry, c.other)
        .press("OK")
        .expectWindow(c.list)
        .press("&Close");
    c.browse();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(stored(c.query), c.stored);
    EXPECT_EQ(sent.lists().size(), before + 2);  // the refused save and the good one
  }
  setEventSource(&script);
}

TEST_F(ReferenceTables, AgentSearchBoxFiltersOnTheCodeAndClearShowsAll) {
  // The code A% contains a wildcard character and sorts before AK1.
  for (auto [code, name] :
       {std::pair{"AK1", "AIR KIWI"}, {"AK2", "AKL FREIGHT"}, {"BX", "BOX LINE"}, {"A%", "ODD"}})
    addAgent(code, name);
  script.expectWindow("Agent File")
      .check([](Window& w) {
        EXPECT_EQ(shown(w), (V{"A%", "AK1", "AK2", "BX"}));
      })
      .type("Locator", "AK")
      .check([](Window& w) {
        // The box matches from the start of the code, so AK leaves out both A% and BX. If the
        // percent sign acted as a wildcard, the next search, for A%, would find AK1 and AK2 as
        // well.
        EXPECT_EQ(shown(w), (V{"AK1", "AK2"}));
      })
      .type("Locator", "A%")
      .check([](Window& w) { EXPECT_EQ(shown(w), (V{"A%"})); })  // the typed text is literal
      .press("Clear Locator")
      .check([](Window& w) {
        EXPECT_EQ(shown(w), (V{"A%", "AK1", "AK2", "BX"}));
        // The names follow their codes: the order is still that of the code column, in which ODD
        // belongs to A%.
        EXPECT_EQ(shown(w, 1), (V{"ODD", "AIR KIWI", "AKL FREIGHT", "BOX LINE"}));
      })
      .press("&Close");
  BrowseAGENT();
  expectCleanRun();
}

// Both answers must leave the stored text alone; what differs is the way out. Yes drops the change
// and returns to the list. No keeps the form open, and a second Cancel then asks another question.
TEST_F(ReferenceTables, CancelWithChangesAsksStyleAQuestion) {
  addServType("Express");
  struct Case {
    unsigned answer;
    const char* stored;
  };
  for (Case c : {Case{Button::No, "Express"}, Case{Button::Yes, "Express"}}) {
    ScriptedEventSource s;
    setEventSource(&s);
    s.chooseText("List", "Express")
        .press("&Edit")
        .type("SRVT:DESCRIPTION", "Changed")
        .press("Cancel")
        .answer("Changes will be lost!", c.answer);
    // These steps are queued only for No, because after Yes the form is closed and they would find
    // no window to act on.
    if (c.answer == Button::No)  // stays open at its first field
      s.expectWindow("Record Will Be Changed")
          .check([](Window& w) { EXPECT_EQ(w.focus, w["SRVT:DESCRIPTION"].id); })
          .press("Cancel")
          .answer("Are you sure you want to cancel?", Button::Yes);
    s.expectWindow("Service Types").press("&Close");
    BrowseSERVTYPE();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    // The typed text Changed must not appear after either answer, so the second case also starts
    // from Express without adding it again.
    EXPECT_EQ(stored("SELECT DESCRIPTION FROM servtype"), V{c.stored});
  }
  setEventSource(&script);
}

TEST_F(ReferenceTables, TruckSizesAndReasonCodesLeaveTheCommonShape) {
  insert("INSERT INTO trucksize (TRUCK_SIZE) VALUES (?)", {"8T"});
  insert("INSERT INTO states (STATE) VALUES (?)", {"VIC"});
  // Counts the toolbar controls that are visible. Hidden ones are skipped, so a form that has such
  // buttons but hides them gives 0 as well.
  auto recordButtons = [](Window& w) {
    int shownButtons = 0;
    for (const auto& c : w.controls())
      if (c.toolbar && !c.hidden) ++shownButtons;
    return shownButtons;
  };
  // Truck sizes: buttons without accelerators; the form has no record buttons.
  script.expectWindow("Update Truck Sizes")
      .check([](Window& w) {
        // The captions are compared whole: an accelerator would show up as an ampersand in the
        // text, as in the &Edit button of the other lists.
        EXPECT_EQ(w["Insert"].text, "Add");
        EXPECT_EQ(w["Change"].text, "Edit");
        EXPECT_EQ(w["Close"].text, "Close");
      })
      .chooseText("List", "8T")
      .press("Edit")
      .expectWindow("Record Will Be Changed")
      .check([&](Window& w) { EXPECT_EQ(recordButtons(w), 0); })
      .press("Cancel")
      .press("Close");
  BrowseTRUCKSIZE();
  expectCleanRun();

  // States, as the other tables: the form's record buttons act on it.
  ScriptedEventSource s;
  // The first script has been used up by the truck size window, so each of the next two windows
  // gets a fresh one.
  setEventSource(&s);
  s.chooseText("List", "VIC")
      .press("&Edit")
      .check([&](Window& w) { EXPECT_EQ(recordButtons(w), 4); })
      .press("Cancel")
      .press("&Close");
  BrowseSTATES();
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());

  // Reason codes: the form's tab order starts with OK and Cancel; the focus starts on
  // the code.
  ScriptedEventSource r;
  setEventSource(&r);
  r.press("&Add")
      .check([](Window& w) {
        // Controls are numbered from 1 in tab order. OK and Cancel come first, so a form that
        // simply focused its first control would start on OK; the check on the focus shows that it
        // starts on the code instead.
        EXPECT_EQ(w.control(1).name, "OK");
        EXPECT_EQ(w.control(2).name, "Cancel");
        EXPECT_EQ(w.focus, w["RC:REASON_CODE"].id);
      })
      .press("Cancel")
      .press("&Close");
  BrowseREASON_CODES();
  EXPECT_TRUE(r.problems().empty()) << ::testing::PrintToString(r.problems());
  // Both local scripts end with this function, so the fixture's script is installed again before
  // they go.
  setEventSource(&script);
}
