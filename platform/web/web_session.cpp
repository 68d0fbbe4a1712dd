#include "platform/web/web_session.h"

#include <sodium.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/security/password_hash.h"

namespace vok::web {

namespace {
std::atomic<long long> expiry{7200};
std::atomic<long long> lifetime{12 * 3600};
// A session's last-seen time is written at most once a minute by requests that change
// nothing else, so its expiry is exact to a minute.
constexpr long long kTouchSeconds = 60;

std::mutex tokenKeyMutex;
std::string tokenKey;  // guarded by tokenKeyMutex

bool plainSessionId(std::string_view id) {
  return id.size() == 64 && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string hexOf(const unsigned char* bytes, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

// Deletes the row of a session id (a login's old id, a logout, a dead one): the rows
// deleted (0 or 1), -1 when the server refused.
long long deleteSessionRow(const std::string& hash) {
  db::Statement st;
  return st.run("DELETE FROM websession WHERE SID_HASH = ?", {hash}) ? st.rowsAffected() : -1;
}

// The session holds nothing worth a row yet.
bool holdsNothing(const WebSession& s) { return !s.loggedIn && !s.keep && s.values.entries().empty(); }
}  // namespace

void WebSessionStore::setTokenKey(std::string_view key) {
  std::lock_guard lock(tokenKeyMutex);
  if (!key.empty())
    tokenKey = std::string(key);
  else if (tokenKey.empty())
    tokenKey = security::randomHex(32);
}

std::string WebSessionStore::derivedToken(std::string_view id) {
  std::string key;
  {
    std::lock_guard lock(tokenKeyMutex);
    if (tokenKey.empty()) tokenKey = security::randomHex(32);
    key = tokenKey;
  }
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(id.data()), id.size());
  crypto_auth_hmacsha256_final(&state, mac);
  return hexOf(mac, sizeof mac);
}

std::optional<WebSession> WebSessionStore::takeUp(std::string_view portal, std::string_view id) {
  if (!plainSessionId(id)) return std::nullopt;
  WebSession s;
  s.id = std::string(id);
  s.portal = std::string(portal);
  s.csrfToken = derivedToken(s.id);
  return s;
}

void WebSessionStore::setExpirySeconds(long long seconds) { expiry = seconds > 0 ? seconds : 1; }
long long WebSessionStore::expirySeconds() { return expiry; }
void WebSessionStore::setLifetimeSeconds(long long seconds) { lifetime = seconds > 0 ? seconds : 1; }
long long WebSessionStore::lifetimeSeconds() { return lifetime; }

std::string WebSessionStore::hashOf(std::string_view id) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(id.data()), id.size());
  return hexOf(digest, sizeof digest);
}

std::optional<WebSession> WebSessionStore::load(std::string_view portal, std::string_view id, bool* rowFound,
                                                bool* unread) {
  if (rowFound) *rowFound = false;
  if (unread) *unread = false;
  // Ids are 64 hex digits; anything else is not looked up.
  if (!plainSessionId(id)) return std::nullopt;
  const std::string hash = hashOf(id);
  // Every request reads its session and most write it: the thread's statements, prepared once.
  auto& st = db::threadStatement(
      "SELECT CSRF_TOKEN, LOGGED_IN, SESSION_VALUES, UNIX_TIMESTAMP() - LAST_SEEN, PORTAL = ? AND LAST_SEEN "
      ">= UNIX_TIMESTAMP() - ? AND CREATED >= UNIX_TIMESTAMP() - ? FROM websession WHERE SID_HASH = ?");
  if (!st.execute({std::string(portal), expiry.load(), lifetime.load(), hash}) || !st.fetch()) {
    if (unread) *unread = st.failed();
    st.closeCursor();
    return std::nullopt;
  }
  if (rowFound) *rowFound = true;
  // A dead session, or another portal's, is nothing here.
  if (st.integer(5).value_or(0) != 1) {
    st.closeCursor();
    return std::nullopt;
  }
  WebSession s;
  s.id = std::string(id);
  s.portal = std::string(portal);
  s.csrfToken = st.text(1).value_or("");
  s.loggedIn = st.text(2).value_or("") == "Y";
  s.storedValues = st.text(3).value_or("");
  s.values = NamedValues::parse(s.storedValues);
  s.stored = true;
  s.storedLoggedIn = s.loggedIn;
  s.storedLastSeen = std::time(nullptr) - st.integer(4).value_or(0);
  st.closeCursor();
  return s;
}

WebSession WebSessionStore::create(std::string_view portal) {
  WebSession s;
  s.id = security::randomHex(32);
  s.csrfToken = derivedToken(s.id);
  s.portal = std::string(portal);
  return s;
}

namespace {

// The session's values as stored now with this request's changes on top: two requests
// of one session at once (a field's check posted beside its form's save) each keep what
// they changed, instead of the later one writing back what it read.
std::string mergedValues(WebSession& s) {
  db::Statement st;
  if (!st.run("SELECT SESSION_VALUES FROM websession WHERE SID_HASH = ? FOR UPDATE",
              {WebSessionStore::hashOf(s.id)}) ||
      !st.fetch())
    return s.values.serialise();
  NamedValues current = NamedValues::parse(st.text(1).value_or(""));
  st.closeCursor();
  const NamedValues before = NamedValues::parse(s.storedValues);
  for (const auto& [key, e] : s.values.entries()) {
    auto was = before.find(e.name);
    if (!was || *was != e.value) current.set(e.name, e.value);
  }
  for (const auto& [key, e] : before.entries())
    if (!s.values.has(e.name)) current.remove(e.name);
  s.values = current;
  return current.serialise();
}

}  // namespace

bool WebSessionStore::save(WebSession& s) {
  if (s.id.empty()) return false;
  if (!s.stored && holdsNothing(s)) return true;
  std::string values = s.values.serialise();
  if (s.stored && values == s.storedValues && s.loggedIn == s.storedLoggedIn &&
      std::time(nullptr) - s.storedLastSeen < kTouchSeconds)
    return true;
  if (s.stored && values != s.storedValues) {
    // Most often nothing else wrote the session meanwhile: one statement that writes only
    // when the row still holds what this request read.
    auto& st = db::threadStatement(
        "UPDATE websession SET LOGGED_IN = ?, LAST_SEEN = UNIX_TIMESTAMP(), SESSION_VALUES = ? "
        "WHERE SID_HASH = ? AND CAST(SESSION_VALUES AS BINARY) = CAST(? AS BINARY)");
    if (st.execute({s.loggedIn ? "Y" : "", values, hashOf(s.id), s.storedValues}) && st.rowsAffected() == 1) {
      s.storedValues = values;
      s.storedLoggedIn = s.loggedIn;
      s.storedLastSeen = std::time(nullptr);
      return true;
    }
  }
  std::optional<db::Transaction> tx;
  if (s.stored && values != s.storedValues) {
    tx.emplace();
    if (!tx->ok()) return false;
    values = mergedValues(s);
  }
  db::Statement st;
  if (!st.run("INSERT INTO websession (SID_HASH, PORTAL, CSRF_TOKEN, LOGGED_IN, CREATED, LAST_SEEN, "
              "SESSION_VALUES) "
              "VALUES (?, ?, ?, ?, UNIX_TIMESTAMP(), UNIX_TIMESTAMP(), ?) "
              "ON DUPLICATE KEY UPDATE LOGGED_IN = VALUES(LOGGED_IN), LAST_SEEN = VALUES(LAST_SEEN), "
              "SESSION_VALUES = VALUES(SESSION_VALUES)",
              {hashOf(s.id), s.portal, s.csrfToken, s.loggedIn ? "Y" : "", values}))
    return false;
  st.closeCursor();
  if (tx && !tx->commit()) return false;
  s.stored = true;
  s.storedValues = values;
  s.storedLoggedIn = s.loggedIn;
  s.storedLastSeen = std::time(nullptr);
  return true;
}

bool WebSessionStore::rotate(WebSession& s) {
  const std::string oldId = s.id;
  const bool wasStored = s.stored;
  s.id = security::randomHex(32);
  s.csrfToken = derivedToken(s.id);
  s.stored = false;
  if (wasStored && deleteSessionRow(hashOf(oldId)) < 0) return false;
  return save(s);
}

bool WebSessionStore::destroy(WebSession& s) {
  // The row stays until it expires should the delete fail; the cookie gets a new id either
  // way. A row another request (the sweep) deleted first is that request's to end.
  const bool gone = !s.stored || deleteSessionRow(hashOf(s.id)) == 1;
  s = create(s.portal);
  return gone;
}

void WebSessionStore::purgeExpired(std::string_view portal,
                                   const std::function<void(const NamedValues&)>& ended) {
  // Each dead session is claimed by deleting its row; only the sweep whose delete took
  // the row runs the end step, so a session's values are never given back twice.
  std::vector<std::pair<std::string, std::string>> dead;
  db::Statement st;
  if (st.run("SELECT SID_HASH, SESSION_VALUES FROM websession WHERE (? OR PORTAL = ?) AND "
             "(LAST_SEEN < UNIX_TIMESTAMP() - ? OR CREATED < UNIX_TIMESTAMP() - ?)",
             {portal.empty() ? 1LL : 0LL, std::string(portal), expiry.load(), lifetime.load()}))
    while (st.fetch()) dead.emplace_back(st.text(1).value_or(""), st.text(2).value_or(""));
  st.closeCursor();
  for (const auto& [hash, values] : dead)
    if (deleteSessionRow(hash) == 1 && ended) ended(NamedValues::parse(values));
  // A form lives no longer than the session that drew it could.
  if (!st.run("DELETE FROM webform WHERE CREATED < UNIX_TIMESTAMP() - ?", {lifetime.load()})) {
    // The same.
  }
}

}  // namespace vok::web
