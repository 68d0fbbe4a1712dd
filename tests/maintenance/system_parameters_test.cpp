// The system parameter list and form on the real server: the search by any part of name
// or value (typed text taken literally), the focus moving to the value on a change, and
// a duplicate name.
#include <gtest/gtest.h>

#include "dictionary/tables.h"
#include "maintenance/system/system_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

static auto* const env = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_parameters"));

namespace {

V names(Window& w) {
  V out;
  for (const auto& r : w.listOf(w["List"]).rows) out.push_back(clip(r.cells[0].text));
  return out;
}

std::string stored(const std::string& name) {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT VARIABLEVALUE FROM systable WHERE VARIABLENAME = ?", {name}));
  if (!st.fetch()) return "<none>";
  return st.text(1).value_or("<null>");
}

void put(const std::string& name, const std::string& value) {
  db::Statement st;
  ASSERT_TRUE(st.run("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES (?, ?)", {name, value}))
      << st.error().describe();
}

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

TEST_F(Parameters, GetRecordsFindsTextInNameOrValueLiterally) {
  struct Case {
    const char* typed;
    V shown;
  };
  const V all{"Mail Server", "O'Brien 50%", "PDF-Folder", "PDF-Folder-Invoices", "Report Choice", "Zeta"};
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
    BrowseSYSTABLE();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  }
  setEventSource(&script);
}

TEST_F(Parameters, ChangeStartsInTheValueAddRefusesADuplicateName) {
  test::SentRefreshLists sent;
  script.chooseText("List", "Mail Server")
      .press("&Edit")
      .expectWindow("Changing a SYSTABLE Record")
      .check([](Window& w) { EXPECT_EQ(w.focus, w["SYS:VARIABLEVALUE"].id); })
      .focus("SYS:VARIABLENAME")  // afterwards the name can be reached freely
      .check([](Window& w) { EXPECT_EQ(w.focus, w["SYS:VARIABLENAME"].id); })
      .type("SYS:VARIABLEVALUE", "")  // a value may be empty
      .press("&OK")
      .press("&Add")
      .expectWindow("Adding a SYSTABLE Record")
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
  EXPECT_EQ(stored("PDF-Folder"), "/srv/pdf");
  EXPECT_EQ(sent.lists(), (V{"|SYSTABLE|", "|SYSTABLE|", "|SYSTABLE|"}));
}
