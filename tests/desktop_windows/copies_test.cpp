// Two running copies in one test process, talking over loopback on the real server:
// the close-down window warns and then closes a second copy only with the shared
// secret, and refresh lists travel between the copies' windows through the relay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/base/ini_file.h"
#include "platform/net/close_down_client.h"
#include "platform/net/frame_transport.h"
#include "platform/net/net_log.h"
#include "platform/net/request_proof.h"
#include "platform/ui/refresh_notifier.h"
#include "services/settings/settings_access.h"
#include "services/users/system_users.h"
#include "tests/desktop_windows/desktop_fixture.h"
#include "tests/net/net_wait.h"

using namespace vok;
using namespace std::chrono_literals;

// Initialised before main runs, so the environment is registered before any test starts.
// GoogleTest takes ownership of the object and deletes it, so nothing here may delete it.
static auto* const copiesTestEnv = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("dwcopies"));

namespace {

// Serves both as the stored setting and as the text that TearDown searches the log for.
constexpr const char* kSecret = "office-secret-for-close-down";

// Binds and advertises the same loopback address, so the copies can reach each other inside one
// process. No port is set here; the test reads the one in use from the server.
net::ListenOptions loopback() {
  net::ListenOptions o;
  o.bindAddress = "127.0.0.1";
  o.advertisedHost = "127.0.0.1";
  return o;
}

// Gives every test empty tables, its own ini file and a captured network log. The mutex guards
// log, because lines may be added while a test is polling it.
class CopiesTest : public test::DesktopTest {
 protected:
  void SetUp() override {
    test::DesktopTest::SetUp();
    test::emptyTables({"NETPEER", "SYSTABLE", "SYSUSER"});
    // The process id keeps test programs running at the same time apart, and removing the file
    // first means no saved warning text is found from an earlier run.
    ini = std::filesystem::temp_directory_path() / ("vok_nettalk_" + std::to_string(::getpid()) + ".ini");
    std::filesystem::remove(ini);
    desktop::setCloseAppIniPath(ini.string());
    net::setNetLog([this](std::string_view l) {
      std::lock_guard lock(mutex);
      log.emplace_back(l);
    });
  }
  void TearDown() override {
    // Detached first, because the sink holds a pointer to this fixture and the loop below reads
    // log without the lock. Every test then also checks that the secret was never logged.
    net::setNetLog(nullptr);
    for (const auto& l : log) EXPECT_EQ(l.find(kSecret), std::string::npos) << l;
    desktop::setCloseAppIniPath({});
    std::filesystem::remove(ini);
    test::DesktopTest::TearDown();
  }
  bool logged(const std::string& part) {
    std::lock_guard lock(mutex);
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::filesystem::path ini;
  std::mutex mutex;
  std::vector<std::string> log;
};

TEST_F(CopiesTest, CloseDownNeedsTheSecretThenWarnsAndClosesTheOtherCopy) {
  SET_SYSTABLE_VALUE(net::kCloseDownSecretSetting, kSecret);
  // The second copy: its frame's close-down server and windows.
  ui::ScriptedEventSource other;
  std::string warningShown, closeDownShown;
  other.check([&](ui::Window& w) { warningShown = w.title + ": " + w["Message"].text; })
      .press("OK")
      .check([&](ui::Window& w) { closeDownShown = w.title + ": " + w["Message"].text; })
      .press("OK");
  // Atomic because the other copy's server sets it while this test polls it.
  std::atomic<bool> frameClosed{false};
  desktop::RemoteCloseDown copy;
  copy.server().warningTimer = 0;
  copy.server().closeDownTimer = 0;
  ASSERT_TRUE(copy.start(
      "VOKSQL", "Bob at desk 2", [&] { frameClosed = true; }, loopback(), &other));

  // A request proved with a guessed secret is refused by the copy: no window, no close.
  net::CloseRequest forged{"CLOSE", net::kCloseDownService, "", "bye", net::serverClock(), {}};
  ASSERT_TRUE(net::sendFrame("127.0.0.1", copy.server().self().port, net::signRequest(forged, "guessed")));
  // Waiting for the log line proves that the request arrived. Without it, the two checks below
  // could pass merely because nothing had been handled yet.
  ASSERT_TRUE(test::waitUntil([&] { return logged("request refused"); }));
  EXPECT_TRUE(other.opened().empty());
  EXPECT_FALSE(frameClosed);

  // This copy's close-down window, with the office's secret.
  std::vector<std::string> listed;
  // These steps are only queued here and run inside CloseApp. The wait after each send holds this
  // window until the other copy has finished, so its warning is closed before the close request
  // goes out.
  script
      .check([&](ui::Window& w) {
        for (const auto& r : w.listOf(w["List"]).rows) listed.push_back(r.texts());
      })
      .press("WarnSelection")  // nothing marked: nothing sent
      .chooseText("List", "Bob at desk 2")
      .type("Warning", "Save your work now please")
      .press("WarnSelection")
      .check([&](ui::Window&) { EXPECT_TRUE(test::waitUntil([&] { return other.closed().size() == 1; })); })
      .press("CloseSelection")
      .answer("Close Down Applications", Button::Yes)
      .check([&](ui::Window&) { EXPECT_TRUE(test::waitUntil([&] { return frameClosed.load(); })); })
      .press("Close");
  CloseApp();
  expectCleanRun();
  // Stopped before the strings filled in by the other copy's checks are read.
  copy.stop();
  ASSERT_EQ(listed.size(), 1u);
  // The 13 characters of the name and a bar on each side make 15; the rest of the row is not
  // compared.
  EXPECT_EQ(listed[0].substr(0, 15), "|Bob at desk 2|");
  EXPECT_EQ(script.messages()[0].text, " Are you sure you want to close down| these selected applications?");
  EXPECT_EQ(warningShown, "Warning: Save your work now please");
  EXPECT_EQ(closeDownShown, "Close Down: For maintenance reasons this program needs to be closed down.");
  EXPECT_TRUE(frameClosed);
  EXPECT_EQ(IniFile(ini).fetch("NetCloseAnApp_vok", "Warning Message"), "Save your work now please");
}

TEST_F(CopiesTest, AnsweringNoSendsNothingAndTheWarningTextIsStillKept) {
  SET_SYSTABLE_VALUE(net::kCloseDownSecretSetting, kSecret);
  ui::ScriptedEventSource other;
  std::atomic<bool> frameClosed{false};
  desktop::RemoteCloseDown copy;
  ASSERT_TRUE(copy.start(
      "VOKSQL", "Bob at desk 2", [&] { frameClosed = true; }, loopback(), &other));
  // The pause gives a wrongly sent request time to arrive, since something that must not happen
  // cannot be waited for. The text is saved even though the answer was No.
  script.type("Warning", "Edited but never sent")
      .press("CloseAll")
      .answer("Close Down Applications", Button::No)
      .idle(200ms)
      .press("Close");
  CloseApp();
  expectCleanRun();
  copy.stop();
  EXPECT_TRUE(other.opened().empty());
  EXPECT_FALSE(frameClosed);
  EXPECT_EQ(IniFile(ini).fetch("NetCloseAnApp_vok", "Warning Message"), "Edited but never sent");
}

TEST_F(CopiesTest, RefreshListsReachTheOtherCopyOnceAndItsOpenLists) {
  desktop::RefreshRelay relay;
  ASSERT_TRUE(relay.start("VOKSQL", loopback()));
  // Declared before the refresh object whose listener uses them, so the mutex and the list are
  // destroyed after it.
  std::mutex got;
  std::vector<std::string> otherLists;
  net::NetRefresh other;
  other.setListener([&](const std::string& l) {
    std::lock_guard lock(got);
    otherLists.push_back(l);
  });
  ASSERT_TRUE(other.start("VOKSQL", loopback()));
  auto otherSaw = [&] {
    std::lock_guard lock(got);
    return otherLists;
  };

  // Sent here: processed once here, and once by the other copy.
  auto before = ThisNetRefresh.received();
  users::sendRefresh(users::kSysuserRefreshList);
  ASSERT_TRUE(test::waitUntil([&] { return otherSaw().size() == 1; }));
  EXPECT_EQ(otherSaw()[0], "|SYSUSER|BRANCHES|");
  EXPECT_EQ(ThisNetRefresh.received(), before + 1);

  // Sent by the other copy: this copy's open list of system users reads its rows again.
  std::size_t rowsBefore = 0, rowsAfter = 0;
  // The row is inserted with plain SQL before the list is sent, so reading again finds it: 2 rows
  // become 3. waitPosted allows up to three seconds for the refresh to reach the window before the
  // rows are counted.
  script.check([&](ui::Window& w) { rowsBefore = w.listOf(w["List"]).rows.size(); })
      .check([&](ui::Window&) {
        sql("INSERT INTO sysuser (LOGIN, NAME) VALUES ('zed', 'Zed Newcomer')");
        other.send("|SYSUSER|");
      })
      .waitPosted(3s)
      .check([&](ui::Window& w) { rowsAfter = w.listOf(w["List"]).rows.size(); })
      .press("Close");
  BrowseSYSUSER();
  expectCleanRun();
  relay.stop();
  EXPECT_EQ(rowsBefore, 2u);
  EXPECT_EQ(rowsAfter, 3u);
}

}  // namespace
