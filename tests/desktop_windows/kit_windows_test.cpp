// The login kit's windows on the real server: the login with its three tries, the
// refusal of a protected window without "Access", the rights editor (Ctrl+F8) whose
// saved mask the next rights check sees, and the operator list adding an operator.
// No password typed into a window ever shows in a snapshot.
#include <gtest/gtest.h>

#include "tests/desktop_windows/desktop_fixture.h"

using namespace vok;
using vok::ui::Key;

// Registers a database named dwkit, then runs the login, password, rights, operator and protected
// windows against scripted input. The fixture supplies an administrator and a clerk, and
// setAppLoginHandle decides whose rights a protected window sees, so it is called before the
// window is run. Tests with one window call use the fixture's script, while those with several
// calls install a source of their own and put the previous one back. Results are then confirmed
// through direct kit calls, not just by what the windows showed.
static auto* const kitWindowsTestEnv = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("dwkit"));

namespace {

class KitWindowsTest : public test::DesktopTest {};

TEST_F(KitWindowsTest, LoginTakesThreeTriesAndRefusesAWrongPassword) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> tries;  // empty password: cancel
    std::string loggedIn;                                    // empty: no login
  } cases[] = {
      {"three wrong passwords", {{"clerk", "wrong-1"}, {"clerk", "wrong-2"}, {"clerk", "wrong-3"}}, ""},
      {"wrong, then right", {{"clerk", "wrong-1"}, {"clerk", test::kClerkPassword}}, "clerk"},
      {"unknown login", {{"nobody", test::kClerkPassword}, {"", ""}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::ScriptedEventSource s;
    ui::EventSource* previous = ui::setEventSource(&s);
    // All tries are queued before the single login call, which works through them one window at a
    // time.
    for (const auto& [login, password] : c.tries) {
      if (password.empty()) {
        s.press("Cancel");
      } else {
        s.type("Login", login).type("Password", password).press("OK");
      }
    }
    std::int32_t handle = ds_LoginText("VOKSQL | Main", "", "", 96);
    ui::setEventSource(previous);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    // The handle must be nonzero exactly when a login name is expected. Three wrong passwords and
    // a cancelled login both give 0.
    EXPECT_EQ(handle != 0, !c.loggedIn.empty());
    if (handle) {
      EXPECT_EQ(ds_CurrentLogin(handle), c.loggedIn);
    }
    auto opened = s.opened();
    // Each try gets a freshly opened window: a wrong password followed by the right one makes two,
    // and three wrong ones make three with no fourth offered. The assertion also guards the
    // indexing below.
    ASSERT_EQ(opened.size(), c.tries.size());
    EXPECT_TRUE(opened[0].control("Problem")->hidden);
    // The first window has nothing to report, so Problem is hidden. Each later one follows a
    // failed try and shows why.
    for (std::size_t i = 1; i < opened.size(); ++i) {
      EXPECT_FALSE(opened[i].control("Problem")->hidden);
      EXPECT_EQ(opened[i].control("Problem")->text, "login or password wrong");
    }
    for (const auto& list : {s.opened(), s.closed()})
      for (const auto& w : list)
        for (const auto& ctl : w.controls) {
          EXPECT_EQ(ctl.value.find("wrong-"), std::string::npos) << ctl.name;
          EXPECT_EQ(ctl.value.find(test::kClerkPassword), std::string::npos) << ctl.name;
        }
    // The session is ended within the pass so that the next case starts without it.
    if (handle) ds_Logout(handle);
  }
}

// Every secret entry is a password entry (a renderer echoes nothing of it, no snapshot
// carries it) and keeps what was typed when it is left: typed first, then the login,
// one OK logs in; the password change takes its three secrets the same way.
TEST_F(KitWindowsTest, EverySecretEntryEchoesNothingAndKeepsItsValueWhenLeft) {
  ui::ScriptedEventSource s;
  ui::EventSource* previous = ui::setEventSource(&s);
  // The password goes in first, so typing the login moves away from the secret entry. The single
  // OK succeeds only if its value survived that.
  s.type("Password", test::kClerkPassword).type("Login", "clerk").press("OK");
  const std::int32_t handle = ds_LoginText("VOKSQL | Main", "", "", 96);
  s.type("NewPassword", "new-Pass-88")
      .type("Confirmation", "new-Pass-88")
      .type("OldPassword", test::kClerkPassword)
      .press("OK");
  // Without a login the password window is not opened at all, and changed stays false.
  const bool changed = handle && ds_changepassword(handle);
  ui::setEventSource(previous);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  EXPECT_NE(handle, 0) << "one OK";
  EXPECT_TRUE(changed);
  EXPECT_EQ(security::login("clerk", "new-Pass-88", "TEST").status, security::KitStatus::Ok);
  // Counting guards against a loop that passes because it found no secret entries. The login
  // window has one and the password change has three, hence at least 4.
  int secrets = 0;
  for (const auto& list : {s.opened(), s.closed()})
    for (const auto& w : list)
      for (const char* name : {"Password", "OldPassword", "NewPassword", "Confirmation"})
        if (const auto* c = w.control(name)) {
          ++secrets;
          EXPECT_TRUE(c->password) << w.title << ": " << name;
          EXPECT_TRUE(c->value.empty()) << w.title << ": " << name;
        }
  EXPECT_GE(secrets, 4);
  if (handle) ds_Logout(handle);
}

TEST_F(KitWindowsTest, ProtectedWindowsRefuseAnOperatorWithoutAccess) {
  security::setAppLoginHandle(clerkHandle);
  struct Case {
    const char* procedure;
    void (*run)();
  } cases[] = {{"SystemHaltScreen", SystemHaltScreen},
               {"CloseApp", CloseApp},
               {"BrowseSYSUSER", BrowseSYSUSER},
               {"RuntimeFileManager", RUNTIMEFILEMANAGER}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    ui::ScriptedEventSource s;
    s.answer("Access Restricted", Button::Ok);
    ui::EventSource* previous = ui::setEventSource(&s);
    // Reset in each pass, so a Cancelled left by the previous window cannot satisfy the check
    // below.
    GLOBALRESPONSE = 0;
    c.run();
    ui::setEventSource(previous);
    // The refusal comes before the window opens, so the message is all the operator meets.
    EXPECT_TRUE(s.opened().empty());
    ASSERT_EQ(s.messages().size(), 1u);
    EXPECT_EQ(s.messages()[0].caption, "Access Restricted");
    EXPECT_EQ(GLOBALRESPONSE, ui::response::Cancelled);
  }
}

TEST_F(KitWindowsTest, RightsEditorSavesAMaskThatTheNextCheckSees) {
  // Bit 0 is the "Access" right. It must be clear at the start, or the saved mask would prove
  // nothing.
  ASSERT_EQ(ds_Allowed(clerkHandle, "SystemHaltScreen") & 1u, 0u);
  std::vector<std::string> hiddenRights;
  // The key is pressed inside the halt window and opens the editor over it. OK therefore saves and
  // closes the editor, and the final Cancel closes the halt window.
  script.key(Key::CtrlF8)
      .expectWindow("Rights: SystemHaltScreen")
      .check([&](ui::Window& w) {
        for (auto& c : w.controls())
          if (c.name.rfind("Right", 0) == 0 && c.hidden) hiddenRights.push_back(c.name);
      })
      .chooseText("List", "clerk")
      .press("Right0")
      .press("OK")
      .press("Cancel");
  SystemHaltScreen();
  expectCleanRun();
  // The 31 hidden boxes and the visible Right0 make 32, one for each bit of the mask.
  EXPECT_EQ(hiddenRights.size(), 31u);  // only "Access" is named
  EXPECT_EQ(ds_Allowed(clerkHandle, "SystemHaltScreen") & 1u, 1u);
  // Rights are held per procedure, so the grant for one window must not reach another.
  EXPECT_EQ(ds_Allowed(clerkHandle, "CloseApp") & 1u, 0u);

  // The clerk now gets the window.
  security::setAppLoginHandle(clerkHandle);
  ui::ScriptedEventSource s;
  s.press("Cancel");
  ui::EventSource* previous = ui::setEventSource(&s);
  SystemHaltScreen();
  ui::setEventSource(previous);
  EXPECT_EQ(s.titles(), std::vector<std::string>{"Set System Halt Flag"});
}

TEST_F(KitWindowsTest, ClerkCannotOpenTheRightsEditor) {
  security::setAppLoginHandle(clerkHandle);
  ASSERT_EQ(security::setRights(adminHandle, clerkId, "SystemHaltScreen", 1u), security::KitStatus::Ok);
  // The clerk may open the halt window, but that right does not extend to its rights editor. The
  // window stays open after the refusal, so Cancel is still needed.
  script.key(Key::CtrlF8).answer("Access Restricted", Button::Ok).press("Cancel");
  SystemHaltScreen();
  expectCleanRun();
  EXPECT_EQ(script.titles(), std::vector<std::string>{"Set System Halt Flag"});
  // The whole mask is compared, so a right added by the refused attempt would show up here.
  EXPECT_EQ(ds_Allowed(clerkHandle, "SystemHaltScreen"), 1u);
}

TEST_F(KitWindowsTest, OperatorListAddsAnOperatorWhoCanLogIn) {
  // The first OK fails on the differing confirmation. The form keeps its other entries, so
  // retyping the confirmation alone is enough for the second OK.
  script.press("Insert")
      .type("Login", "dora")
      .type("FirstName", "Dora")
      .type("Surname", "Despatch")
      .type("Password", "dora-Pass-1")
      .type("Confirmation", "dora-Pass-2")
      .press("OK")
      .answer("Login User Will Be Added", Button::Ok)  // the passwords differ
      .type("Confirmation", "dora-Pass-1")
      .press("OK")
      .check([](ui::Window& w) {
        auto& m = w.listOf(w["List"]);
        EXPECT_GE(m.find(0, "dora"), 0);
      })
      .press("Close");
  ds_operatorbrowse(adminHandle);
  expectCleanRun();
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].text, "the passwords differ");
  // The shared beginning "dora-Pass" covers both the right and the mistyped password.
  EXPECT_EQ(everythingShown().find("dora-Pass"), std::string::npos);
  auto r = security::login("dora", "dora-Pass-1", "TEST");
  EXPECT_EQ(r.status, security::KitStatus::Ok);
  EXPECT_EQ(security::currentName(r.handle), "Dora Despatch");
}

}  // namespace
