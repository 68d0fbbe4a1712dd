// The list and record form patterns on the real SERVICE table: insert, change, view and
// delete from the list; a duplicate key; both cancel styles; the history key; rights;
// the locator; the refresh list the form sends.
#include <gtest/gtest.h>

#include "dictionary/tables/service.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/service_rows.h"
#include "tests/ui/service_windows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

// The pointer is never read; it is there so that its initialiser runs before main() and the
// database environment is registered before the tests start. googletest owns the environment and
// deletes it.
static auto* const listFormTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_list_form"));

namespace {

// Counts in the table itself, apart from what a list shows. A missing value gives -1, which no
// real count can equal.
long long services() {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT COUNT(*) FROM service"));
  EXPECT_TRUE(st.fetch());
  return st.integer(1).value_or(-1);
}

// Reads the rows the list control holds at that moment, in their order, so comparing the result
// checks the sort order as well as the codes. It must be called from a check, while the window is
// open.
std::vector<std::string> codesShown(Window& w) {
  std::vector<std::string> out;
  for (const auto& r : w.listOf(w["List"]).rows) out.push_back(clip(r.cells[0].text));
  return out;
}

// Each test starts from exactly LOC and OVN. Tests that loop over cases or need other rows build
// on this or empty the table again themselves.
class ListAndForm : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"SERVICE"});
    test::addService("LOC", "Local");
    test::addService("OVN", "Overnight");
  }
};

}  // namespace

// The whole script is queued before BrowseSERVICE() runs; the lambdas run later, as the windows
// reach them, and the lines after the call see only what was stored.
TEST_F(ListAndForm, InsertChangeViewAndDeleteFromTheList) {
  script.expectWindow("Service Codes")
      .check([](Window& w) {
        EXPECT_EQ(codesShown(w), (std::vector<std::string>{"LOC", "OVN"}));
      })
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .type("SER:SERVICE", "EXP")
      .type("SER:DESCR", "Express")
      .press("OK")
      .check([](Window& w) {
        // Rows come in code order, so EXP goes in front of LOC and not at the end.
        EXPECT_EQ(codesShown(w), (std::vector<std::string>{"EXP", "LOC", "OVN"}));
        EXPECT_EQ(w.listOf(w["List"]).selected, 0);  // the new row is selected
      })
      .chooseText("List", "LOC")
      .press("&Edit")
      .expectWindow("Record Will Be Changed")
      .check([](Window& w) { EXPECT_EQ(clip(w["SER:DESCR"].value), "Local"); })
      .type("SER:DESCR", "Local courier")
      .press("OK")
      .check([](Window& w) {
        auto& m = w.listOf(w["List"]);
        // EXP holds index 0 by now, which puts LOC at 1; cell 1 is the description.
        EXPECT_EQ(clip(m.rows[1].cells[1].text), "Local courier");  // in place
        EXPECT_EQ(m.selected, 1);
      })
      .key(Key::Delete, "List")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) {
        EXPECT_EQ(codesShown(w), (std::vector<std::string>{"EXP", "OVN"}));
      })
      .press("Close");
  test::BrowseSERVICE();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(test::storedServiceDescr("EXP"), "Express");
  EXPECT_EQ(test::storedServiceDescr("LOC"), "<none>");
  // Two rows at the start, EXP added, LOC deleted: two again.
  EXPECT_EQ(services(), 2);
  // The list appears once, since coming back to it from a form opens no new window, and the delete
  // confirmation is a message, not a window.
  EXPECT_EQ(script.titles(),
            (std::vector<std::string>{"Service Codes", "Record Will Be Added", "Record Will Be Changed"}));
}

TEST_F(ListAndForm, RequestsAnswerAsTheFormEnds) {
  // Called directly, the way a list calls it: the buffer holds the row.
  struct Case {
    int request;
    const char* title;
    bool edit;  // change the description before OK
    int response;
    const char* stored;
  };
  // Pressing OK is not enough for Completed. A view ends Cancelled even after typing, which must
  // not reach its read-only field, and a change with nothing edited ends Cancelled too; only the
  // edited change is stored.
  for (Case c : {Case{request::View, "View Record", true, response::Cancelled, "Local"},
                 Case{request::Change, "Record Will Be Changed", false, response::Cancelled, "Local"},
                 Case{request::Change, "Record Will Be Changed", true, response::Completed, "Typed"}}) {
    SCOPED_TRACE(c.title);
    test::emptyTables({"SERVICE"});
    test::addService("LOC", "Local");
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow(c.title);
    if (c.edit) s.type("SER:DESCR", "Typed");
    s.press("OK");
    // The key goes into the record buffer first, because the fetch looks the row up by it and
    // fills the rest. The form then works on that buffer, and the request has to be set before the
    // call.
    SERVICE.SERVICE = "LOC";
    ASSERT_EQ(ACCESS_SERVICE.open(), 0);
    ASSERT_EQ(ACCESS_SERVICE.fetch(SERVICE.BY_SERVICE), 0);
    GLOBALREQUEST = static_cast<std::uint8_t>(c.request);
    test::UpdateSERVICE();
    ACCESS_SERVICE.close();
    EXPECT_EQ(GLOBALRESPONSE, c.response);
    EXPECT_EQ(test::storedServiceDescr("LOC"), c.stored);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    if (c.request == request::View) {
      auto shown = s.opened().front();
      EXPECT_TRUE(shown.control("SER:DESCR")->readOnly);
      EXPECT_EQ(shown.title, "View Record");
    }
  }
  // The source was set by address and each case's `s` ends with its loop pass, so the fixture's
  // script is put back before anything else asks for events.
  setEventSource(&script);
}

// After the refusal only the code is typed again; LOC2 being stored with "Second local" shows that
// the form kept the description.
TEST_F(ListAndForm, DuplicateKeyKeepsTheFormOpenAndStillSendsTheRefreshList) {
  auto before = ThisNetRefresh.received();
  script.press("&Add")
      .type("SER:SERVICE", "LOC")
      .type("SER:DESCR", "Second local")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .expectWindow("Record Will Be Added")
      .check([](Window& w) { EXPECT_EQ(w.focus, w["SER:SERVICE"].id); })  // at the first field
      .type("SER:SERVICE", "LOC2")
      .press("OK")
      .press("Close");
  test::BrowseSERVICE();
  expectCleanRun();
  auto shown = script.messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("duplicate"), std::string::npos) << shown[0].text;
  EXPECT_EQ(test::storedServiceDescr("LOC"), "Local");
  EXPECT_EQ(test::storedServiceDescr("LOC2"), "Second local");
  EXPECT_EQ(ThisNetRefresh.received(), before + 2);  // the refused save and the good one
}

TEST_F(ListAndForm, DeleteDeclinedLeavesTheRowAndStillSendsTheRefreshList) {
  // The counter runs on from earlier work, so only the difference is compared.
  auto before = ThisNetRefresh.received();
  script.chooseText("List", "OVN").press("Delete").answer("Confirm Delete", Button::No).press("Close");
  test::BrowseSERVICE();
  expectCleanRun();
  EXPECT_EQ(test::storedServiceDescr("OVN"), "Overnight");
  EXPECT_EQ(ThisNetRefresh.received(), before + 1);
}

TEST_F(ListAndForm, CancelAsksByFormStyle) {
  struct Case {
    FormStyle style;
    const char* question;  // the caption of the question
    unsigned answer;
    bool staysOpen;  // then closed with a second answer that discards
    const char* stored;
  };
  // The same button means opposite things in the two styles. A asks whether to discard, so No
  // keeps the form open; B asks whether to save, so No discards and closes, Yes stores "Edited",
  // and Cancel goes back to the form.
  for (Case c : {Case{FormStyle::A, "Changes will be lost!", Button::Yes, false, "Local"},
                 Case{FormStyle::A, "Changes will be lost!", Button::No, true, "Local"},
                 Case{FormStyle::B, "Save Record", Button::No, false, "Local"},
                 Case{FormStyle::B, "Save Record", Button::Cancel, true, "Local"},
                 Case{FormStyle::B, "Save Record", Button::Yes, false, "Edited"}}) {
    SCOPED_TRACE(std::string(c.question) + " " + std::to_string(c.answer));
    test::emptyTables({"SERVICE"});
    test::addService("LOC", "Local");
    ScriptedEventSource s;
    setEventSource(&s);
    s.chooseText("List", "LOC")
        .press("&Edit")
        .type("SER:DESCR", "Edited")
        .press("Cancel")
        .answer(c.question, c.answer);
    if (c.staysOpen)
      s.expectWindow("Record Will Be Changed")
          .press("Cancel")
          .answer(c.question, c.style == FormStyle::A ? Button::Yes : Button::No);
    // Reaching the list again proves that the form has closed, whichever way the case took.
    s.expectWindow("Service Codes").press("Close");
    test::BrowseSERVICE(c.style);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(test::storedServiceDescr("LOC"), c.stored);
  }
  setEventSource(&script);
}

TEST_F(ListAndForm, HistoryKeyPutsBackTheLastStoredValue) {
  for (FormStyle style : {FormStyle::A, FormStyle::B}) {
    // With the table emptied for each style, H1 has to be added in this pass, and its save
    // supplies the value that the second form recalls.
    test::emptyTables({"SERVICE"});
    ScriptedEventSource s;
    setEventSource(&s);
    Key history = style == FormStyle::A ? Key::CtrlH : Key::CtrlApostrophe;
    s.press("&Add").type("SER:SERVICE", "H1").type("SER:DESCR", "Remembered").press("OK");
    // No description is typed for H2, so "Remembered" can only come from the history key, pressed
    // while on that field.
    s.press("&Add").type("SER:SERVICE", "H2").key(history, "SER:DESCR");
    s.check([](Window& w) { EXPECT_EQ(clip(w["SER:DESCR"].value), "Remembered"); })
        .press("OK")
        .press("Close");
    test::BrowseSERVICE(style);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(test::storedServiceDescr("H2"), "Remembered");
  }
  setEventSource(&script);
}

// Rights are bit masks, lowest bit first in the order of the names: for the list Access, Add,
// Change, Delete. So 0b0101 grants Access and Change, and 0 not even Access.
TEST_F(ListAndForm, RightsOpenHideDisableAndEdit) {
  test::TestRights rights;
  // Without "Access" the list does not open.
  rights.set("BrowseSERVICE", 0);
  script.answer("AccessRestricted", Button::Ok);
  test::BrowseSERVICE();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  // The refusal is a message, so no window is recorded as opened.
  EXPECT_TRUE(script.opened().empty());
  // Access and Change only: Add disabled, Delete hidden; Ctrl+F8 opens the editor;
  // rights given meanwhile apply when the window gains the focus again.
  rights.set("BrowseSERVICE", 0b0101);
  script
      .check([](Window& w) {
        EXPECT_TRUE(w["&Add"].disabled);
        // The disabled button names the right its operator lacks.
        EXPECT_EQ(w["&Add"].disabledWhy, "Your login does not have the right \"Add\".");
        EXPECT_FALSE(w["&Edit"].disabled);
        EXPECT_TRUE(w["Delete"].hidden);
      })
      .press("&Add")  // dropped: disabled
      .key(Key::CtrlF8)
      .check([&rights](Window&) { rights.set("UpdateSERVICE", 0b01); })  // the form may not save
      .chooseText("List", "LOC")
      .press("&Edit")
      .check([](Window& w) {
        EXPECT_TRUE(w["OK"].disabled);
        EXPECT_EQ(w["OK"].disabledWhy, "Your login does not have the right \"Update\".");
      })
      .press("Cancel")
      .press("Close");
  test::BrowseSERVICE();
  expectCleanRun();
  ASSERT_EQ(rights.edited.size(), 1u);
  EXPECT_EQ(rights.edited[0], "BrowseSERVICE Access|Add|Change|Delete||||||||||||||||||||||||||||");
  // No "Record Will Be Added" here: the press on the disabled button opened nothing.
  EXPECT_EQ(script.titles(), (std::vector<std::string>{"Service Codes", "Record Will Be Changed"}));
}

// Each typed text holds a character that SQL would treat specially. As LIKE wildcards, "50%" would
// also find 50X, and "5_" would find 5BA, 50X and 50%OFF; the quote in "O'B" would end a string
// literal. The plain "50" shows that matching by prefix still finds both rows.
TEST_F(ListAndForm, LocatorMatchesTypedTextLiterallyThroughBoundValues) {
  for (auto [code, descr] : {std::pair{"O'BR", "Quote"},
                             {"50%OFF", "Percent"},
                             {"50X", "Fifty"},
                             {"5_A", "Under"},
                             {"5BA", "Letter"}})
    test::addService(code, descr);
  struct Case {
    const char* typed;
    std::vector<std::string> shown;
  };
  // An empty locator shows all seven rows, the fixture's two and the five added here. 5BA before
  // 5_A relies on a collation that sorts the underscore after letters.
  for (const Case& c :
       {Case{"O'B", {"O'BR"}}, Case{"50%", {"50%OFF"}}, Case{"5_", {"5_A"}}, Case{"50", {"50%OFF", "50X"}},
        Case{"", {"50%OFF", "50X", "5BA", "5_A", "LOC", "O'BR", "OVN"}}}) {
    SCOPED_TRACE(c.typed);
    ScriptedEventSource s;
    setEventSource(&s);
    s.type("Locator", c.typed)
        .check([&c](Window& w) { EXPECT_EQ(codesShown(w), c.shown); })
        .press("Clear Locator");
    // Clearing the locator must bring back the full list, whatever was typed before.
    s.check([](Window& w) { EXPECT_EQ(codesShown(w).size(), 7u); }).press("Close");
    test::BrowseSERVICE();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  }
  setEventSource(&script);
}
