// The utilities program and its frame on the real database, driven headless: the halt
// flag, the login, the menu and the tools it starts on threads of their own, and the
// whole program from its start to its close-down.
#include "utilities/frame/utility_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "dictionary/library/glo.h"
#include "platform/ui/frame_menu.h"
#include "platform/ui/procedure_registry.h"
#include "tests/desktop/frame_support.h"
#include "utilities/frame/utility_program.h"
#include "utilities/program/invoice_tools.h"

using namespace vok;
using namespace vok::utilities;

// Runs the menu, the frame and the whole program with scripted events and scripted logins in place
// of a user. A test queues its logins and menu choices, then calls runUtilityFrame or
// runUtilities, which returns once the frame has closed; the checks afterwards read what the
// script and the login recorded. Tools are reached by name through a procedure registry shared by
// the tests, so a test that depends on a tool registers it or removes it first.
static auto* const utilityFrameTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("util_frame"));

namespace {

using UtilityFrameTest = test::FrameTest;

// Lists the direct children of one parent in menu order, with "-" for a separator, so that a
// misplaced separator fails the comparison too. Parent 0 gives the top-level menus.
std::vector<std::string> menuTexts(const ui::FrameMenu& menu, int parent) {
  std::vector<std::string> texts;
  for (const ui::MenuItem& item : menu.items())
    if (item.parent == parent) texts.push_back(item.kind == ui::MenuKind::Separator ? "-" : item.plainText());
  return texts;
}

TEST(UtilityMenu, ItemsInTheirOrderAndMissingToolsDisabled) {
  ui::registerPlainProcedure("IMPORTCSV_GRID", [] {});
  // Removed explicitly, so the result does not depend on whether an earlier test registered the
  // tool.
  ui::unregisterProcedure("BROWSECONFIG");
  ui::FrameMenu menu;
  buildUtilityMenu(menu);
  EXPECT_EQ(menuTexts(menu, 0), (std::vector<std::string>{"File", "Edit", "Utilities", "Window"}));
  const int tools = menu.find("Utilities")->id;
  EXPECT_EQ(menuTexts(menu, tools),
            (std::vector<std::string>{"System Parameters", "Configuration Parameters", "-", "System Counters",
                                      "-", "Search for Jobs From/To Company", "Recreate Past Period Invoices",
                                      "-", "Import Grid into MySQL tables"}));
  EXPECT_TRUE(menu.usable(*menu.find("IMPORTCSV_GRID")));
  EXPECT_FALSE(menu.usable(*menu.find("BROWSECONFIG"))) << "not part of the program: disabled";
  EXPECT_EQ(menu.find("Exit")->message, "Exit this application");
  EXPECT_EQ(menu.find("Tile")->message, "Make all open windows visible");
}

// The first character decides: "Yes" halts like "Y", while "y" and an empty value do not. The key
// counts only in the [Global] section.
TEST_F(UtilityFrameTest, OnlyAnUpperCaseYHaltsTheStart) {
  struct Case {
    const char* ini;
    bool halts;
  } cases[] = {
      {"[Global]\nSystemHalt=Y\n", true},  {"[Global]\nSystemHalt=Yes\n", true},
      {"[Global]\nSystemHalt=y\n", false}, {"[Global]\nSystemHalt=\n", false},
      {"[Other]\nSystemHalt=Y\n", false},
  };
  for (const Case& c : cases) {
    // Each case overwrites the file, and the temporary stream closes it before the frame starts
    // and reads the setting.
    std::ofstream("VOK.INI") << c.ini;
    ui::ScriptedEventSource run;
    ui::setEventSource(&run);
    // The login object outlives the loop pass, so its captions are cleared to count this case's
    // logins alone.
    login.captions.clear();
    if (c.halts) {
      run.answer(kHaltMessage, Button::Ok);
    } else {
      login.add("admin", test::kAdminPass);
      ui::chooseMenu(run, "Exit");
    }
    runUtilityFrame();
    // The shared script is put back before run, a local of this pass, is destroyed.
    ui::setEventSource(&script);
    EXPECT_TRUE(run.problems().empty()) << c.ini << ::testing::PrintToString(run.problems());
    EXPECT_TRUE(run.finished()) << c.ini;
    EXPECT_EQ(run.messages().size(), c.halts ? 1u : 0u) << c.ini;
    EXPECT_EQ(login.captions.size(), c.halts ? 0u : 1u) << c.ini;
    EXPECT_EQ(run.titles(), c.halts ? std::vector<std::string>{} : std::vector<std::string>{kCaption})
        << c.ini;
  }
}

TEST_F(UtilityFrameTest, WithoutALoginTheFrameCloses) {
  // Nobody answers the login window: no tool can be reached.
  ui::chooseMenu(script, "Exit");
  runUtilityFrame();
  EXPECT_EQ(login.captions, std::vector<std::string>{"VOKUTIL | Main"});
  // The queued "Exit" is still waiting, which is why this test expects an unfinished script where
  // the others expect a finished one.
  EXPECT_FALSE(script.finished()) << "the frame closed before any menu item could be chosen";
}

TEST_F(UtilityFrameTest, EachChoiceStartsItsToolOnAThreadOfItsOwn) {
  // Both tools may run at the same time, so the set of thread ids needs the lock.
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> runs{0};
  // The stub refers to locals of this test from other threads. That works because the frame waits
  // for its tools before runUtilityFrame returns.
  ui::registerPlainProcedure("IMPORTCSV_GRID", [&] {
    std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
    ++runs;
  });
  login.add("admin", test::kAdminPass);
  ui::chooseMenu(script, "Import Grid into MySQL tables");
  ui::chooseMenu(script, "Import Grid into MySQL tables");
  ui::chooseMenu(script, "Exit");
  runUtilityFrame();
  expectCleanRun();
  EXPECT_EQ(runs.load(), 2) << "closing the frame waited for both tools";
  EXPECT_EQ(threads.size(), 2u);
  // Neither run took place on the thread that runs the frame.
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST_F(UtilityFrameTest, TheProgramRunsHeadlessFromStartToEnd) {
  login.add("admin", test::kAdminPass);
  auto frame = std::make_shared<ui::ScriptedEventSource>();
  frame->expectWindow(kCaption);
  ui::chooseMenu(*frame, "Exit");
  // runUtilities asks for an event source through the callback. The first request gets the
  // scripted frame and any later one gets null, so the count has to outlive the single calls.
  int sources = 0;
  int code =
      runUtilities([&]() -> std::shared_ptr<ui::EventSource> { return sources++ == 0 ? frame : nullptr; });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(frame->finished());
  EXPECT_TRUE(frame->problems().empty()) << ::testing::PrintToString(frame->problems());
  for (const char* tool : {"IMPORTCSV_GRID", "PRINTJOBSTOFROMCOYSEL"})
    EXPECT_TRUE(ui::hasProcedure(tool)) << tool << ": the program registers its tools";
  // Opening the file for reading succeeds only if it exists; its contents are not checked.
  EXPECT_TRUE(std::ifstream("vokutil.INI").good())
      << "the frame's place is kept in the program's own INI file";
}

TEST_F(UtilityFrameTest, RecreatingAnInvoiceOpensTheInvoicingWindow) {
  // Needed before callProcedure below, which finds the tool by its registered name and returns
  // whether it did.
  registerInvoiceTools();
  script.expectWindow("Recreate  Client Invoice PDF for past period")
      .check([](ui::Window& w) {
        // The number selects a stored statement; it overrides no number.
        EXPECT_EQ(w["NumberPrompt"].text, "Invoice number of a stored statement");
      })
      .press("&Cancel");
  EXPECT_TRUE(ui::callProcedure("RECREATECLIENTINVOICESEL"));
  expectCleanRun();
}

}  // namespace
