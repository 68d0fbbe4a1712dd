// The watch on the device servers' heartbeat ("MDTServer.LastCycle"): checks on every
// 7th (standard board) or 4th (site board) timer event, one warning per stopped value,
// none for a server that never ran or while devices are not in use; and the warning
// window MDT_ServerStoppedMsg itself.
#include "jobs/despatch/devices/device_server_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "jobs/despatch/devices/device_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"
#include "services/settings/settings_access.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using vok::jobs::DeviceServerWatch;

// Drives a heartbeat watch with hand-made timer events and compares the warnings it gives with the
// values stored in the configuration table. The fixture turns devices on, and its helpers store a
// value, fire the events up to the next check and collect the warning texts. A watch needs two
// checks to warn: the first remembers the value, the second finds it unchanged. The last test
// leaves the recorder out, so the real window opens and is closed by the script.
static auto* const deviceServerWatchTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("despatch_device_watch"));

namespace {

constexpr const char* kHeartbeat = "MDTServer.LastCycle";

long long heartbeatRows() {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT COUNT(*) FROM config WHERE PARAMETERNAME = ?", {std::string(kHeartbeat)}));
  EXPECT_TRUE(st.fetch());
  // If the count comes back null the result is -1, which no expected row count equals.
  return st.integer(1).value_or(-1);
}

class HeartbeatWatch : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONFIG"});
    GLO.MDT_SYSTEM = "Y";
  }
  void TearDown() override {
    // GLO is shared beyond this fixture, so the flag is cleared to keep it from reaching the next
    // test.
    GLO.MDT_SYSTEM.clear();
    test::ScriptedTest::TearDown();
  }
  // A watch whose warnings are recorded instead of shown.
  DeviceServerWatch recordingWatch(int limit) {
    // The callback holds a pointer to the fixture, so a watch must not outlive its test. All
    // watches made here add to the same list.
    return DeviceServerWatch(limit, [this](const std::string& text) { warned.push_back(text); });
  }
  // The server's value at each check, and the board's timer events up to that check.
  void runChecks(DeviceServerWatch& watch, int limit, const std::vector<std::string>& values) {
    for (const auto& v : values) {
      SET_CONFIG_VALUE(kHeartbeat, v);
      // The check falls on the event after the count has reached the limit. With a limit of 3,
      // three events bring the count to 3 and the fourth checks and sets it back to 0. The limit
      // passed here must therefore be the one the watch was built with, and its count must start
      // at 0.
      for (int i = 0; i < limit; ++i) watch.onTimer();
      ASSERT_EQ(watch.tickCount(), limit) << "no check before the last event";
      watch.onTimer();
      ASSERT_EQ(watch.tickCount(), 0) << "checked";
    }
  }
  std::vector<std::string> warned;
};

TEST_F(HeartbeatWatch, WarnsOncePerStoppedValue) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    int limit;
    V values;  // the stored value at each check
    V warnings;
  } cases[] = {
      {"moving server",
       DeviceServerWatch::kStandardBoardLimit,
       {"2026-03-02 10:00:01", "2026-03-02 10:07:01"},
       {}},
      {"stopped, reported at the second check and once only",
       DeviceServerWatch::kStandardBoardLimit,
       {"2026-03-02 10:00:01", "2026-03-02 10:00:01", "2026-03-02 10:00:01", "2026-03-02 10:00:01"},
       {"Last Run: 2026-03-02 10:00:01"}},
      {"moves again and stops at a new value: reported again",
       DeviceServerWatch::kSiteBoardLimit,
       {"2026-03-02 10:00:01", "2026-03-02 10:00:01", "2026-03-02 11:30:00", "2026-03-02 11:30:00"},
       {"Last Run: 2026-03-02 10:00:01", "Last Run: 2026-03-02 11:30:00"}},
      {"server never ran", DeviceServerWatch::kSiteBoardLimit, {"", "", ""}, {}},
      {"the value shown is its first 20 characters",
       DeviceServerWatch::kSiteBoardLimit,
       {"2026-03-02 10:00:01.25 extra", "2026-03-02 10:00:01.25 extra"},
       {"Last Run: 2026-03-02 10:00:01."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list belongs to the fixture, so it is emptied for each case, while the new watch starts
    // with no remembered value. The row left in the table by the case before does no harm, because
    // runChecks stores a value before the first event.
    warned.clear();
    auto watch = recordingWatch(c.limit);
    runChecks(watch, c.limit, c.values);
    EXPECT_EQ(warned, c.warnings);
  }
}

TEST_F(HeartbeatWatch, TwoBoardsEachWarnOnce) {
  auto first = recordingWatch(DeviceServerWatch::kStandardBoardLimit);
  auto second = recordingWatch(DeviceServerWatch::kStandardBoardLimit);
  SET_CONFIG_VALUE(kHeartbeat, "2026-03-02 09:59:59");
  // 21 events make three checks for each watch: the first remembers the value, the second warns,
  // the third stays silent. Two texts in total show that one watch's warning does not silence the
  // other.
  for (int i = 0; i < 3 * 7; ++i) {
    first.onTimer();
    second.onTimer();
  }
  EXPECT_EQ(warned, std::vector<std::string>(2, "Last Run: 2026-03-02 09:59:59"));
}

TEST_F(HeartbeatWatch, WithoutDevicesOnlyTheTicksCount) {
  GLO.MDT_SYSTEM = "N";
  auto watch = recordingWatch(DeviceServerWatch::kSiteBoardLimit);
  // The count runs past the limit of 3 without being reset, which is why a single event is enough
  // for a check once devices are on.
  for (int i = 0; i < 20; ++i) watch.onTimer();
  EXPECT_EQ(watch.tickCount(), 20);
  EXPECT_EQ(heartbeatRows(), 0) << "the setting is not read";
  EXPECT_TRUE(warned.empty());
  // Devices in use again: the next event checks at once.
  GLO.MDT_SYSTEM = "Y";
  SET_CONFIG_VALUE(kHeartbeat, "2026-03-02 08:00:00");
  watch.onTimer();
  EXPECT_EQ(watch.tickCount(), 0);
  EXPECT_EQ(watch.lastValue(), "2026-03-02 08:00:00");
  // This was the first check to see a value, so there was nothing to compare it with.
  EXPECT_TRUE(warned.empty());
}

TEST_F(HeartbeatWatch, TheWarningWindowShowsTheLastRunAndClosesEitherWay) {
  // Both windows are scripted before either opens: the watch's own window takes OK, the direct
  // call below takes Cancel.
  for (const char* button : {"OK", "Cancel"}) {
    SCOPED_TRACE(button);
    script.expectWindow("MDT Server has stopped")
        .check([](Window& w) {
          EXPECT_EQ(w["Line1"].text, "MDT Job Despatching Server");
          EXPECT_EQ(w["Line2"].text, "may not be running");
          EXPECT_EQ(clip(w["MessageText"].value), "Last Run: 2026-03-02 10:00:01");
        })
        .press(button);
  }
  // Shown by the watch itself on the board's thread, then directly.
  auto watch = DeviceServerWatch(DeviceServerWatch::kSiteBoardLimit);
  // The second check finds the value unchanged and opens the window from within onTimer.
  runChecks(watch, DeviceServerWatch::kSiteBoardLimit, {"2026-03-02 10:00:01", "2026-03-02 10:00:01"});
  EXPECT_EQ(watch.warnedValue(), "2026-03-02 10:00:01");
  EXPECT_EQ(watch.messageText(), "Last Run: 2026-03-02 10:00:01");
  MDT_ServerStoppedMsg("Last Run: 2026-03-02 10:00:01");
  expectCleanRun();
  EXPECT_EQ(script.titles(), std::vector<std::string>(2, "MDT Server has stopped"));
}

}  // namespace
