#include "platform/security/login_throttle.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::security {

namespace {

std::string update(const char* table, const char* keyColumn, const std::string& set,
                   const std::string& where = {}) {
  return std::string("UPDATE ") + table + " SET " + set + " WHERE " + keyColumn + " = ?" + where;
}

// The counter goes up only while the row is not held back; the assignments run left to
// right, so the count is reset from the old time of the last failure, and the checks in
// flight from the old time the last one began.
std::string countingUpdate(const char* table, const char* keyColumn) {
  return update(
      table, keyColumn,
      "FAILED_LOGINS = LEAST(IF(LAST_FAILED < UNIX_TIMESTAMP() - ?, 0, FAILED_LOGINS) + 1, 65535), "
      "CHECKS_IN_FLIGHT = LEAST(IF(LAST_CHECK < UNIX_TIMESTAMP() - ?, 0, CHECKS_IN_FLIGHT) + 1, 65535), "
      "LAST_FAILED = UNIX_TIMESTAMP(), LAST_CHECK = UNIX_TIMESTAMP()",
      " AND NOT (FAILED_LOGINS >= ? AND LAST_FAILED > UNIX_TIMESTAMP() - ?)");
}

// A check ends: it is no longer in flight, and a good one leaves counted only the other
// checks still in flight (each counted once when it began).
std::string endingUpdate(const char* table, const char* keyColumn) {
  return update(table, keyColumn,
                "CHECKS_IN_FLIGHT = IF(CHECKS_IN_FLIGHT = 0 OR LAST_CHECK < UNIX_TIMESTAMP() - ?, 0, "
                "CHECKS_IN_FLIGHT - 1), "
                "FAILED_LOGINS = IF(? = 1, CHECKS_IN_FLIGHT, FAILED_LOGINS)");
}

// What the row holds back now: whether its count is full, and how many of its checks are
// in flight (read together); nullopt when the database failed.
struct HeldBy {
  bool full = false;
  long long inFlight = 0;
};
std::optional<HeldBy> heldBy(const char* table, const char* keyColumn, const db::Param& key) {
  db::Statement st;
  if (!st.run(std::string("SELECT FAILED_LOGINS >= ? AND LAST_FAILED > UNIX_TIMESTAMP() - ? AS COUNT_FULL, "
                          "IF(LAST_CHECK < UNIX_TIMESTAMP() - ?, 0, CHECKS_IN_FLIGHT) AS IN_FLIGHT FROM ") +
                  table + " WHERE " + keyColumn + " = ?",
              {static_cast<long long>(kFailuresBeforeHold), kHoldSeconds, kCheckTakesAtMost, key}))
    return std::nullopt;
  if (!st.fetch()) return HeldBy{true, 0};  // no row to count in: nothing to wait for
  return HeldBy{db::integerOf(st, "COUNT_FULL").value_or(0) != 0, db::integerOf(st, "IN_FLIGHT").value_or(0)};
}

// Counts a check of the row; a granted one gets in `end` how it ends.
CheckGrant count(const char* table, const char* keyColumn, const db::Param& key,
                 std::function<void(bool passed)>& end) {
  // Long enough for the checks in flight to end; a check that never ends is forgotten
  // kCheckTakesAtMost after the last one began.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kCheckTakesAtMost + 5);
  for (;;) {
    db::Statement st;
    if (!st.run(countingUpdate(table, keyColumn),
                {kFailuresForgottenSeconds, kCheckTakesAtMost, key,
                 static_cast<long long>(kFailuresBeforeHold), kHoldSeconds}))
      return CheckGrant::DbError;
    if (st.rowsAffected() > 0) {
      end = [table, keyColumn, key](bool passed) {
        db::Statement ending;
        if (!ending.run(endingUpdate(table, keyColumn), {kCheckTakesAtMost, passed ? 1LL : 0LL, key})) {
          // Not ended: the check is forgotten kCheckTakesAtMost after the last one began.
        }
      };
      return CheckGrant::Granted;
    }
    // The count was full: of failures, or of checks in flight that may yet prove good.
    const std::optional<HeldBy> held = heldBy(table, keyColumn, key);
    if (!held) return CheckGrant::DbError;
    const bool late = std::chrono::steady_clock::now() >= giveUp;
    if (!held->full && !late) continue;  // checks ended meanwhile: count this one again
    if (held->inFlight == 0 || late) return CheckGrant::HeldBack;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

CheckInFlight::~CheckInFlight() {
  if (end_) end_(false);
}

void CheckInFlight::passed() {
  if (!end_) return;
  end_(true);
  end_ = nullptr;
}

CheckGrant grantOperatorCheck(std::uint32_t operatorId, CheckInFlight& check) {
  return count("secoperator", "ID", operatorId, check.end_);
}

CheckGrant grantUnknownNameCheck(std::string_view login, CheckInFlight& check) {
  auto& c = db::Connection::forThread();
  // Old names go first, so guessing at random names cannot fill the table. The row this
  // check counts in is stamped now (a forgotten one starts again from nothing), so the
  // clearing of another check that arrives at the same moment never takes it away
  // before it is counted: that check would find no row and be held back.
  if (!c.execute("DELETE FROM secloginfail WHERE LAST_FAILED < UNIX_TIMESTAMP() - ?",
                 {kFailuresForgottenSeconds}) ||
      !c.execute(
          "INSERT INTO secloginfail (LOGIN, FAILED_LOGINS, LAST_FAILED) VALUES (?, 0, UNIX_TIMESTAMP()) "
          "ON DUPLICATE KEY UPDATE "
          "FAILED_LOGINS = IF(LAST_FAILED < UNIX_TIMESTAMP() - ?, 0, FAILED_LOGINS), "
          "LAST_FAILED = IF(LAST_FAILED < UNIX_TIMESTAMP() - ?, UNIX_TIMESTAMP(), LAST_FAILED)",
          {std::string(login), kFailuresForgottenSeconds, kFailuresForgottenSeconds}))
    return CheckGrant::DbError;
  return count("secloginfail", "LOGIN", std::string(login), check.end_);
}

}  // namespace vok::security
