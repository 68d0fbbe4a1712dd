/*
 * Lets a test run the desktop frame with nobody at the keyboard. FrameTest prepares the state
 * before each test and puts LoginAnswers in place of the login kit's windows; the test queues its
 * answers, runs the frame and then reads what was asked. KitRights is not part of the fixture: a
 * test that needs real rights creates one for as long as the frame runs. A derived fixture must
 * call FrameTest's SetUp before its own steps.
 */
#pragma once
// What the frame tests share: a database with every table, a scratch directory holding
// the connection settings and "VOK.INI", the login kit with an administrator and a
// clerk, login windows that answer from a list, and a rights provider that asks the
// login kit (as the desktop's does).
#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/frame/app_name.h"
#include "desktop/frame/listen_options.h"
#include "platform/base/ini_file.h"
#include "platform/db/connection.h"
#include "platform/security/kit_dialogs.h"
#include "platform/security/login_kit.h"
#include "platform/security/operator_admin.h"
#include "platform/security/secwin_api.h"
#include "platform/ui/rights.h"
#include "services/settings/connect_to_mysql.h"
#include "tests/services_core/server_settings.h"
#include "tests/services_core/service_test_support.h"
#include "tests/ui/ui_test_support.h"

namespace vok::test {

inline constexpr const char* kAdminPass = "first-Start-42";
inline constexpr const char* kClerkPass = "clerk-Desk-77";

// The login window: each question takes the next answer (none: cancelled).
class LoginAnswers : public security::KitDialogs {
 public:
  void add(std::string login, std::string password) { answers_.emplace_back(std::pair{login, password}); }
  // The question is recorded before the queue is looked at, so a cancelled one counts too. A wrong
  // password followed by the right one leaves two entries: the first problem is empty, the second
  // tells of the refusal.
  bool askLogin(std::string_view caption, std::string_view problem, std::string& login,
                std::string& password) override {
    std::lock_guard lock(mutex_);
    captions.emplace_back(caption);
    problems.emplace_back(problem);
    if (answers_.empty()) return false;
    std::tie(login, password) = answers_.front();
    answers_.pop_front();
    return true;
  }
  bool askUnlock(std::string_view, std::string_view, std::string&) override { return false; }
  bool askPasswordChange(std::string_view, std::string&, std::string&, std::string&) override {
    return false;
  }
  void showOperators(security::LoginHandle) override {}
  void showLoggedIn(const std::vector<security::LoggedIn>&) override {}
  void editRights(security::LoginHandle, std::string_view, std::string_view) override {}

  // Both grow together, so the same index means the same question.
  std::vector<std::string> captions, problems;

 private:
  std::mutex mutex_;
  std::deque<std::pair<std::string, std::string>> answers_;
};

// Registers itself while it lives. The destructor sets null and not an earlier provider, so keep
// one at a time.
class KitRights : public ui::RightsProvider {
 public:
  KitRights() { ui::setRightsProvider(this); }
  ~KitRights() override { ui::setRightsProvider(nullptr); }
  std::uint32_t allowed(std::string_view procedure) override {
    return ds_Allowed(security::appLoginHandle(), procedure);
  }
  void editRights(std::string_view procedure, std::string_view names) override {
    ds_SetAccess(security::appLoginHandle(), procedure, names);
  }
};

// The one-second heartbeat keeps tests that wait for a peer's next heartbeat short.
inline net::ListenOptions loopback() {
  net::ListenOptions o;
  o.bindAddress = "127.0.0.1";
  o.advertisedHost = "127.0.0.1";
  o.heartbeatSeconds = 1;
  return o;
}

class FrameTest : public ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    // The operators must be gone before the first administrator can be created below.
    emptyTables({"SECOPERATOR", "SECRIGHT", "SECSESSION", "SECPROCEDURE", "SYSUSER", "NETPEER", "CONFIG"});
    keep_ = db::Connection::defaultConnectionString();
    IniFile ini(services::connectionIniPath());
    services::writeConnectionSettings(ini, serverSettings());
    security::OperatorDetails admin{"admin", "Ada", "Admin", "ada@example.com", "", true, true};
    ASSERT_EQ(security::createFirstAdministrator(admin, kAdminPass), security::KitStatus::Ok);
    adminHandle = security::login("admin", kAdminPass, "TEST").handle;
    ASSERT_NE(adminHandle, 0);
    security::OperatorDetails clerk{"clerk", "Carl", "Clerk", "", "", true, false};
    // Adding the clerk takes the administrator's handle, hence the login before it.
    ASSERT_EQ(security::addOperator(adminHandle, clerk, kClerkPass, &clerkId), security::KitStatus::Ok);
    security::setKitDialogs(&login);
    AppNameDesc = "VOKSQL";
    desktop::setDesktopListenOptions(loopback());
  }
  void TearDown() override {
    // The kit holds a pointer to a member of this fixture, so it is cleared before the fixture is
    // destroyed.
    security::setKitDialogs(nullptr);
    security::logout(adminHandle);
    db::Connection::setDefaultConnectionString(keep_);
    ScriptedTest::TearDown();
  }

  ScratchDirectory scratch;
  LoginAnswers login;
  // The test's own session, separate from the one the frame opens for its operator.
  security::LoginHandle adminHandle = 0;
  std::uint32_t clerkId = 0;

 private:
  std::string keep_;
};

}  // namespace vok::test
