// The transfer by hand, driven headless: its menu, the window's OK writing a set with
// its progress lines, the warning while the last set waits, Cancel writing nothing, the
// menu item that opens the operations job transfer, and the frame refusing to open
// while the system is halted.
#include "integration/talmer/talmer_windows.h"

#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/procedure_thread.h"
#include "tests/service/server_process.h"  // waitUntil
#include "tests/transfer/transfer_fixture.h"

using namespace vok;
using namespace vok::integration;

static auto* const talmerWindowsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("talmer_windows"));

namespace {

namespace fs = std::filesystem;

std::vector<std::string> menuTexts(const ui::FrameMenu& menu, int parent) {
  std::vector<std::string> texts;
  for (const ui::MenuItem& item : menu.items())
    if (item.parent == parent) texts.push_back(item.kind == ui::MenuKind::Separator ? "-" : item.plainText());
  return texts;
}

TEST(TalmerMenu, UtilitiesHoldsTheTwoTransfers) {
  ui::registerPlainProcedure("CREATECSVFILES", [] {});
  ui::unregisterProcedure("GETOPSJOBS");
  ui::FrameMenu menu;
  buildTalmerMenu(menu);
  EXPECT_EQ(menuTexts(menu, 0), (std::vector<std::string>{"File", "Edit", "Utilities", "Window"}));
  EXPECT_EQ(menuTexts(menu, menu.find("Utilities")->id),
            (std::vector<std::string>{"Create CSV Files", "-", "Retrieve Ops Jobs to Talmer"}));
  EXPECT_TRUE(menu.usable(*menu.find("CREATECSVFILES")));
  EXPECT_FALSE(menu.usable(*menu.find("GETOPSJOBS"))) << "not part of this program: disabled";
}

TEST(TalmerMenu, TheProgramsToolsEnableBothItems) {
  registerTalmerProcedures();
  ui::FrameMenu menu;
  buildTalmerMenu(menu);
  EXPECT_TRUE(menu.usable(*menu.find("CREATECSVFILES")));
  EXPECT_TRUE(menu.usable(*menu.find("GETOPSJOBS")));
}

class TalmerWindow : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::loadTransferFixture();
  }
  std::string closedText(const char* control) const {
    const auto closed = script.closed();
    if (closed.empty() || !closed.back().control(control)) return "(none)";
    return closed.back().control(control)->text;
  }
  test::TransferFolder folder;
};

TEST_F(TalmerWindow, OkWritesTheSetShowingItsProgressAndCloses) {
  script.expectWindow(kCreateCsvTitle).press("&OK");
  CreateCSVfiles();
  expectCleanRun();
  EXPECT_TRUE(script.messages().empty());
  EXPECT_EQ(closedText("MSG1"), "EXPORTING JOBS");
  EXPECT_EQ(closedText("MSG2"), "102") << "the last job's number";
  EXPECT_TRUE(fs::exists(folder.path / "getfiles.ok"));
  EXPECT_EQ(test::bytesOf(folder.path / "inv.csv"), test::kJobHeader + test::kJob101 + test::kJob102);
  EXPECT_EQ(test::markedJobs(), (std::vector<long long>{101, 102, 107}));
}

TEST_F(TalmerWindow, WhileTheLastSetWaitsOkWarnsAndWritesNothing) {
  std::ofstream(folder.path / "getfiles.ok");
  script.expectWindow(kCreateCsvTitle).press("&OK");
  script.answer("Files exist that have not been picked up in " + folder.path.string(), Button::Ok);
  CreateCSVfiles();
  expectCleanRun();
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].caption, "Warning");
  EXPECT_EQ(test::filesIn(folder.path), std::vector<std::string>{"getfiles.ok"});
  EXPECT_EQ(closedText("MSG1"), "");
  EXPECT_EQ(test::markedJobs(), std::vector<long long>{107});
}

TEST_F(TalmerWindow, CancelWritesNothing) {
  script.expectWindow(kCreateCsvTitle).press("&Cancel");
  CreateCSVfiles();
  expectCleanRun();
  EXPECT_TRUE(test::filesIn(folder.path).empty());
  EXPECT_EQ(test::markedJobs(), std::vector<long long>{107});
}

TEST_F(TalmerWindow, AFailedRunIsToldAndMarksNothing) {
  fs::create_directory(folder.path / "inv.csv");
  script.expectWindow(kCreateCsvTitle).press("&OK");
  script.answer("Error", Button::Ok);
  CreateCSVfiles();
  expectCleanRun();
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_NE(script.messages()[0].text.find("No transfer set was written"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder.path / "getfiles.ok"));
  EXPECT_EQ(test::markedJobs(), std::vector<long long>{107});
}

// The frame's item starts the operations job window on a thread of its own, over the
// same folder; closed before its first minute, it writes nothing.
TEST_F(TalmerWindow, RetrieveOpsJobsOpensTheOperationsWindow) {
  registerTalmerProcedures();
  test::TransferFolder home;  // no "VOK.INI" or "varno.ini" here
  const fs::path before = fs::current_path();
  fs::current_path(home.path);
  auto child = std::make_shared<ui::ScriptedEventSource>();
  child->expectWindow("Retrieve Operational Jobs").press("Cancel");
  ui::setSourceFactory([child] { return child; });
  ui::chooseMenu(script, "Retrieve Ops Jobs to Talmer");
  // The frame waits here (it has no timer to wake it) until the window has been closed.
  script.check([&](ui::Window&) {
    EXPECT_TRUE(test::waitUntil([&] { return child->finished(); }, 30)) << "the operations window closed";
  });
  ui::chooseMenu(script, "Exit");
  runTalmerFrame();
  ui::setSourceFactory(nullptr);
  fs::current_path(before);
  expectCleanRun();
  EXPECT_TRUE(child->problems().empty()) << ::testing::PrintToString(child->problems());
  EXPECT_EQ(child->titles(), std::vector<std::string>{"Retrieve Operational Jobs"});
  EXPECT_TRUE(test::filesIn(folder.path).empty());
  EXPECT_EQ(test::markedJobs(), std::vector<long long>{107});
}

TEST_F(TalmerWindow, TheHaltFlagKeepsTheFrameShut) {
  test::TransferFolder home;  // the frame reads "VOK.INI" in the current folder
  const fs::path before = fs::current_path();
  fs::current_path(home.path);
  std::ofstream("VOK.INI") << "[Global]\nSystemHalt=Y\n";
  script.answer(kTalmerHaltMessage, Button::Ok);
  runTalmerFrame();
  fs::current_path(before);
  expectCleanRun();
  EXPECT_TRUE(script.titles().empty());
}

}  // namespace
