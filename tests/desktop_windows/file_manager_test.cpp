// The file maintenance window on the real server: it lists every declared table, and
// creates a missing one only for an operator holding its "Create" right.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "desktop/windows/file_manager_actions.h"
#include "dictionary/table_support.h"
#include "platform/base/ini_file.h"
#include "platform/table/schema.h"
#include "tests/desktop_windows/desktop_fixture.h"

using namespace vok;
using namespace std::chrono_literals;

// Registers a database named dwfiles for the test program, then drives RUNTIMEFILEMANAGER with
// scripted input and compares list rows, messages and the real tables afterwards. A script is
// queued before the window is called, because the call returns once the script has closed the
// window. Checks inside a script copy window state into locals, which are asserted after the
// return. Tests may drop or refill tables, so the fixture rebuilds the missing ones when a test
// ends.
static auto* const fileManagerTestEnv = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("dwfiles"));

namespace {

class FileManagerTest : public test::DesktopTest {
 protected:
  // A test may leave COUNTRIES dropped, so missing tables are created again while the database
  // connection and fixture are still in place. The returned list names failures, so empty means
  // the schema is complete for the next test.
  void TearDown() override {
    auto failed = table::createMissingTables(dict::registry(), db::Connection::forThread());
    EXPECT_TRUE(failed.empty());
    test::DesktopTest::TearDown();
  }
  static bool countriesExist() { return *desktop::files::exists(*dict::registry().find("COUNTRIES")); }
};

TEST_F(FileManagerTest, CreatesAMissingTableOnlyWithItsRight) {
  struct Case {
    const char* name;
    std::uint32_t mask;  // the clerk's rights on RuntimeFileManager
    bool createEnabled;
    bool created;
  } cases[] = {
      {"access only", 1u, false, false},
      {"access and create", 3u, true, true},
  };
  // Mask 1 sets bit 0, access, so the window opens but Create stays disabled. Mask 3 is 1 + 2 and
  // adds the create right.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sql("DROP TABLE IF EXISTS countries");
    ASSERT_FALSE(countriesExist());
    // Rights are granted with the administrator's handle, passed explicitly, so the second pass
    // can still grant them although the program's login is the clerk by then.
    ASSERT_EQ(security::setRights(adminHandle, clerkId, "RuntimeFileManager", c.mask),
              security::KitStatus::Ok);
    security::setAppLoginHandle(clerkHandle);
    ui::ScriptedEventSource s;
    int rows = 0;
    bool createEnabled = false;
    std::string shown;
    // Create is read after COUNTRIES is chosen and is pressed in both cases. With mask 1 the press
    // must leave the table missing, which the database check below confirms.
    s.check([&](ui::Window& w) { rows = static_cast<int>(w.listOf(w["List"]).rows.size()); })
        .chooseText("List", "COUNTRIES")
        .check([&](ui::Window& w) { createEnabled = !w["Create"].disabled; })
        .press("Create")
        .idle(300ms)
        .check([&](ui::Window& w) {
          auto& m = w.listOf(w["List"]);
          // Columns count from 0: in "*|COUNTRIES|0|..." column 1 is the name and column 2 the
          // record count.
          shown = m.rows[static_cast<std::size_t>(m.find(1, "COUNTRIES"))].texts();
        })
        .press("Done");
    // The source is a local of this pass, so the previous one is put back before it goes out of
    // scope.
    ui::EventSource* previous = ui::setEventSource(&s);
    RUNTIMEFILEMANAGER();
    ui::setEventSource(previous);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(rows, static_cast<int>(dict::registry().tables.size()));
    EXPECT_EQ(createEnabled, c.createEnabled);
    EXPECT_EQ(countriesExist(), c.created);
    // A newly created table counts 0 records. Without the right the count stays "?", whereas the
    // Info test below expects "missing".
    EXPECT_EQ(shown,
              c.created ? "*|COUNTRIES|0|vokdb.countries|ODBC|" : "*|COUNTRIES|?|vokdb.countries|ODBC|");
  }
}

// A file recorded as having crashed the program is asked about once and then cleared,
// whatever the answer, so the next start does not open the window again for it.
TEST_F(FileManagerTest, RecordedBadFileIsAskedAboutAndCleared) {
  // The process id keeps the INI files of test programs running side by side apart.
  const auto ini =
      std::filesystem::temp_directory_path() / ("vok_badfile_" + std::to_string(::getpid()) + ".ini");
  const char* before = std::getenv("VOK_DESKTOP_INI");
  // The value is copied because a later setenv may invalidate the pointer from getenv. An unset
  // variable becomes an empty string, which selects unsetenv at the end.
  const std::string kept = before ? before : "";
  ::setenv("VOK_DESKTOP_INI", ini.c_str(), 1);
  for (const bool fix : {true, false}) {
    SCOPED_TRACE(fix ? "Yes" : "No");
    // INV is recorded again in each pass, since the pass before has cleared it and the window
    // would have nothing to ask about.
    IniFile(ini).update("FileConversion", "BadFile", "INV");
    ui::ScriptedEventSource s;
    s.answer(
        "Warning : The program may have crashed attempting to open the file INV. Do you wish to have the "
        "program attempt to fix the file ? ",
        fix ? Button::Yes : Button::No);
    // Yes brings a second message with instructions, while No goes straight on to the list.
    if (fix) s.answer("Select the INV file from the list, and then click on the FIX button.", Button::Ok);
    s.press("Done");
    ui::EventSource* previous = ui::setEventSource(&s);
    RUNTIMEFILEMANAGER();
    ui::setEventSource(previous);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(IniFile(ini).fetch("FileConversion", "BadFile"), "");
  }
  // Nothing recorded: nothing asked.
  ui::ScriptedEventSource quiet;
  quiet.press("Done");
  ui::EventSource* previous = ui::setEventSource(&quiet);
  RUNTIMEFILEMANAGER();
  ui::setEventSource(previous);
  EXPECT_TRUE(quiet.messages().empty());
  if (kept.empty())
    ::unsetenv("VOK_DESKTOP_INI");
  else
    ::setenv("VOK_DESKTOP_INI", kept.c_str(), 1);
  std::filesystem::remove(ini);
}

TEST_F(FileManagerTest, InfoCountsTheTaggedTablesAndNamesTheMissingOnes) {
  // Old rows are deleted first so that the count is exactly the two inserted here.
  sql("DELETE FROM branches");
  sql("INSERT INTO branches (BRANCH, COY_NAME) VALUES ('SYD', 'Sydney'), ('MEL', 'Melbourne')");
  sql("DROP TABLE IF EXISTS countries");
  std::vector<std::string> progressTitles;
  std::string branches, countries;
  bool buildDisabled = false;
  script.chooseText("List", "BRANCHES")
      .chooseText("List", "COUNTRIES")
      .check([&](ui::Window& w) { buildDisabled = w["Build"].disabled; })
      .press("Info")
      // The counts are taken behind a progress window: wait until the list asks again.
      .waitForWindow("File Manager", 60s)
      .check([&](ui::Window& w) {
        auto& m = w.listOf(w["List"]);
        branches = m.rows[static_cast<std::size_t>(m.find(1, "BRANCHES"))].texts();
        countries = m.rows[static_cast<std::size_t>(m.find(1, "COUNTRIES"))].texts();
      })
      .press("Done");
  RUNTIMEFILEMANAGER();
  expectCleanRun();
  EXPECT_TRUE(buildDisabled);  // the server keeps the keys of its tables
  EXPECT_EQ(script.titles(), (std::vector<std::string>{"File Manager", "Progress..."}));
  EXPECT_EQ(branches, "*|BRANCHES|2|vokdb.branches|ODBC|");
  EXPECT_EQ(countries, "*|COUNTRIES|missing|vokdb.countries|ODBC|");
}

}  // namespace
