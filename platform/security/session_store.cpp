/*
 * Keeps login sessions in two places: a database row that other programs can list, and a map in
 * this process with the token and who opened it. open() writes the row and then the map entry;
 * check() needs both, so a handle opened by another process fails here. Expiry is judged by the
 * database's clock, so the machines' clocks need not agree. One mutex guards the map for all
 * instances and is not held during database work.
 */
#include "platform/security/session_store.h"

#include <unistd.h>

#include <atomic>

#include "platform/db/statement.h"
#include "platform/security/password_hash.h"

namespace vok::security {

std::mutex SessionStore::mutex_;
std::unordered_map<LoginHandle, SessionStore::Local> SessionStore::sessions_;

namespace {
std::atomic<long long> expiry{600};

// The order is tied to the column numbers in readSessionRow. TOKEN is left out, so the rows handed
// out do not carry it.
constexpr const char* kSessionColumns =
    "HANDLE, OPERATOR_ID, HOST, PROGRAM, PID, LOGIN_AT, LAST_SEEN, LOCKED";

SessionRow readSessionRow(db::Statement& st) {
  SessionRow r;
  r.handle = static_cast<LoginHandle>(st.integer(1).value_or(0));
  r.operatorId = static_cast<std::uint32_t>(st.integer(2).value_or(0));
  r.host = st.text(3).value_or("");
  r.program = st.text(4).value_or("");
  r.pid = st.integer(5).value_or(0);
  r.loginAt = st.integer(6).value_or(0);
  r.lastSeen = st.integer(7).value_or(0);
  r.locked = st.text(8).value_or("") == "Y";
  return r;
}
}  // namespace

std::string hostName() {
  // One byte is held back from gethostname and stays zero, so a name cut to fit is still
  // terminated.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  return std::string(name).substr(0, 64);
}

void SessionStore::setExpirySeconds(long long seconds) { expiry = seconds > 0 ? seconds : 1; }
long long SessionStore::expirySeconds() { return expiry; }

std::optional<std::string> SessionStore::tokenOf(LoginHandle handle) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(handle);
  if (it == sessions_.end()) return std::nullopt;
  return it->second.token;
}

std::optional<SessionStore::Opened> SessionStore::openedHere(LoginHandle handle) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(handle);
  if (it == sessions_.end()) return std::nullopt;
  return it->second.opened;
}

LoginHandle SessionStore::open(std::uint32_t operatorId, const std::string& program) {
  std::string token = randomHex(32);
  if (token.empty()) return 0;
  // A clash with a live handle is refused by the primary key; try a few numbers.
  for (int attempt = 0; attempt < 5; ++attempt) {
    LoginHandle handle = randomHandle();
    if (handle == 0) return 0;
    db::Statement st;
    if (st.run("INSERT INTO secsession (HANDLE, TOKEN, OPERATOR_ID, HOST, PROGRAM, PID, LOGIN_AT, LAST_SEEN, "
               "LOCKED) "
               "VALUES (?, ?, ?, ?, ?, ?, UNIX_TIMESTAMP(), UNIX_TIMESTAMP(), '')",
               {handle, token, operatorId, hostName(), program.substr(0, 40),
                static_cast<long long>(::getpid())})) {
      std::lock_guard lock(mutex_);
      sessions_[handle] = Local{token, {operatorId, program.substr(0, 40)}};
      return handle;
    }
    // SQLSTATE class 23 is a violated constraint, such as a handle already taken, and another
    // number is tried; other errors end the attempts.
    if (st.error().sqlState.rfind("23", 0) != 0) return 0;
  }
  return 0;
}

std::optional<SessionRow> SessionStore::check(LoginHandle handle) {
  if (handle == 0) return std::nullopt;
  auto token = tokenOf(handle);
  if (!token) return std::nullopt;
  db::Statement st;
  // With the default 600 seconds, a session last seen at 1000 passes at 1600 and fails at 1601.
  if (!st.run(std::string("SELECT ") + kSessionColumns +
                  " FROM secsession WHERE HANDLE = ? AND TOKEN = ? AND LAST_SEEN >= UNIX_TIMESTAMP() - ?",
              {handle, *token, expirySeconds()}) ||
      !st.fetch())
    return std::nullopt;
  // The lastSeen returned is the value before the update below. An expired session never reaches
  // that update, so it is not revived; one seen at 1000 is left alone up to 1005 and written from
  // 1006.
  SessionRow row = readSessionRow(st);
  st.closeCursor();
  // Bring the last-seen time forward, at most once every few seconds per session.
  db::Connection::forThread().execute(
      "UPDATE secsession SET LAST_SEEN = UNIX_TIMESTAMP() WHERE HANDLE = ? AND LAST_SEEN < UNIX_TIMESTAMP() "
      "- 5",
      {handle});
  return row;
}

bool SessionStore::setLocked(LoginHandle handle, bool locked) {
  auto token = tokenOf(handle);
  if (!token) return false;
  db::Statement st;
  return st.run("UPDATE secsession SET LOCKED = ? WHERE HANDLE = ? AND TOKEN = ?",
                {locked ? "Y" : "", handle, *token});
}

void SessionStore::close(LoginHandle handle) {
  // Fetched before the lock below: tokenOf locks the same mutex, which a thread must not lock
  // twice.
  auto token = tokenOf(handle);
  if (!token) return;
  db::Connection::forThread().execute("DELETE FROM secsession WHERE HANDLE = ? AND TOKEN = ?",
                                      {handle, *token});
  std::lock_guard lock(mutex_);
  sessions_.erase(handle);
}

std::vector<SessionRow> SessionStore::live() {
  std::vector<SessionRow> out;
  db::Statement st;
  if (!st.run(std::string("SELECT ") + kSessionColumns +
                  " FROM secsession WHERE LAST_SEEN >= UNIX_TIMESTAMP() - ? ORDER BY LOGIN_AT, HANDLE",
              {expirySeconds()}))
    return out;
  while (st.fetch()) out.push_back(readSessionRow(st));
  return out;
}

void SessionStore::purgeDead() {
  // The opposite of the test in check(), so a row is either live or deletable. Map entries stay,
  // and openedHere() can still name the operator.
  db::Connection::forThread().execute("DELETE FROM secsession WHERE LAST_SEEN < UNIX_TIMESTAMP() - ?",
                                      {expirySeconds()});
}

}  // namespace vok::security
