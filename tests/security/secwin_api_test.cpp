// The kit's classic operations driven through scripted dialogs, as the windows will
// drive them: the login window's tries, the lock screen, the password change, the
// operator list, the rights editor and the "AccessRestricted" message.
#include "platform/security/secwin_api.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/security/kit_dialogs.h"
#include "platform/security/kit_messages.h"
#include "platform/security/rights.h"
#include "tests/security/kit_fixture.h"

using namespace vok;
using namespace vok::security;

// Runs the ds_ operations with no real window: the fixture installs ScriptedDialogs as the kit's
// dialogs, and each question takes the next prepared answer from a queue. The dialogs record the
// problem text shown with each question and the windows opened, so a test can check both the
// outcome and what the operator saw. Answers must be queued before the operation is called, since
// an empty queue counts as a cancel.
static auto* const secwinApiTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("secwin"));

namespace {

// Answers each question with the next scripted answer; no answer left = cancel.
class ScriptedDialogs : public KitDialogs {
 public:
  // One inner list per question, its values in the order of the dialog's fields, such as login and
  // then password.
  std::deque<std::vector<std::string>> answers;
  std::vector<std::string> problems;
  std::vector<std::string> opened;

  bool next(std::string_view problem, std::vector<std::string*> out) {
    // Recorded before the queue is checked, so a cancelled question leaves its problem text here
    // too.
    problems.emplace_back(problem);
    if (answers.empty()) return false;
    auto a = answers.front();
    answers.pop_front();
    // Stops at the shorter of the two lists; a field without a scripted value keeps what the
    // caller put in it.
    for (std::size_t i = 0; i < out.size() && i < a.size(); ++i) *out[i] = a[i];
    return true;
  }
  bool askLogin(std::string_view, std::string_view problem, std::string& login,
                std::string& password) override {
    return next(problem, {&login, &password});
  }
  bool askUnlock(std::string_view name, std::string_view problem, std::string& password) override {
    opened.push_back("unlock " + std::string(name));
    return next(problem, {&password});
  }
  bool askPasswordChange(std::string_view problem, std::string& o, std::string& n, std::string& c) override {
    return next(problem, {&o, &n, &c});
  }
  void showOperators(LoginHandle) override { opened.push_back("operators"); }
  void showLoggedIn(const std::vector<LoggedIn>& l) override {
    opened.push_back("logged in " + std::to_string(l.size()));
  }
  void editRights(LoginHandle, std::string_view p, std::string_view) override {
    opened.push_back("rights " + std::string(p));
  }
};

class SecwinApiTest : public test::KitTest {
 protected:
  void SetUp() override {
    test::KitTest::SetUp();
    // The kit is handed a pointer to a member of this fixture, so TearDown must take it back
    // before the fixture is destroyed.
    setKitDialogs(&dialogs);
  }
  void TearDown() override {
    setKitDialogs(nullptr);
    // The login window sets this handle outside the fixture; without the reset the next test would
    // start with it.
    setAppLoginHandle(0);
  }
  ScriptedDialogs dialogs;
};

TEST_F(SecwinApiTest, LoginWindowGivesThreeTriesAndKeepsTheHandle) {
  addOperator("clerk", "right-password");
  dialogs.answers = {{"clerk", "wrong"}, {"clerk", "right-password"}};
  std::int32_t h = ds_LoginText("VOKSQL | Main", "", "", 96);
  ASSERT_NE(h, 0);
  EXPECT_EQ(vok::security::appLoginHandle(), h);
  // The first question carries no problem; the second shows why the first answer failed.
  EXPECT_EQ(dialogs.problems, (std::vector<std::string>{"", "login or password wrong"}));
  EXPECT_EQ(ds_CurrentLogin(h), "clerk");
  EXPECT_EQ(ds_CurrentName(h), "First Last");
  ds_Logout(h);
  EXPECT_EQ(vok::security::appLoginHandle(), 0);
  EXPECT_EQ(ds_CurrentLogin(h), "");

  // The fourth answer is correct, so a result of 0 shows that the window stopped asking after the
  // third.
  dialogs.answers = {{"clerk", "a"}, {"clerk", "b"}, {"clerk", "c"}, {"clerk", "right-password"}};
  EXPECT_EQ(ds_LoginText("VOKSQL | Main"), 0);  // three tries only
  // The unused fourth answer is still queued and would log the clerk in, so it must go before the
  // cancel is tried.
  dialogs.answers.clear();
  EXPECT_EQ(ds_LoginText("VOKSQL | Main"), 0);  // cancelled
}

TEST_F(SecwinApiTest, LockScreenHoldsUntilThePasswordOrALogOut) {
  addOperator("clerk", "right-password");
  std::int32_t h = login("clerk", "right-password", "VOKSQL").handle;
  dialogs.answers = {{"wrong"}, {"right-password"}};
  EXPECT_TRUE(ds_LockScreen(h));
  EXPECT_EQ(dialogs.opened.front(), "unlock First Last");
  EXPECT_EQ(dialogs.problems, (std::vector<std::string>{"", "login or password wrong"}));
  EXPECT_FALSE(isLocked(h));

  dialogs.answers.clear();  // the operator logs out from the lock screen
  // With no answer queued the unlock question is cancelled, which ends the login: the handle no
  // longer names anyone.
  EXPECT_FALSE(ds_LockScreen(h));
  EXPECT_EQ(ds_CurrentLogin(h), "");
}

TEST_F(SecwinApiTest, PasswordChangeWindowRetriesUntilAccepted) {
  addOperator("clerk", "right-password");
  std::int32_t h = login("clerk", "right-password", "VOKSQL").handle;
  dialogs.answers = {{"right-password", "tiny", "tiny"}, {"right-password", "longer-one", "longer-one"}};
  EXPECT_TRUE(ds_changepassword(h));
  EXPECT_EQ(dialogs.problems.back(), "password too short (at least 8 characters)");
  // A fresh login with the new password shows that the change was stored, not just accepted by the
  // window.
  EXPECT_EQ(login("clerk", "longer-one", "VOKSQL").status, KitStatus::Ok);
}

TEST_F(SecwinApiTest, AdministratorWindowsAreRefusedToOthersWithAccessRestricted) {
  addOperator("clerk", "right-password", false, "SYD", "clerk@example.com");
  std::int32_t clerk = login("clerk", "right-password", "VOKSQL").handle;
  test::ShownMessages messages;
  ds_operatorbrowse(clerk);
  ds_SetAccess(clerk, "CloseApp", "Access");
  ds_SecwinMessage("AccessRestricted");
  EXPECT_TRUE(dialogs.opened.empty());
  // One message comes from each of the two refused windows and the third from the direct
  // ds_SecwinMessage call; all three must read the same.
  ASSERT_EQ(messages.shown.size(), 3u);
  for (const auto& m : messages.shown)
    EXPECT_EQ(m, std::string(kAccessRestrictedCaption) + ": " + kAccessRestrictedText);
  // The refused ds_SetAccess still declared the procedure's right names; the administrator's call
  // comes later.
  EXPECT_EQ(declaredRightNames("CloseApp"), joinRightNames({"Access"}));

  ds_operatorbrowse(adminHandle);
  ds_SetAccess(adminHandle, "CloseApp", "Access");
  ds_CurrentlyLoggedIn(adminHandle);
  EXPECT_EQ(dialogs.opened, (std::vector<std::string>{"operators", "rights CloseApp", "logged in 2"}));

  DS_USERQUEUE queue;
  // The clerk, though no administrator, gets the full list of two, with the administrator at index
  // 0.
  EXPECT_EQ(ds_UsersEx(clerk, queue), 2);
  EXPECT_EQ(queue[1].LOGIN, "clerk");
  EXPECT_EQ(queue[1].BRANCH, "SYD");
  EXPECT_EQ(queue[1].EMAIL, "clerk@example.com");
  EXPECT_EQ(queue[0].USERGROUP, "Administrators");
  EXPECT_EQ(ds_UsersEx(0, queue), 0);
  // Declaring the names gave nobody a right: the clerk's mask for CloseApp is still 0.
  EXPECT_EQ(ds_Allowed(clerk, "CloseApp"), 0u);
  EXPECT_EQ(ds_Allowed(adminHandle, "CloseApp"), kEveryRight);
}

}  // namespace
