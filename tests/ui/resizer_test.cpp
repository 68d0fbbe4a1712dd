// The resizer: a window opened at a kept size other than its design reads its lists
// again once open; the operator's moves and sizes reach the window (never below its
// least size), each size change reads the lists again with force, and the place and
// size are kept for the next opening.
#include <gtest/gtest.h>

#include "dictionary/library/vokglob.h"
#include "platform/base/ini_file.h"
#include "platform/ui/window_manager.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const resizerTestEnv = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_resizer"));

namespace {

class Probe : public WindowManager {
 public:
  using WindowManager::WindowManager;
  int resets = 0;
  bool forced = false;

 protected:
  void reset(bool force) override {
    ++resets;
    forced = force;
    WindowManager::reset(force);
  }
};

struct ProbeWindow {
  Window w{"Probe", {0, 0, 100, 80}};
  Probe probe{"ResizeProbe", w};
  explicit ProbeWindow(bool leastIsDesign) {
    Control& close = w.button("Close", "Close");
    probe.setCancelControl(&close);
    if (leastIsDesign) probe.useDesignAsMinimum();
  }
};

class Resizer : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    dict::currentIni().removeSection("ResizeProbe");
  }
  static void keep(int width, int height) {
    auto& ini = dict::currentIni();
    ini.update("ResizeProbe", "XPos", "5");
    ini.update("ResizeProbe", "YPos", "6");
    ini.update("ResizeProbe", "Width", std::to_string(width));
    ini.update("ResizeProbe", "Height", std::to_string(height));
  }
};

}  // namespace

TEST_F(Resizer, AKeptHeightOtherThanTheDesignReadsTheListsOnceOpen) {
  struct Case {
    int keptHeight;  // 0: nothing kept
    int resets;
  };
  for (Case c : {Case{0, 0}, Case{80, 0}, Case{130, 1}}) {
    dict::currentIni().removeSection("ResizeProbe");
    if (c.keptHeight) keep(100, c.keptHeight);
    ProbeWindow run(false);
    script
        .check([&](Window& w) {
          EXPECT_EQ(run.probe.resets, c.resets) << c.keptHeight;
          if (c.resets) {
            EXPECT_TRUE(run.probe.forced);
          }
          if (c.keptHeight) {
            EXPECT_EQ(w.at.height, c.keptHeight);
          }
        })
        .press("Close");
    run.probe.run();
    expectCleanRun();
  }
}

TEST_F(Resizer, MovesAndSizesReachTheWindowAndAreKept) {
  ProbeWindow run(true);
  script.move(30, 40)
      .resize(150, 120)
      .check([&](Window& w) {
        EXPECT_EQ(run.probe.resets, 1);
        EXPECT_TRUE(run.probe.forced);
        EXPECT_EQ(w.at.x, 30);
        EXPECT_EQ(w.at.y, 40);
        EXPECT_EQ(w.at.width, 150);
        EXPECT_EQ(w.at.height, 120);
      })
      .resize(60, 50)  // below the design: held at it
      .check([](Window& w) {
        EXPECT_EQ(w.at.width, 100);
        EXPECT_EQ(w.at.height, 80);
      })
      .press("Close");
  run.probe.run();
  expectCleanRun();
  auto& ini = dict::currentIni();
  EXPECT_EQ(ini.fetch("ResizeProbe", "XPos"), "30");
  EXPECT_EQ(ini.fetch("ResizeProbe", "YPos"), "40");
  EXPECT_EQ(ini.fetch("ResizeProbe", "Width"), "100");
  EXPECT_EQ(ini.fetch("ResizeProbe", "Height"), "80");
}
