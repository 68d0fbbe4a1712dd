// The system parameter list and form on the real server: the search by any part of name
// or value (typed text taken literally), the focus moving to the value on a change, and
// a duplicate name.
#include <gtest/gtest.h>

#include "dictionary/tables/systable.h"
#include "maintenance/system/system_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Plays scripted operator input into the parameter list and its form and compares what the windows
// show with what SQL finds in systable. The steps are queued first and consumed while
// BrowseSYSTABLE runs, so each check sees the window as it is at that point in the script. The
// tests share six seeded rows, and the one on secrets adds three more. That test also searches the
// texts recorded from the opened and closed windows, so a secret leaking anywhere in them fails
// it, not just one in a checked control.
static auto* const systemParametersTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_parameters"));

namespace {

// Names in the order shown, so a comparison covers the sorting as well as the filter.
V names(Window& w) {
  V out;
  for (const auto& r : w.listOf(w["List"]).rows) out.push_back(clip(r.cells[0].text));
  return out;
}

// The value is returned untrimmed, and a missing row, a null and an empty value give three
// different answers. The tests rely on this when they expect "" for a value that was cleared.
std::string stored(const std::string& name) {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT VARIABLEVALUE FROM systable WHERE VARIABLENAME = ?", {name}));
  if (!st.fetch()) return "<none>";
  return st.text(1).value_or("<null>");
}

// Name and value are bound as parameters, so the quote in O'Brien needs no escaping here.
void put(const std::string& name, const std::string& value) {
  db::Statement st;
  ASSERT_TRUE(st.run("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES (?, ?)", {name, value}))
      << st.error().describe();
}

// The rows are picked for the search test: "Report Choice" has PDF only in its value, and the
// quote, percent sign and underscore each occur in a name or value where SQL could take them for
// syntax or a wildcard.
class Parameters : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"SYSTABLE"});
    put("PDF-Folder", "/srv/pdf");
    put("PDF-Folder-Invoices", "/srv/pdf/inv");
    put("Mail Server", "smtp.example.com");
    put("Report Choice", "Printed as PDF");
    put("O'Brien 50%", "odd_name");
    put("Zeta", "5_A");
  }
};

}  // namespace

// Each search text gets its own event source and a fresh run of the list, so a filter from one
// case can't carry over into the next.
TEST_F(Parameters, GetRecordsFindsTextInNameOrValueLiterally) {
  struct Case {
    const char* typed;
    V shown;
  };
  // Sorted by name, which differs from the order in which SetUp inserts the rows.
  const V all{"Mail Server", "O'Brien 50%", "PDF-Folder", "PDF-Folder-Invoices", "Report Choice", "Zeta"};
  // As LIKE wildcards, "_" and "%" would both match all six rows. Taken literally, "_" finds only
  // odd_name and 5_A, and "%" only the name with 50%. The quote in "O'B" must likewise reach the
  // server as plain text.
  for (const Case& c :
       {Case{"PDF", {"PDF-Folder", "PDF-Folder-Invoices", "Report Choice"}}, Case{"example", {"Mail Server"}},
        Case{"O'B", {"O'Brien 50%"}}, Case{"50%", {"O'Brien 50%"}}, Case{"_", {"O'Brien 50%", "Zeta"}},
        Case{"%", {"O'Brien 50%"}}}) {
    SCOPED_TRACE(c.typed);
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow("System Parameters (SYSTABLE)")
        .check([&all](Window& w) { EXPECT_EQ(names(w), all); })
        .type("SearchText", c.typed)
        .press("&Get Records")
        .check([&c](Window& w) { EXPECT_EQ(names(w), c.shown); })
        .type("SearchText", "")  // an empty search keeps the filter
        .press("&Get Records")
        .check([&c](Window& w) { EXPECT_EQ(names(w), c.shown); })
        .press("&Close");
    // The script's lambdas hold references to this pass's case and to the full list, so the run
    // has to finish inside the loop body.
    BrowseSYSTABLE();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  }
  // The last source was local to the loop and is gone by now, so the shared script has to be put
  // back before anything else reads events.
  setEventSource(&script);
}

// The duplicate is typed as "pdf-folder" against the stored "PDF-Folder", so a name that differs
// only in case is refused. The form then stays open: only the name is typed again, and the value
// entered before the refusal is the one stored.
TEST_F(Parameters, ChangeStartsInTheValueAddRefusesADuplicateName) {
  test::SentRefreshLists sent;
  script.chooseText("List", "Mail Server")
      .press("&Edit")
      .expectWindow("Changing a System Parameter")
      .check([](Window& w) { EXPECT_EQ(w.focus, w["SYS:VARIABLEVALUE"].id); })
      .focus("SYS:VARIABLENAME")  // afterwards the name can be reached freely
      .check([](Window& w) { EXPECT_EQ(w.focus, w["SYS:VARIABLENAME"].id); })
      .type("SYS:VARIABLEVALUE", "")  // a value may be empty
      .press("&OK")
      .press("&Add")
      .expectWindow("Adding a System Parameter")
      .check([](Window& w) { EXPECT_NE(w.focus, w["SYS:VARIABLEVALUE"].id); })
      .type("SYS:VARIABLENAME", "pdf-folder")
      .type("SYS:VARIABLEVALUE", "/elsewhere")
      .press("&OK")
      .answer("Duplicate Key Error", Button::Ok)
      .type("SYS:VARIABLENAME", "New Setting")
      .press("&OK")
      .type("Locator", "New")
      .check([](Window& w) { EXPECT_EQ(names(w), V{"New Setting"}); })
      .press("&Close");
  BrowseSYSTABLE();
  expectCleanRun();
  EXPECT_EQ(stored("Mail Server"), "");
  EXPECT_EQ(stored("New Setting"), "/elsewhere");
  // The refused add must not have overwritten the row it collided with.
  EXPECT_EQ(stored("PDF-Folder"), "/srv/pdf");
  // One edit and one add are stored and one add is refused, giving three lists for two written
  // rows.
  EXPECT_EQ(sent.lists(), (V{"|SYSTABLE|", "|SYSTABLE|", "|SYSTABLE|"}));
}

namespace {

// Every text a renderer was given: control values and texts, and list cells.
std::string everythingShown(const ScriptedEventSource& s) {
  // Windows are gathered both as opened and as closed, so text present at only one of these
  // moments still counts. The line break after each piece keeps two neighbours from joining into a
  // match that was never on screen.
  std::string all;
  for (const auto& list : {s.opened(), s.closed()})
    for (const auto& w : list) {
      for (const auto& c : w.controls) all += c.value + "\n" + c.text + "\n";
      for (const auto& l : w.lists)
        for (const auto& r : l.rows)
          for (const auto& cell : r.cells) all += cell.text + "\n";
    }
  return all;
}

// A missing row gives "<no row>", so it can't pass for an empty value.
std::string valueShown(Window& w, const std::string& name) {
  for (const auto& r : w.listOf(w["List"]).rows)
    if (clip(r.cells[0].text) == name) return clip(r.cells[1].text);
  return "<no row>";
}

}  // namespace

// Follows secrets through list, search, change, add and the history key. Searching "pa55" finds
// nothing although two seeded values contain it, while "secret" finds a row by its name whatever
// the case. On an add, the value entry turns into a password entry as soon as the typed name marks
// it as a secret, before any value is typed.
TEST_F(Parameters, SecretsAreMaskedInTheListAndTheFormAndNeverFoundByValue) {
  put("Remote Close Down Secret", "office-s3cret");
  put("FTP upload user password", "ftp-pa55");
  put("SMTP Password", "smtp-pa55");
  // Seeded values and those typed later are both listed. The search text "pa55" is only a part of
  // some of them, so the search box showing it doesn't trip the final scan.
  const V secrets{"office-s3cret", "ftp-pa55", "smtp-pa55", "typed-n3w", "backup-pa55"};
  script
      .check([](Window& w) {
        EXPECT_EQ(valueShown(w, "Remote Close Down Secret"), "********");
        EXPECT_EQ(valueShown(w, "FTP upload user password"), "********");
        EXPECT_EQ(valueShown(w, "SMTP Password"), "********");
        // An ordinary parameter still shows its value, so masking the whole column would fail
        // here.
        EXPECT_EQ(valueShown(w, "Mail Server"), "smtp.example.com");
      })
      .type("SearchText", "pa55")  // a secret's value is never matched
      .press("&Get Records")
      .check([](Window& w) { EXPECT_EQ(names(w), V{}); })
      .type("SearchText", "secret")  // its name is
      .press("&Get Records")
      .check([](Window& w) { EXPECT_EQ(names(w), V{"Remote Close Down Secret"}); })
      .chooseText("List", "Remote Close Down Secret")
      .press("&Edit")
      .expectWindow("Changing a System Parameter")
      .check([](Window& w) {
        EXPECT_TRUE(w["SYS:VARIABLEVALUE"].password);
        EXPECT_TRUE(w["SYS:VARIABLENAME"].readOnly);  // renaming would unmask it
      })
      .press("&OK")  // left as it is
      .chooseText("List", "Remote Close Down Secret")
      .press("&Edit")
      .type("SYS:VARIABLEVALUE", "typed-n3w")
      .press("&OK")
      .press("&Add")
      .expectWindow("Adding a System Parameter")
      .check([](Window& w) { EXPECT_FALSE(w["SYS:VARIABLEVALUE"].password); })
      .type("SYS:VARIABLENAME", "Backup Password")
      .check([](Window& w) { EXPECT_TRUE(w["SYS:VARIABLEVALUE"].password); })
      .type("SYS:VARIABLEVALUE", "backup-pa55")
      .press("&OK")
      .press("&Add")  // the history key puts no secret into a visible entry
      .type("SYS:VARIABLENAME", "Plain Setting")
      .key(Key::CtrlApostrophe, "SYS:VARIABLEVALUE")
      .check([](Window& w) { EXPECT_EQ(clip(w["SYS:VARIABLEVALUE"].value), ""); })
      .press("&OK")
      .press("&Close");
  BrowseSYSTABLE();
  expectCleanRun();
  // Read directly from the table: the masked entries must store the typed text and not the
  // asterisks shown for it.
  EXPECT_EQ(stored("Remote Close Down Secret"), "typed-n3w");
  EXPECT_EQ(stored("Backup Password"), "backup-pa55");
  EXPECT_EQ(stored("Plain Setting"), "");
  const std::string shown = everythingShown(script);
  for (const auto& secret : secrets) EXPECT_EQ(shown.find(secret), std::string::npos) << secret;
}

TEST_F(Parameters, TheEditorAsksForItsRights) {
  test::TestRights rights;
  // With no right at all the list never opens; the refusal is a message, and the response is a
  // cancel.
  rights.set("BrowseSYSTABLE", 0);
  script.answer("AccessRestricted", Button::Ok);
  BrowseSYSTABLE();
  EXPECT_TRUE(script.titles().empty());
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].caption, "AccessRestricted");
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);

  // "Access" without "Update": the list only, its add, change and delete hidden.
  rights.set("BrowseSYSTABLE", 1);
  script
      .check([](Window& w) {
        EXPECT_TRUE(w["Insert"].hidden);
        EXPECT_TRUE(w["Change"].hidden);
        EXPECT_TRUE(w["Delete"].hidden);
      })
      .doubleClick("List", 0)
      .key(Key::CtrlF8)
      .press("&Close");
  BrowseSYSTABLE();
  expectCleanRun();
  // Only the list has a title here, so the double click on the first row opened no form.
  EXPECT_EQ(script.titles(), V{"System Parameters (SYSTABLE)"});
  EXPECT_EQ(rights.edited, V{"BrowseSYSTABLE Access|Update||||||||||||||||||||||||||||||"});
}
