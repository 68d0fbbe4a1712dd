// The program's login over a working day, on the real server and driven headless: the
// operator's activity keeps the session alive although no window checks rights; a
// session left idle past its expiry shows the lock screen at the next protected window,
// and the operator's password continues the work with a fresh login (a wrong one is
// refused, logging out leaves the window refused).
#include <gtest/gtest.h>

#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "tests/desktop_windows/desktop_fixture.h"

using namespace vok;
using V = std::vector<std::string>;

static auto* const sessionTestEnv = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("dwsession"));

namespace {

constexpr long long kExpiry = 600;

class SessionTest : public test::DesktopTest {
 protected:
  // Moves the session's last sighting `seconds` back, as if nobody had been seen meanwhile.
  static void age(security::LoginHandle h, long long seconds) {
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(c.execute("UPDATE secsession SET LAST_SEEN = LAST_SEEN - ? WHERE HANDLE = ?", {seconds, h}));
  }
  // A window whose procedure needs "Access", with an entry to type into.
  static int protectedWindow() {
    ui::Window w("Protected", {0, 0, 160, 60});
    std::string typed;
    w.entry("Notes", ui::Binding::local(typed), "@s20");
    ui::Control& close = w.button("Close", "&Close");
    ui::WindowManager m("SessionTestWindow", w);
    m.protect(ui::rightNameList({"Access"}));
    m.setCancelControl(&close);
    return m.run();
  }
  // The same window without rights, so that nothing but the operator's typing touches
  // the session.
  static void plainWindow() {
    ui::Window w("Plain", {0, 0, 160, 60});
    std::string typed;
    w.entry("Notes", ui::Binding::local(typed), "@s20");
    ui::Control& close = w.button("Close", "&Close");
    ui::WindowManager m("SessionTestPlain", w);
    m.setCancelControl(&close);
    m.run();
  }
};

TEST_F(SessionTest, ActivityKeepsAnIdleSessionAlive) {
  ASSERT_EQ(security::SessionStore::expirySeconds(), kExpiry);
  age(adminHandle, kExpiry - 100);
  script.expectWindow("Plain")
      .type("Notes", "still here")
      .check([this](ui::Window&) { age(adminHandle, kExpiry - 100); })  // typed, then idle again
      .press("&Close");
  plainWindow();
  expectCleanRun();
  // Without the typing the session would now be unseen for longer than the expiry.
  EXPECT_TRUE(security::callerOf(adminHandle));
  EXPECT_EQ(security::liveAppLoginHandle(), adminHandle);
}

TEST_F(SessionTest, AnExpiredSessionShowsTheLockScreenAndContinuesAfterAFreshLogin) {
  age(adminHandle, kExpiry + 100);
  script.expectWindow("Screen Locked")
      .check([](ui::Window& w) { EXPECT_EQ(w["Problem"].text, security::kSessionExpiredText); })
      .type("Password", "wrong-password")
      .press("&Unlock")
      .expectWindow("Screen Locked")
      .check([](ui::Window& w) { EXPECT_EQ(w["Problem"].text, "login or password wrong"); })
      .type("Password", test::kAdminPassword)
      .press("&Unlock")
      .expectWindow("Protected")
      .type("Notes", "carry on")
      .press("&Close");
  EXPECT_EQ(protectedWindow(), ui::response::Cancelled);
  expectCleanRun();
  EXPECT_EQ(script.titles(), (V{"Screen Locked", "Screen Locked", "Protected"}));
  EXPECT_TRUE(script.messages().empty()) << script.messages()[0].caption;
  security::LoginHandle renewed = security::appLoginHandle();
  EXPECT_NE(renewed, 0);
  EXPECT_NE(renewed, adminHandle);
  EXPECT_EQ(security::currentLogin(renewed), "admin");
  EXPECT_FALSE(security::callerOf(adminHandle));
  EXPECT_EQ(everythingShown().find(test::kAdminPassword), std::string::npos);
}

TEST_F(SessionTest, LoggingOutAtTheExpiredLockScreenLeavesTheWindowRefused) {
  age(adminHandle, kExpiry + 100);
  script.expectWindow("Screen Locked").press("&Log Out").answer("AccessRestricted", Button::Ok);
  EXPECT_EQ(protectedWindow(), ui::response::Cancelled);
  expectCleanRun();
  EXPECT_EQ(script.titles(), V{"Screen Locked"});
  EXPECT_EQ(security::appLoginHandle(), 0);
}

TEST_F(SessionTest, AScreenLockedPastTheExpiryUnlocksWithAFreshLogin) {
  script.expectWindow("Screen Locked")
      .check([this](ui::Window&) { age(adminHandle, kExpiry + 100); })  // away for lunch
      .type("Password", test::kAdminPassword)
      .press("&Unlock");
  EXPECT_TRUE(ds_LockScreen(adminHandle));
  expectCleanRun();
  EXPECT_NE(security::appLoginHandle(), adminHandle);
  EXPECT_EQ(security::currentLogin(security::appLoginHandle()), "admin");
  EXPECT_FALSE(security::isLocked(security::appLoginHandle()));
}

}  // namespace
