#include "platform/security/login_kit.h"

#include <mutex>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/security/device_mark.h"
#include "platform/security/password_hash.h"

namespace vok::security {

const char* statusText(KitStatus s) {
  switch (s) {
    case KitStatus::Ok:
      return "done";
    case KitStatus::NoSession:
      return "not logged in";
    case KitStatus::NotAllowed:
      return "not allowed";
    case KitStatus::BadLogin:
      return "login or password wrong";
    case KitStatus::Inactive:
      return "operator inactive";
    case KitStatus::Throttled:
      return "too many wrong passwords, try again in a minute";
    case KitStatus::Locked:
      return "screen locked";
    case KitStatus::WeakPassword:
      return "password too short (at least 8 characters)";
    case KitStatus::Mismatch:
      return "the passwords differ";
    case KitStatus::Duplicate:
      return "login taken (the first 12 characters must differ)";
    case KitStatus::Invalid:
      return "value does not fit";
    case KitStatus::LastAdministrator:
      return "the last active administrator must stay";
    case KitStatus::AlreadySetUp:
      return "the first administrator exists already";
    case KitStatus::NotFound:
      return "not found";
    case KitStatus::DbError:
      return "database error";
  }
  return "";
}

namespace {

// Checking a password against this when the login is unknown costs as much time as a
// real check, so the answer's speed does not tell which logins exist. Made again when the
// hashing costs change, so it always costs what a new password's check costs.
std::string decoyHash() {
  static std::mutex guard;
  static std::string hash;
  static HashCost madeAt;
  std::lock_guard<std::mutex> lock(guard);
  HashCost now = hashCost();
  if (hash.empty() || now.passes != madeAt.passes || now.memory != madeAt.memory) {
    hash = hashPassword(randomHex(16));
    madeAt = now;
  }
  return hash;
}

KitStatus refusal(CheckGrant g) {
  return g == CheckGrant::HeldBack ? KitStatus::Throttled : KitStatus::DbError;
}

// The desktop's checks are counted under the mark this desktop keeps for the operator
// when he logged in here before, else under the machine they come from (its host name,
// as its sessions record it) and the operator: a stranger at another machine never holds
// back an operator at his own.
CheckGrant grantCheck(std::string_view login, CheckInFlight& check) {
  Asker asker{std::string(login), hostName(), {}};
  if (!login.empty())
    for (const std::string& mark : desktopMarks())
      if (markNumber(mark, login)) {
        asker.mark = mark;
        break;
      }
  return grantPasswordCheck(asker, check);
}

// The operator's password, checked only once the hold lets the check go ahead; a good
// one forgets the failures of this desktop's mark and gives it a new one.
KitStatus checkOperatorPassword(const Operator& op, std::string_view password) {
  CheckInFlight check;
  if (CheckGrant g = grantCheck(op.login, check); g != CheckGrant::Granted) return refusal(g);
  if (!verifyPassword(op.passHash, password)) return KitStatus::BadLogin;
  check.passed();
  keepDesktopMark(op.login, newMark(op.login));
  return KitStatus::Ok;
}

}  // namespace

std::optional<Caller> callerOf(LoginHandle handle, bool allowLocked) {
  SessionStore sessions;
  auto s = sessions.check(handle);
  if (!s || (s->locked && !allowLocked)) return std::nullopt;
  auto op = OperatorStore().byId(s->operatorId);
  if (!op || !op->active) return std::nullopt;
  return Caller{*s, *op};
}

bool needsFirstAdministrator() { return OperatorStore().count() == 0; }

KitStatus createFirstAdministrator(const OperatorDetails& details, std::string_view password) {
  if (!acceptablePassword(password)) return KitStatus::WeakPassword;
  OperatorDetails d = details;
  d.active = true;
  d.admin = true;
  std::string hash = hashPassword(password);
  if (hash.empty()) return KitStatus::DbError;
  // The check and the insert run under a lock on the table, so two set-ups at once
  // cannot both make a first administrator.
  db::Transaction tx;  // rolled back on every early return
  if (!tx.ok()) return KitStatus::DbError;
  db::Statement lock;
  if (!lock.run("SELECT COUNT(*) FROM secoperator FOR UPDATE") || !lock.fetch()) return KitStatus::DbError;
  if (lock.integer(1).value_or(1) != 0) return KitStatus::AlreadySetUp;
  lock.closeCursor();
  std::uint32_t id = 0;
  StoreStatus st = OperatorStore().add(d, hash, id);
  if (st != StoreStatus::Ok) return st == StoreStatus::Invalid ? KitStatus::Invalid : KitStatus::DbError;
  return tx.commit() ? KitStatus::Ok : KitStatus::DbError;
}

LoginResult login(std::string_view loginName, std::string_view password, std::string_view program) {
  // A known and an unknown login take the same steps: the check is counted, then a
  // password hash is checked. A name that is no user is counted under the machine alone.
  const std::string name = normalisedLogin(loginName);
  OperatorStore store;
  auto op = name.empty() ? std::nullopt : store.byLogin(name);
  if (!op) {
    CheckInFlight check;
    if (!name.empty())
      if (CheckGrant g = grantCheck({}, check); g != CheckGrant::Granted) return {refusal(g), 0};
    verifyPassword(decoyHash(), password);
    return {KitStatus::BadLogin, 0};
  }
  if (KitStatus s = checkOperatorPassword(*op, password); s != KitStatus::Ok) return {s, 0};
  if (!op->active) return {KitStatus::Inactive, 0};
  if (hashNeedsRehash(op->passHash)) store.setPasswordHash(op->id, hashPassword(password));
  SessionStore sessions;
  sessions.purgeDead();
  LoginHandle h = sessions.open(op->id, std::string(program));
  return h ? LoginResult{KitStatus::Ok, h} : LoginResult{KitStatus::DbError, 0};
}

void logout(LoginHandle handle) { SessionStore().close(handle); }

bool keepAlive(LoginHandle handle) { return SessionStore().check(handle).has_value(); }

std::optional<Operator> expiredLoginOperator(LoginHandle handle) {
  auto opened = SessionStore::openedHere(handle);
  if (!opened || SessionStore().check(handle)) return std::nullopt;
  return OperatorStore().byId(opened->operatorId);
}

LoginResult renewLogin(LoginHandle handle, std::string_view password) {
  auto opened = SessionStore::openedHere(handle);
  auto op = expiredLoginOperator(handle);
  if (!opened || !op) return {KitStatus::NoSession, 0};
  LoginResult r = login(op->login, password, opened->program);
  if (r.status == KitStatus::Ok) SessionStore().close(handle);
  return r;
}

std::string currentName(LoginHandle handle) {
  auto c = callerOf(handle, true);
  return c ? c->op.displayName() : std::string();
}

std::string currentLogin(LoginHandle handle) {
  auto c = callerOf(handle, true);
  return c ? c->op.login12 : std::string();
}

KitStatus lockScreen(LoginHandle handle) {
  if (!callerOf(handle, true)) return KitStatus::NoSession;
  return SessionStore().setLocked(handle, true) ? KitStatus::Ok : KitStatus::DbError;
}

KitStatus unlockScreen(LoginHandle handle, std::string_view password) {
  auto c = callerOf(handle, true);
  if (!c) return KitStatus::NoSession;
  if (KitStatus s = checkOperatorPassword(c->op, password); s != KitStatus::Ok) return s;
  return SessionStore().setLocked(handle, false) ? KitStatus::Ok : KitStatus::DbError;
}

bool isLocked(LoginHandle handle) {
  auto c = callerOf(handle, true);
  return c && c->session.locked;
}

KitStatus changePassword(LoginHandle handle, std::string_view oldPassword, std::string_view newPassword,
                         std::string_view confirmation) {
  auto c = callerOf(handle);
  if (!c) return KitStatus::NoSession;
  if (KitStatus s = checkOperatorPassword(c->op, oldPassword); s != KitStatus::Ok) return s;
  if (newPassword != confirmation) return KitStatus::Mismatch;
  if (!acceptablePassword(newPassword)) return KitStatus::WeakPassword;
  std::string hash = hashPassword(newPassword);
  if (hash.empty()) return KitStatus::DbError;
  return OperatorStore().setPasswordHash(c->op.id, hash) == StoreStatus::Ok ? KitStatus::Ok
                                                                            : KitStatus::DbError;
}

std::vector<KitUser> users(LoginHandle handle) {
  std::vector<KitUser> out;
  if (!callerOf(handle)) return out;
  for (const Operator& o : OperatorStore().all())
    out.push_back(
        {o.id, o.login, o.firstName, o.surname, o.email, o.branch, o.active, o.admin, o.passChanged});
  return out;
}

std::vector<LoggedIn> currentlyLoggedIn(LoginHandle handle) {
  std::vector<LoggedIn> out;
  if (!callerOf(handle)) return out;
  OperatorStore store;
  for (const SessionRow& s : SessionStore().live()) {
    auto op = store.byId(s.operatorId);
    if (!op) continue;
    out.push_back({op->login, op->displayName(), s.host, s.program, s.pid, s.loginAt, s.locked});
  }
  return out;
}

}  // namespace vok::security
