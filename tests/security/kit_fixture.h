#pragma once
// Shared set-up of the login-kit tests: a database with every table, emptied kit
// tables, a first administrator and helpers to add operators and log in.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/error_object.h"
#include "platform/db/statement.h"
#include "platform/security/device_mark.h"
#include "platform/security/login_kit.h"
#include "platform/security/operator_admin.h"
#include "platform/security/password_hash.h"
#include "tests/support/dictionary_db.h"
#include "tests/support/temp_folder.h"

namespace vok::test {

inline constexpr const char* kAdminPassword = "first-Start-42";

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These tests are about the kit's rules, not the hashing's cost: the cheapest Argon2id
    // keeps them quick (a test about the cost raises it again).
    security::setHashCost(security::lowestHashCost());
    // This desktop's login marks are the test's own: none left by another test or run.
    marks_ = std::make_unique<TempFolder>("vok-marks");
    security::setMarkFolder(marks_->path);
    emptyTables({"SECOPERATOR", "SECRIGHT", "SECSESSION", "SECPROCEDURE", "SECLOGINFAIL"});
    security::SessionStore::setExpirySeconds(600);
    security::OperatorDetails admin{"admin", "Ada", "Admin", "ada@example.com", "", true, true};
    ASSERT_EQ(security::createFirstAdministrator(admin, kAdminPassword), security::KitStatus::Ok);
    adminHandle = security::login("admin", kAdminPassword, "TEST").handle;
    ASSERT_NE(adminHandle, 0);
  }

  void TearDown() override { security::setHashCost(security::interactiveHashCost()); }

  // Adds an operator (by the administrator) and returns its number.
  std::uint32_t addOperator(const std::string& login, const std::string& password, bool admin = false,
                            const std::string& branch = "", const std::string& email = "") {
    std::uint32_t id = 0;
    security::OperatorDetails d{login, "First", "Last", email, branch, true, admin};
    EXPECT_EQ(security::addOperator(adminHandle, d, password, &id), security::KitStatus::Ok) << login;
    return id;
  }

  static void sql(const std::string& statement, const std::vector<db::Param>& params = {}) {
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(c.execute(statement, params)) << c.lastError().describe();
  }

  security::LoginHandle adminHandle = 0;
  std::unique_ptr<TempFolder> marks_;
};

// Records every message shown while it is installed.
class ShownMessages : public MessageSink {
 public:
  ShownMessages() { previous_ = ErrorManager::current()->setSink(this); }
  ~ShownMessages() override { ErrorManager::current()->setSink(previous_); }
  int show(std::string_view caption, std::string_view text, Icon, unsigned, unsigned defaultButton) override {
    std::lock_guard lock(mutex_);
    shown.push_back(std::string(caption) + ": " + std::string(text));
    return static_cast<int>(defaultButton);
  }
  std::vector<std::string> shown;

 private:
  MessageSink* previous_ = nullptr;
  std::mutex mutex_;
};

}  // namespace vok::test
