#include "platform/security/login_throttle.h"

#include <sodium.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/database_lock.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/security/device_mark.h"
#include "platform/security/password_hash.h"

namespace vok::security {

namespace {

// A row's name: a hash of what it counts (never a text typed for a name that is no user).
std::string rowName(std::string_view kind, std::string_view what) {
  const std::string text = std::string(kind) + "\n" + std::string(what);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// The named lock of the count's slot `k`: held by a check in flight.
std::string slotName(const std::string& countKey, int k) {
  return "loginhold/" + countKey.substr(0, 16) + "/" + std::to_string(k);
}

// The failures a row (`row` its name in the statement, or empty) still holds, one fading
// every kHoldSeconds (the statement's parameter) since its last change.
std::string stillCounted(const std::string& row = {}) {
  return "GREATEST(0, CAST(" + row + "FAILED_LOGINS AS SIGNED) - FLOOR((UNIX_TIMESTAMP() - CAST(" + row +
         "LAST_FAILED AS SIGNED)) / ?))";
}

// What a check writes in its rows: it makes them ready (a forgotten count starts again
// from nothing), counts a failure or forgets the failures after a good password.
enum class Step : long long { Ready = 0, Failed = 1, Passed = -1 };

// Runs a statement of the counts, again when the server chose it as a deadlock's victim:
// checks of one name arriving at once write the same new rows.
bool counted(const std::string& sql, const std::vector<db::Param>& params) {
  auto& c = db::Connection::forThread();
  for (int tries = 1;; ++tries) {
    if (c.execute(sql, params)) return true;
    // Inside a caller's transaction the victim's whole work was undone: not ours to redo.
    if (c.lastError().kind != db::ErrorKind::Deadlock || c.inTransaction() || tries == 5) return false;
  }
}

// One statement for each step, so a row that went meanwhile is simply made again. The
// failures are worked out before the time is changed (the server assigns in order).
bool write(Step step, const std::string& countKey, const std::string& loginKey) {
  const long long first = step == Step::Failed ? 1 : 0;
  std::string sql =
      "INSERT INTO secloginfail (LOGIN, FAILED_LOGINS, LAST_FAILED) VALUES (?, ?, UNIX_TIMESTAMP())";
  std::vector<db::Param> params{countKey, first};
  if (!loginKey.empty()) {
    sql += ", (?, ?, UNIX_TIMESTAMP())";
    params.insert(params.end(), {loginKey, first});
  }
  sql += " ON DUPLICATE KEY UPDATE ";
  const std::string still = stillCounted();
  switch (step) {
    case Step::Failed:
      sql += "FAILED_LOGINS = LEAST(" + still + " + 1, ?), LAST_FAILED = UNIX_TIMESTAMP()";
      params.insert(params.end(), {kHoldSeconds, static_cast<long long>(kMostFailuresCounted)});
      break;
    case Step::Passed:
      sql += "FAILED_LOGINS = 0, LAST_FAILED = UNIX_TIMESTAMP()";
      break;
    case Step::Ready:
      // A row whose failures have all faded starts again from now, so the clearing of
      // old rows leaves it alone while it is in use.
      sql += "FAILED_LOGINS = IF(" + still +
             " = 0, 0, FAILED_LOGINS), LAST_FAILED = IF(FAILED_LOGINS = 0, UNIX_TIMESTAMP(), LAST_FAILED)";
      params.push_back(kHoldSeconds);
      break;
  }
  return counted(sql, params);
}

// A few of the oldest rows go first, found by the time's index, so guessing from ever
// new addresses cannot fill the table and no check reads more than a few rows (a check
// makes at most two). The rows this check counts in are stamped now, so the clearing of
// another check at the same moment never takes them away before they are read.
bool rowsReady(const std::string& countKey, const std::string& loginKey) {
  return counted(
             "DELETE FROM secloginfail WHERE LAST_FAILED < UNIX_TIMESTAMP() - ? ORDER BY LAST_FAILED LIMIT 8",
             {kFailuresForgottenSeconds}) &&
         write(Step::Ready, countKey, loginKey);
}

// What holds a check back now.
struct Room {
  bool rowsGone = false;   // cleared meanwhile: made again at the next round
  bool held = false;       // the count or the user has had its failures and waits for them to fade
  long long free = 0;      // checks of the count that may be in flight at once now
  long long inFlight = 0;  // checks of the count in flight (the asking one's own included)
};

// The checks in flight are read before the failures, each in a statement of its own: a
// check that ended is counted as a failure before its slot is let go, so it is seen
// either in flight or among the failures, never missed.
std::optional<Room> roomOf(const std::string& countKey, const std::string& loginKey,
                           const std::string& addressKey) {
  Room room;
  for (int k = 0; k < kFailuresBeforeHold; ++k) {
    const std::optional<bool> used = db::DatabaseLock::heldByAnyone(slotName(countKey, k));
    if (!used) return std::nullopt;
    room.inFlight += *used;
  }
  db::Statement st;
  if (!st.run("SELECT " + stillCounted("c.") + " AS COUNT_FAILED, COALESCE(" + stillCounted("u.") +
                  " >= ?, 0) AS USER_HELD, COALESCE(" + stillCounted("a.") +
                  " >= ?, 0) AS ADDRESS_HELD FROM secloginfail c LEFT JOIN secloginfail u ON u.LOGIN = ? "
                  "LEFT JOIN secloginfail a ON a.LOGIN = ? WHERE c.LOGIN = ?",
              {kHoldSeconds, kHoldSeconds, static_cast<long long>(kFailuresOfOneLogin), kHoldSeconds,
               static_cast<long long>(kFailuresBeforeHold), loginKey.empty() ? std::string("-") : loginKey,
               addressKey.empty() ? std::string("-") : addressKey, countKey}))
    return std::nullopt;
  if (!st.fetch()) {
    room.rowsGone = true;
    return room;
  }
  const long long failed = db::integerOf(st, "COUNT_FAILED").value_or(kFailuresBeforeHold);
  room.free = failed < kFailuresBeforeHold ? kFailuresBeforeHold - failed : 0;
  room.held = room.free == 0 || db::integerOf(st, "USER_HELD").value_or(1) != 0 ||
              db::integerOf(st, "ADDRESS_HELD").value_or(1) != 0;
  return room;
}

// Takes the first free slot of the count; null when every slot is in use.
std::unique_ptr<db::DatabaseLock> takeSlot(const std::string& countKey) {
  for (int k = 0; k < kFailuresBeforeHold; ++k) {
    // A slot lost with a connection made again is simply no longer counted.
    auto slot = std::make_unique<db::DatabaseLock>(slotName(countKey, k), 0, [] {});
    if (slot->held()) return slot;
  }
  return nullptr;
}

}  // namespace

CheckInFlight::CheckInFlight() = default;

CheckInFlight::~CheckInFlight() { end(false); }

void CheckInFlight::passed() { end(true); }

void CheckInFlight::end(bool passed) {
  if (!slot_) return;
  // The count is written before the slot is let go: whoever finds the slot free finds the
  // failure counted. A good password forgets only a mark's failures: those counted at an
  // address may be a stranger's there as much as the user's, and a user's are guesses
  // from elsewhere; they fade.
  if (!passed || byMark_) {
    if (!write(passed ? Step::Passed : Step::Failed, countKey_, passed ? std::string() : loginKey_)) {
      // Nothing more to do: the check is no longer in flight once its slot goes.
    }
  }
  slot_.reset();
}

CheckGrant grantPasswordCheck(const Asker& asker, CheckInFlight& check) {
  if (!sodiumReady()) return CheckGrant::DbError;
  // A client with the user's own mark is counted under the mark alone. Any other is counted
  // under the user and its address, and the user as a whole, and is held back too while
  // the names that are no user have had their failures at its address (so a name is held
  // back there alike whether it is a user or not); a name that is no user is counted
  // under the address alone.
  const std::string user = lower(std::string(asker.user));
  const std::optional<std::string> number =
      user.empty() || asker.mark.empty() ? std::nullopt : markNumber(asker.mark, user);
  const std::string addressKey = rowName("address", asker.address);
  const std::string countKey = number         ? rowName("mark", *number)
                               : user.empty() ? addressKey
                                              : rowName("pair", user + "\n" + asker.address);
  const std::string loginKey = number || user.empty() ? std::string() : rowName("user", user);
  const std::string alsoAddress = number || user.empty() ? std::string() : addressKey;

  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kCheckTakesAtMost);
  thread_local std::minstd_rand jitter(std::random_device{}());
  for (;;) {
    if (!rowsReady(countKey, loginKey)) return CheckGrant::DbError;
    std::unique_ptr<db::DatabaseLock> slot = takeSlot(countKey);
    const std::optional<Room> room = roomOf(countKey, loginKey, alsoAddress);
    if (!room) return CheckGrant::DbError;
    if (!room->rowsGone) {
      if (room->held) return CheckGrant::HeldBack;
      if (slot && room->inFlight <= room->free) {
        check.countKey_ = countKey;
        check.loginKey_ = loginKey;
        check.byMark_ = number.has_value();
        check.slot_ = std::move(slot);
        return CheckGrant::Granted;
      }
    }
    // Other checks of the count are in flight and take the room: they are running now (a
    // lock of a stopped program is gone), so wait for them to end. The slot goes back
    // meanwhile, so two checks that found each other never wait for each other.
    slot.reset();
    if (std::chrono::steady_clock::now() >= giveUp) return CheckGrant::HeldBack;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 + jitter() % 30));
  }
}

}  // namespace vok::security
