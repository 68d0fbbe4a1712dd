// The system-halt window and the system users' windows on the real server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dictionary/library/glo.h"
#include "platform/base/ini_file.h"
#include "platform/base/text_util.h"
#include "services/settings/startup_options.h"
#include "tests/desktop_windows/desktop_fixture.h"

using namespace vok;

// Registers a database named dwshell and covers two groups of windows, each with its own fixture.
// The halt tests point GLO.INI_FILE at a private folder and follow the flag between
// GLO.SYSTEMHALT, the window and the file. The system users' tests start from a SYSUSER table that
// disagrees with the login kit, open the browse window, and compare its list and the stored rows
// with the kit's operators.
static auto* const shellWindowsTestEnv = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("dwshell"));

namespace {

class ShellWindowsTest : public test::DesktopTest {
 protected:
  void SetUp() override {
    test::DesktopTest::SetUp();
    // The process id in the name gives each running test program a folder of its own.
    folder = std::filesystem::temp_directory_path() / ("vok_halt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::remove(folder / "VOK.INI");
    // Set before a test opens the halt window, so the flag is written to this private file.
    GLO.INI_FILE = (folder / "VOK.INI").string();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    test::DesktopTest::TearDown();
  }
  // The default "(none)" tells a missing entry from an empty one: unticking with OK writes an
  // empty value, while Cancel writes nothing.
  std::string written() { return IniFile(folder / "VOK.INI").fetch("Global", "SystemHalt", "(none)"); }
  std::filesystem::path folder;
};

TEST_F(ShellWindowsTest, HaltFlagIsWrittenOnOkAndLeftAloneOnCancel) {
  struct Case {
    const char* name;
    const char* before;  // GLO.SYSTEMHALT when the window opens
    const char* button;
    const char* inFile;  // "SystemHalt" afterwards
    const char* after;   // GLO.SYSTEMHALT afterwards
  } cases[] = {
      {"tick and OK", "", "OK", "Y", "Y"},
      {"untick and OK", "Y", "OK", "", ""},
      {"tick and Cancel", "", "Cancel", "(none)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is removed in each pass, otherwise the "Y" saved by the first case would still be
    // there when Cancel is checked.
    std::filesystem::remove(folder / "VOK.INI");
    GLO.SYSTEMHALT = c.before;
    ui::ScriptedEventSource s;
    std::string shown;
    // The value is read before the box is pressed, so it shows what the window took from GLO. The
    // press then toggles it: empty becomes "Y", and "Y" becomes empty.
    s.check([&](ui::Window& w) { shown = w["SystemHalt"].value; }).press("SystemHalt").press(c.button);
    ui::EventSource* previous = ui::setEventSource(&s);
    SystemHaltScreen();
    ui::setEventSource(previous);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(shown, c.before);
    EXPECT_EQ(written(), c.inFile);
    // After Cancel the flag in memory must be back at its earlier value although the box was
    // ticked.
    EXPECT_EQ(GLO.SYSTEMHALT.clip(), c.after);
  }
}

TEST_F(ShellWindowsTest, TheNextStartReadsTheHaltFlagBack) {
  GLO.SYSTEMHALT = "";
  script.press("SystemHalt").press("OK");
  SystemHaltScreen();
  expectCleanRun();
  // Clearing the copy in memory means that the "Y" found at the end can only have come from the
  // file.
  GLO.SYSTEMHALT = "";
  auto cwd = std::filesystem::current_path();
  // INITIALISEAPP runs with the private folder as the working folder. The old one is restored at
  // once, before TearDown deletes this folder.
  std::filesystem::current_path(folder);
  INITIALISEAPP();  // stops at the flag, before any connection
  std::filesystem::current_path(cwd);
  EXPECT_EQ(GLO.SYSTEMHALT.clip(), "Y");
}

class SystemUsersWindowsTest : public test::DesktopTest {
 protected:
  void SetUp() override {
    test::DesktopTest::SetUp();
    test::emptyTables({"SYSUSER", "BRANCHES"});
    sql("INSERT INTO branches (BRANCH, COY_NAME) VALUES ('SYD', 'Sydney'), ('MEL', 'Melbourne')");
    // No operator has this login, so the row is a leftover that opening the window must remove.
    sql("INSERT INTO sysuser (LOGIN, NAME, EMAIL_ADDR) VALUES ('left.company', 'Gone', 'g@x.com')");
  }
  static std::string rowOf(const std::string& login) {
    db::Statement st;
    if (!st.run("SELECT NAME, EMAIL_ADDR, BRANCH_ACCESS FROM sysuser WHERE LOGIN = ?", {login}) ||
        !st.fetch())
      return "(none)";
    return st.text(1).value_or("") + "|" + st.text(2).value_or("") + "|" + st.text(3).value_or("");
  }
};

TEST_F(SystemUsersWindowsTest, ListFollowsTheKitAndTheFormChangesEmailAndBranch) {
  std::vector<std::string> listed, afterChange;
  std::string formTitle, loginShown;
  bool loginReadOnly = false;
  // Each row's cells without the blanks their pictures pad them with.
  auto rows = [](ui::Window& w, std::vector<std::string>& out) {
    for (const auto& r : w.listOf(w["List"]).rows) {
      std::string line;
      for (const auto& cell : r.cells) line += clip(cell.text) + "|";
      out.push_back(line);
    }
  };
  // The rows are copied once before the change and once after the form closes, so the second copy
  // shows whether the list was refreshed.
  script.check([&](ui::Window& w) { rows(w, listed); })
      .chooseText("List", "clerk")
      .press("Change")
      .check([&](ui::Window& w) {
        formTitle = w.title;
        loginShown = clip(w["USR:LOGIN"].value);
        loginReadOnly = w["USR:LOGIN"].readOnly;
      })
      .type("USR:EMAIL_ADDR", "carl@depot.example")
      .type("USR:BRANCH_ACCESS", "MEL")
      .press("OK")
      .check([&](ui::Window& w) { rows(w, afterChange); })
      .press("Close");
  GLOBALREQUEST = 0;
  BrowseSYSUSER();
  expectCleanRun();
  // The two rows are the fixture's administrator and clerk, which nobody inserted into SYSUSER
  // here. The assertion also guards the indexing below.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].substr(0, 6), "admin|");
  // The 17 characters are "clerk" (5), a bar, "Carl Clerk" (10) and a bar. The cells after the
  // name are left out of the comparison.
  EXPECT_EQ(listed[1].substr(0, 17), "clerk|Carl Clerk|");
  EXPECT_EQ(formTitle, "Record Will Be Changed");
  EXPECT_EQ(loginShown, "clerk");
  EXPECT_TRUE(loginReadOnly);
  EXPECT_EQ(rowOf("left.company"), "(none)");
  // Read from the database, so it proves that the form saved both entries and kept the name.
  EXPECT_EQ(rowOf("clerk"), "Carl Clerk|carl@depot.example|MEL");
  ASSERT_EQ(afterChange.size(), 2u);
  EXPECT_NE(afterChange[1].find("carl@depot.example"), std::string::npos) << afterChange[1];
  EXPECT_EQ(GLOBALRESPONSE, ui::response::Completed);
}

TEST_F(SystemUsersWindowsTest, WithoutChangeTheButtonIsHiddenAndAChangeOpensNothing) {
  // Mask 1 grants access alone, so the clerk can open the list but not change a row.
  ASSERT_EQ(security::setRights(adminHandle, clerkId, "BrowseSYSUSER", 1u), security::KitStatus::Ok);
  security::setAppLoginHandle(clerkHandle);
  bool hidden = false;
  // The row is made by the window's synchronisation; it must come out of it unchanged.
  script.check([&](ui::Window& w) { hidden = w["Change"].hidden; })
      .chooseText("List", "clerk")
      .key(ui::Key::MouseLeft2, "List")
      .press("Close");
  BrowseSYSUSER();
  expectCleanRun();
  EXPECT_TRUE(hidden);
  // A single title shows that the double click did not open the form, which matters because hiding
  // the button does not by itself stop that route.
  EXPECT_EQ(script.titles(), std::vector<std::string>{"User Email Addresses"});
  EXPECT_EQ(rowOf("clerk"), "Carl Clerk|carl@example.com|");
}

}  // namespace
