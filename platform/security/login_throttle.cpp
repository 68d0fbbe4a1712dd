#include "platform/security/login_throttle.h"

#include <sodium.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/database_lock.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/security/password_hash.h"

namespace vok::security {

namespace {

// The secret the counted names are keyed with: made at random by the first program that
// finds it missing or blank (the key decides the row, so every program must agree on it).
std::optional<std::string> holdSecret() {
  for (int round = 0; round < 2; ++round) {
    {
      db::Statement st;
      if (!st.run("SELECT VARIABLEVALUE FROM systable WHERE VARIABLENAME = ?", {kLoginHoldSecretSetting}))
        return std::nullopt;
      std::string secret = st.fetch() ? db::textOf(st, "VARIABLEVALUE").value_or("") : std::string();
      while (!secret.empty() && secret.back() == ' ') secret.pop_back();
      if (!secret.empty()) return secret;
    }
    // Another program making it at the same moment keeps its own: both then read that.
    if (!db::Connection::forThread().execute(
            "INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES (?, ?) ON DUPLICATE KEY UPDATE "
            "VARIABLEVALUE = IF(TRIM(VARIABLEVALUE) = '', VALUES(VARIABLEVALUE), VARIABLEVALUE)",
            {kLoginHoldSecretSetting, randomHex(32)}))
      return std::nullopt;
  }
  return std::nullopt;
}

std::string keyedHash(const std::string& secret, const std::string& text) {
  unsigned char key[crypto_auth_hmacsha256_KEYBYTES];
  crypto_hash_sha256(key, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(text.data()), text.size(), key);
  char hex[crypto_auth_hmacsha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
  sodium_memzero(key, sizeof key);
  return hex;
}

// The name as the operator table compares logins (blanks cut, letter case ignored).
std::string foldedName(std::string_view login) {
  std::string out(login);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

// The named lock of the pair's slot `k`: held by a check in flight.
std::string slotName(const std::string& pairKey, int k) {
  return "loginhold/" + pairKey.substr(0, 16) + "/" + std::to_string(k);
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

// One statement for each step, so a row that went meanwhile is simply made again.
bool write(Step step, const std::string& pairKey, const std::string& loginKey) {
  const auto n = static_cast<long long>(step);
  const long long first = step == Step::Failed ? 1 : 0;
  return counted(
      "INSERT INTO secloginfail (LOGIN, FAILED_LOGINS, LAST_FAILED) VALUES "
      "(?, ?, UNIX_TIMESTAMP()), (?, ?, UNIX_TIMESTAMP()) ON DUPLICATE KEY UPDATE "
      "FAILED_LOGINS = IF(? < 0, 0, LEAST(IF(LAST_FAILED < UNIX_TIMESTAMP() - ?, 0, FAILED_LOGINS) + ?, "
      "65535)), "
      "LAST_FAILED = IF(? > 0 OR LAST_FAILED < UNIX_TIMESTAMP() - ?, UNIX_TIMESTAMP(), LAST_FAILED)",
      {pairKey, first, loginKey, first, n, kFailuresForgottenSeconds, n, n, kFailuresForgottenSeconds});
}

// Old rows go first, so guessing at random names cannot fill the table (and rows that
// name what was typed, kept by an older release, go too). The rows this check counts in
// are stamped now, so the clearing of another check at the same moment never takes them
// away before they are read.
bool rowsReady(const std::string& pairKey, const std::string& loginKey) {
  return counted(
             "DELETE FROM secloginfail WHERE LAST_FAILED < UNIX_TIMESTAMP() - ? OR "
             "LOGIN NOT REGEXP '^[0-9a-f]{64}$'",
             {kFailuresForgottenSeconds}) &&
         write(Step::Ready, pairKey, loginKey);
}

// What holds a check back now.
struct Room {
  bool rowsGone = false;   // cleared meanwhile as forgotten: made again at the next round
  bool held = false;       // the pair or the login has had its failures and waits out the hold
  long long free = 0;      // checks of the pair that may be in flight at once now
  long long inFlight = 0;  // checks of the pair in flight (the asking one's own included)
};

// The checks in flight are read before the failures, each in a statement of its own: a
// check that ended is counted as a failure before its slot is let go, so it is seen
// either in flight or among the failures, never missed.
std::optional<Room> roomOf(const std::string& pairKey, const std::string& loginKey) {
  Room room;
  for (int k = 0; k < kFailuresBeforeHold; ++k) {
    const std::optional<bool> used = db::DatabaseLock::heldByAnyone(slotName(pairKey, k));
    if (!used) return std::nullopt;
    room.inFlight += *used;
  }
  // The failures that count (none once forgotten), and whether the hold after them lasts.
  db::Statement st;
  if (!st.run("SELECT IF(p.LAST_FAILED < UNIX_TIMESTAMP() - ?, 0, p.FAILED_LOGINS) AS PAIR_FAILED, "
              "p.LAST_FAILED > UNIX_TIMESTAMP() - ? AS PAIR_RECENT, "
              "IF(l.LAST_FAILED < UNIX_TIMESTAMP() - ?, 0, l.FAILED_LOGINS) >= ? AND "
              "l.LAST_FAILED > UNIX_TIMESTAMP() - ? AS LOGIN_HELD "
              "FROM secloginfail p JOIN secloginfail l ON l.LOGIN = ? WHERE p.LOGIN = ?",
              {kFailuresForgottenSeconds, kHoldSeconds, kFailuresForgottenSeconds,
               static_cast<long long>(kFailuresOfOneLogin), kHoldSeconds, loginKey, pairKey}))
    return std::nullopt;
  if (!st.fetch()) {
    room.rowsGone = true;
    return room;
  }
  const long long pairFailed = db::integerOf(st, "PAIR_FAILED").value_or(kFailuresBeforeHold);
  const bool pairRecent = db::integerOf(st, "PAIR_RECENT").value_or(1) != 0;
  if (pairFailed < kFailuresBeforeHold)
    room.free = kFailuresBeforeHold - pairFailed;
  else if (!pairRecent)
    room.free = 1;  // the hold is over: one more try, held back again after it if wrong
  room.held = room.free == 0 || db::integerOf(st, "LOGIN_HELD").value_or(1) != 0;
  return room;
}

// Takes the first free slot of the pair; null when every slot is in use.
std::unique_ptr<db::DatabaseLock> takeSlot(const std::string& pairKey) {
  for (int k = 0; k < kFailuresBeforeHold; ++k) {
    // A slot lost with a connection made again is simply no longer counted.
    auto slot = std::make_unique<db::DatabaseLock>(slotName(pairKey, k), 0, [] {});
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
  // failure counted.
  if (!write(passed ? Step::Passed : Step::Failed, pairKey_, loginKey_)) {
    // Nothing more to do: the check is no longer in flight once its slot goes.
  }
  slot_.reset();
}

CheckGrant grantPasswordCheck(std::string_view login, std::string_view address, CheckInFlight& check) {
  const std::optional<std::string> secret = sodiumReady() ? holdSecret() : std::nullopt;
  if (!secret) return CheckGrant::DbError;
  const std::string name = foldedName(login);
  const std::string pairKey = keyedHash(*secret, "pair\n" + name + "\n" + std::string(address));
  const std::string loginKey = keyedHash(*secret, "login\n" + name);

  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kCheckTakesAtMost);
  thread_local std::minstd_rand jitter(std::random_device{}());
  for (;;) {
    if (!rowsReady(pairKey, loginKey)) return CheckGrant::DbError;
    std::unique_ptr<db::DatabaseLock> slot = takeSlot(pairKey);
    const std::optional<Room> room = roomOf(pairKey, loginKey);
    if (!room) return CheckGrant::DbError;
    if (!room->rowsGone) {
      if (room->held) return CheckGrant::HeldBack;
      if (slot && room->inFlight <= room->free) {
        check.pairKey_ = pairKey;
        check.loginKey_ = loginKey;
        check.slot_ = std::move(slot);
        return CheckGrant::Granted;
      }
    }
    // Other checks of the pair are in flight and take the room: they are running now (a
    // lock of a stopped program is gone), so wait for them to end. The slot goes back
    // meanwhile, so two checks that found each other never wait for each other.
    slot.reset();
    if (std::chrono::steady_clock::now() >= giveUp) return CheckGrant::HeldBack;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 + jitter() % 30));
  }
}

}  // namespace vok::security
