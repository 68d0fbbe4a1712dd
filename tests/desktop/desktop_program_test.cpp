// The desktop program around its frame: the libraries start in the desktop order and
// stop in the same order, each once, also when the frame ends at once; the network
// trace switches; the script files of headless runs.
#include "desktop/startup/desktop_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "desktop/frame/main_frame.h"
#include "desktop/script/script_file.h"
#include "dictionary/library/library_chain.h"
#include "platform/net/net_log.h"
#include "tests/desktop/frame_support.h"

using namespace vok;
using namespace vok::desktop;

// Runs the whole desktop program in one process and checks what it leaves behind: the library
// trace, the messages and the network log. The variable exists only so that its initialiser
// registers the database environment before the tests run; gtest then owns and deletes the object.
static auto* const desktopProgramTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("desk_program"));

TEST(DesktopProgram, NetworkTraceSwitches) {
  struct Case {
    std::vector<std::string> line;
    bool wanted;
  } cases[] = {
      {{"voksql"}, false},
      {{"voksql", "/netall"}, true},
      {{"voksql", "/nettalklog"}, true},
      {{"voksql", "/nettalklogerrors"}, true},
      {{"voksql", "/neterrors"}, true},
      {{"voksql", "/netall", "/netnolog"}, false},
      {{"voksql", "/netnolog", "/neterrors"}, false},
      {{"voksql", "/NETALL"}, false},  // the switches are read in the case shown
  };
  // The position of /netnolog does not matter: after /netall or before /neterrors it still turns
  // the trace off.
  for (const Case& c : cases) EXPECT_EQ(netTraceWanted(c.line), c.wanted) << ::testing::PrintToString(c.line);
}

TEST(DesktopProgram, ScriptFilesAreReadStepByStep) {
  struct Case {
    const char* text;
    bool readable;
  } cases[] = {
      {"# a comment\n\ntype LOGIN clerk\npress OK\nmenu Client File\nanswer ok Information\nclose\n", true},
      {"always yes Are you sure\nidle 250\n", true},
      {"answer maybe Information\n", false},
      {"idle soon\n", false},
      {"type\n", false},
      {"dance\n", false},
  };
  // The problem text must be filled exactly when reading fails: "idle 250" leaves it empty, "idle
  // soon" does not.
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    ui::ScriptedEventSource script;
    std::string problem;
    EXPECT_EQ(readScript(in, script, problem), c.readable) << c.text;
    EXPECT_EQ(problem.empty(), c.readable) << problem;
  }
}

class Program : public test::FrameTest {};

TEST_F(Program, LibrariesStartAndStopInTheDesktopOrderEvenWhenTheFrameEndsAtOnce) {
  std::ofstream("VOK.INI") << "[Global]\nSystemHalt=Y\n";
  auto frameScript = std::make_shared<ui::ScriptedEventSource>();
  frameScript->answer(kHaltMessage, Button::Ok);
  std::vector<std::string> traced;
  std::mutex mutex;
  // The callback holds references to locals of this test, so it has to be taken away again before
  // they go out of scope. The mutex lets lines arrive from several threads.
  net::setNetLog([&](std::string_view line) {
    std::lock_guard lock(mutex);
    traced.emplace_back(line);
  });
  int frames = 0;
  // The factory hands out the frame's script on the first call and null on later ones.
  int code = runDesktop({"voksql", "/netall", "/netnolog"}, [&]() -> std::shared_ptr<ui::EventSource> {
    return frames++ == 0 ? frameScript : nullptr;
  });
  net::setNetLog(nullptr);

  EXPECT_EQ(code, 0);
  // The whole trace is compared, nine starts and then nine stops, so a library started or stopped
  // twice fails here too.
  const std::vector<std::string> expected = {
      "VOKGLOB:INIT", "VOKREP:INIT", "VOKX:INIT",         "VOKPCJ:INIT",  "VOKINV:INIT", "VOKOTHER:INIT",
      "VOKWH:INIT",   "VOKMNT:INIT", "VOKDBSUPDATE:INIT", "VOKGLOB:KILL", "VOKREP:KILL", "VOKX:KILL",
      "VOKPCJ:KILL",  "VOKINV:KILL", "VOKOTHER:KILL",     "VOKWH:KILL",   "VOKMNT:KILL", "VOKDBSUPDATE:KILL"};
  EXPECT_EQ(dict::libraryTrace(), expected);
  ASSERT_EQ(frameScript->messages().size(), 1u);
  EXPECT_EQ(frameScript->messages()[0].text, kHaltMessage);
  EXPECT_EQ(std::string(AppNameDesc.view()).substr(0, 6), "VOKSQL");
  // With both switches given /netnolog wins, so no logged line may mention the trace.
  for (const std::string& line : traced) EXPECT_EQ(line.find("network trace"), std::string::npos) << line;
  EXPECT_TRUE(frameScript->problems().empty()) << ::testing::PrintToString(frameScript->problems());
}
