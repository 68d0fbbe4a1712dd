#include "platform/security/login_throttle.h"

#include <string>

#include "platform/db/statement.h"

namespace vok::security {

namespace {

// The counter goes up only while the row is not held back; the assignments run left to
// right, so the count is reset from the old time of the last failure.
std::string countingUpdate(const char* table, const char* keyColumn) {
  return std::string("UPDATE ") + table +
         " SET FAILED_LOGINS = LEAST(IF(LAST_FAILED < UNIX_TIMESTAMP() - ?, 0, FAILED_LOGINS) + 1, 65535), "
         "LAST_FAILED = UNIX_TIMESTAMP() WHERE " +
         keyColumn + " = ? AND NOT (FAILED_LOGINS >= ? AND LAST_FAILED > UNIX_TIMESTAMP() - ?)";
}

CheckGrant count(const char* table, const char* keyColumn, const db::Param& key) {
  db::Statement st;
  if (!st.run(countingUpdate(table, keyColumn),
              {kFailuresForgottenSeconds, key, static_cast<long long>(kFailuresBeforeHold), kHoldSeconds}))
    return CheckGrant::DbError;
  return st.rowsAffected() > 0 ? CheckGrant::Granted : CheckGrant::HeldBack;
}

}  // namespace

CheckGrant grantOperatorCheck(std::uint32_t operatorId) { return count("secoperator", "ID", operatorId); }

CheckGrant grantUnknownNameCheck(std::string_view login) {
  auto& c = db::Connection::forThread();
  // Old names go first, so guessing at random names cannot fill the table.
  if (!c.execute("DELETE FROM secloginfail WHERE LAST_FAILED < UNIX_TIMESTAMP() - ?",
                 {kFailuresForgottenSeconds}) ||
      !c.execute("INSERT INTO secloginfail (LOGIN, FAILED_LOGINS, LAST_FAILED) VALUES (?, 0, 0) "
                 "ON DUPLICATE KEY UPDATE LOGIN = LOGIN",
                 {std::string(login)}))
    return CheckGrant::DbError;
  return count("secloginfail", "LOGIN", std::string(login));
}

void clearUnknownNameFailures(std::string_view login) {
  auto& c = db::Connection::forThread();
  if (!c.execute("DELETE FROM secloginfail WHERE LOGIN = ?", {std::string(login)})) {
    // The count is forgotten a day after its last failure anyway.
  }
}

}  // namespace vok::security
