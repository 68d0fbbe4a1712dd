#pragma once
// What the desktop window tests share: a private database with every table, window
// positions in an INI file of the test's own, the desktop's windows and the login
// kit's rights installed, a first administrator logged in as the program's login, and
// a scripted event source on the test's thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/windows/desktop_windows.h"
#include "platform/db/statement.h"
#include "platform/security/device_mark.h"
#include "platform/security/login_kit.h"
#include "platform/security/operator_admin.h"
#include "platform/security/rights.h"
#include "platform/security/secwin_api.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/support/dictionary_db.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"

namespace vok::test {

inline constexpr const char* kAdminPassword = "first-Start-42";
inline constexpr const char* kClerkPassword = "clerk-Pass-77";

class DesktopTest : public ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    // This desktop's login marks are the test's own: none left by another test or run.
    marks_ = std::make_unique<TempFolder>("vok-marks");
    security::setMarkFolder(marks_->path);
    emptyTables({"SECOPERATOR", "SECRIGHT", "SECSESSION", "SECPROCEDURE", "SECLOGINFAIL"});
    security::SessionStore::setExpirySeconds(600);
    security::OperatorDetails admin{"admin", "Ada", "Admin", "ada@example.com", "", true, true};
    ASSERT_EQ(security::createFirstAdministrator(admin, kAdminPassword), security::KitStatus::Ok);
    adminHandle = security::login("admin", kAdminPassword, "TEST").handle;
    ASSERT_NE(adminHandle, 0);
    security::OperatorDetails clerk{"clerk", "Carl", "Clerk", "carl@example.com", "", true, false};
    ASSERT_EQ(security::addOperator(adminHandle, clerk, kClerkPassword, &clerkId), security::KitStatus::Ok);
    clerkHandle = security::login("clerk", kClerkPassword, "TEST").handle;
    ASSERT_NE(clerkHandle, 0);
    security::setAppLoginHandle(adminHandle);
    desktop::installDesktopWindows();
  }
  void TearDown() override {
    desktop::uninstallDesktopWindows();
    security::setAppLoginHandle(0);
    ScriptedTest::TearDown();
  }

  // Every value shown in every recorded window snapshot.
  std::string everythingShown() const {
    std::string all;
    for (const auto& list : {script.opened(), script.closed()})
      for (const auto& w : list)
        for (const auto& c : w.controls) all += c.value + "\n" + c.text + "\n";
    return all;
  }

  static void sql(const std::string& statement) {
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(c.execute(statement)) << c.lastError().describe();
  }

  security::LoginHandle adminHandle = 0, clerkHandle = 0;
  std::uint32_t clerkId = 0;
  std::unique_ptr<TempFolder> marks_;
};

}  // namespace vok::test
