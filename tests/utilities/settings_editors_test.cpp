// The utilities program's settings editors on the real server: the prefix filter of the
// system parameter list, secret values (FTP and SMTP passwords) masked in both lists
// and forms, and the rights each editor asks for.
#include "utilities/settings/settings_editors.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "services/settings/secret_settings.h"
#include "services/windows/settings_windows.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Opens the editors for SYSTABLE, CONFIG and COUNTERS with scripted input and inspects their
// windows while they are open. The fixture fills the tables with known names and passwords; a test
// queues its steps, calls the editor, and the queued checks then run inside that call. What the
// script recorded is examined afterwards, for instance to search all the recorded text for a
// password. The rights test swaps in event sources of its own and must restore the shared one.
static auto* const settingsEditorsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("util_settings"));

namespace {

// Reads one column of the window's "List", counted from 0, in the order shown, so a comparison
// checks the sorting as well as the contents. The cell must exist in each row.
V column(Window& w, int cell) {
  V out;
  for (const auto& r : w.listOf(w["List"]).rows) out.push_back(clip(r.cells[cell].text));
  return out;
}

// Table and column names are joined into the statement because placeholders can stand only for
// values; the name and value themselves are bound. The ASSERT needs a function returning void, and
// on failure it leaves put alone, so the caller carries on.
void put(const char* table, const char* nameColumn, const char* valueColumn, const std::string& name,
         const std::string& value) {
  db::Statement st;
  ASSERT_TRUE(
      st.run(std::string("INSERT INTO ") + table + " (" + nameColumn + ", " + valueColumn + ") VALUES (?, ?)",
             {name, value}))
      << st.error().describe();
}

// Collects control values and texts, list cells and message texts from the windows as recorded at
// opening and at closing, so a value that appears only later is found too. Window titles and
// message captions are not included. The line breaks keep a match from running across two
// neighbouring texts.
std::string everythingShown(const ScriptedEventSource& s) {
  std::string all;
  for (const auto& list : {s.opened(), s.closed()})
    for (const auto& w : list) {
      for (const auto& c : w.controls) all += c.value + "\n" + c.text + "\n";
      for (const auto& l : w.lists)
        for (const auto& r : l.rows)
          for (const auto& cell : r.cells) all += cell.text + "\n";
    }
  for (const auto& m : s.messages()) all += m.text + "\n";
  return all;
}

class SettingsEditors : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"SYSTABLE", "CONFIG", "COUNTERS"});
    // The names are inserted out of order, so a sorted list cannot come from the insertion order.
    // "PDG Setting" is the near miss for the prefix "PDF". Naming std::pair in the first entry
    // gives the other entries their type.
    for (auto [name, value] : {std::pair{"PDF-Folder", "/srv/pdf"},
                               {"PDF-Folder-Invoices", "/srv/pdf/inv"},
                               {"PDG Setting", "after the range"},
                               {"Mail Server", "smtp.example.com"},
                               {"FTP Password", "ftp-s3cret"},
                               {"SMTP Password", "smtp-s3cret"}})
      put("systable", "VARIABLENAME", "VARIABLEVALUE", name, value);
    put("config", "PARAMETERNAME", "PARAMETERVALUE", "Despatch To MDT System", "Y");
    // The same name as in SYSTABLE but another value, so a password that shows up tells which
    // table it came from.
    put("config", "PARAMETERNAME", "PARAMETERVALUE", "FTP Password", "cfg-ftp-s3cret");
    put("counters", "COUNTER_NAME", "DESCRIPTION", "INV", "Invoices");
  }
  // Must match the password values stored in SetUp; a value changed there alone would make the
  // search below pass without testing anything.
  const V secrets{"ftp-s3cret", "smtp-s3cret", "cfg-ftp-s3cret"};
};

// The upper bound is the prefix filled with "z" to 30 characters: "PDF" takes 27 of them, an empty
// prefix all 30. Trailing blanks are dropped first, otherwise names such as "PDF-Folder" would not
// match "PDF  ". "PDG" sorts after "PDFzzz" and so falls outside the range.
TEST(PrefixRange, BoundsOfTheNamesThatStartWithThePrefix) {
  EXPECT_EQ(utilities::prefixRange(""), (std::pair{std::string(), std::string(30, 'z')}));
  EXPECT_EQ(utilities::prefixRange("PDF  "), (std::pair{std::string("PDF"), "PDF" + std::string(27, 'z')}));
}

TEST_F(SettingsEditors, ThePrefixLimitsTheParameterList) {
  const V all{"FTP Password",        "Mail Server", "PDF-Folder",
              "PDF-Folder-Invoices", "PDG Setting", "SMTP Password"};
  script.expectWindow("System Parameters (SYSTABLE)")
      .check([&](Window& w) { EXPECT_EQ(column(w, 0), all); })
      .type("Prefix", "PDF")
      .check([](Window& w) {
        EXPECT_EQ(column(w, 0), (V{"PDF-Folder", "PDF-Folder-Invoices"}));
      })
      .type("Prefix", "")
      .check([&](Window& w) { EXPECT_EQ(column(w, 0), all) << "an empty prefix shows every name again"; })
      .press("&Close");
  utilities::BrowseSYSTABLE();
  expectCleanRun();
}

TEST_F(SettingsEditors, PasswordsAreMaskedInListsAndForms) {
  const std::string mask(services::kSecretMask);
  script.expectWindow("System Parameters (SYSTABLE)")
      .check([&](Window& w) {
        // Values in the order of the names: the FTP password comes first and the SMTP password
        // last, and the mail server between them stays readable.
        EXPECT_EQ(column(w, 1),
                  (V{mask, "smtp.example.com", "/srv/pdf", "/srv/pdf/inv", "after the range", mask}));
      })
      .choose("List", 0)
      .press("&Change")
      .check([](Window& w) { EXPECT_TRUE(w["SYS:VARIABLEVALUE"].password); })
      .press("&Cancel")
      .press("&Close");
  utilities::BrowseSYSTABLE();
  script.expectWindow("CONFIG Table")
      .check([&](Window& w) {
        EXPECT_EQ(column(w, 1), (V{"Y", mask}));
      })
      .choose("List", 1)
      .press("Edit")
      .check([](Window& w) {
        EXPECT_EQ(w.title, "Record Will Be Changed");
        // The list mask is not enough, as the form has an entry field of its own. The other row,
        // "Despatch To MDT System", must open unmasked, so the flag has to follow the record.
        EXPECT_TRUE(w["CFG:PARAMETERVALUE"].password);
      })
      .press("&Cancel")
      .choose("List", 0)
      .press("Edit")
      .check([](Window& w) { EXPECT_FALSE(w["CFG:PARAMETERVALUE"].password); })
      .press("&Cancel")
      .press("&Close");
  utilities::BrowseCONFIG();
  expectCleanRun();
  // The one script served both editors, so this single search covers both lists and both forms.
  const std::string shown = everythingShown(script);
  for (const auto& secret : secrets) EXPECT_EQ(shown.find(secret), std::string::npos) << secret;
}

TEST_F(SettingsEditors, EachEditorAsksForItsRights) {
  struct Case {
    const char* rightsName;
    const char* title;
    std::function<void()> open;
    bool hides;  // without the second right the buttons are hidden, else disabled
  };
  const Case cases[] = {
      {"BrowseSYSTABLE", "System Parameters (SYSTABLE)", &utilities::BrowseSYSTABLE, true},
      {"BrowseCONFIG", "CONFIG Table", &utilities::BrowseCONFIG, true},
      {"BrowseCOUNTERS", "Counters File", &BrowseCOUNTERS, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rightsName);
    test::TestRights rights;
    // Level 0 refuses the editor: one message, no window, and a cancelled response for the caller.
    rights.set(c.rightsName, 0);
    ScriptedEventSource refused;
    setEventSource(&refused);
    refused.answer("AccessRestricted", Button::Ok);
    c.open();
    EXPECT_TRUE(refused.titles().empty());
    EXPECT_EQ(refused.messages().size(), 1u);
    EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);

    // "Access" alone: the list shows, but no request opens the form.
    rights.set(c.rightsName, 1);
    ScriptedEventSource viewing;
    setEventSource(&viewing);
    viewing
        .check([&c](Window& w) {
          for (const char* button : {"Insert", "Change", "Delete"}) {
            EXPECT_EQ(w[button].hidden, c.hides) << button;
            // Together with the line above, this requires disabled buttons where they are not
            // hidden, as in BrowseCOUNTERS.
            EXPECT_TRUE(w[button].hidden || w[button].disabled) << button;
          }
        })
        .doubleClick("List", 0)
        .close();
    c.open();
    // Restored before the local event sources end with this pass of the loop.
    setEventSource(&script);
    EXPECT_TRUE(viewing.problems().empty()) << ::testing::PrintToString(viewing.problems());
    // The double-click would have added a form's title here, so a single title proves that it
    // opened nothing.
    EXPECT_EQ(viewing.titles(), V{c.title}) << "no form opened";
  }
}

}  // namespace
