#pragma once
// Helpers of the mail and job document tests: rows of `SYSTABLE` and `SYSUSER` put in and
// read back with plain bound statements, and the lines the mail log received.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/statement.h"
#include "services/mail/mail_log.h"

namespace vok::test {

inline void putSetting(const std::string& name, const std::string& value) {
  db::Statement st;
  ASSERT_TRUE(st.run("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES (?, ?)", {name, value}))
      << st.error().describe();
}

// The stored value, or nullopt when there is no row.
inline std::optional<std::string> settingRow(const std::string& name) {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT VARIABLEVALUE FROM systable WHERE VARIABLENAME = ?", {name}))
      << st.error().describe();
  if (!st.fetch()) return std::nullopt;
  return st.text(1).value_or("");
}

inline void putUser(const std::string& login, const std::string& email) {
  db::Statement st;
  ASSERT_TRUE(st.run("INSERT INTO sysuser (LOGIN, NAME, EMAIL_ADDR, BRANCH_ACCESS) VALUES (?, ?, ?, ?)",
                     {login, login, email, "HO"}))
      << st.error().describe();
}

// Collects the mail log's lines while it is installed.
class CapturedMailLog {
 public:
  CapturedMailLog() {
    previous_ = mail::setMailLogSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~CapturedMailLog() { mail::setMailLogSink(previous_); }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mail::MailLogSink previous_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace vok::test
