#pragma once
// The login kit's operations on the calling program's sessions: first set-up, login and
// log-out, the operator behind a handle, the screen lock, password changes and the
// lists of operators and of logins. Every operation that takes a handle checks first
// that it is a live, unlocked login of this process whose operator is still active.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/security/kit_status.h"
#include "platform/security/login_throttle.h"
#include "platform/security/operator_store.h"
#include "platform/security/session_store.h"

namespace vok::security {

// A checked caller: the session and its operator.
struct Caller {
  SessionRow session;
  Operator op;
};

// The live, unlocked session `handle` with an active operator (or a locked one when
// `allowLocked`).
std::optional<Caller> callerOf(LoginHandle handle, bool allowLocked = false);

// True while no operator exists: the company's first start, when whoever sets it up
// chooses the first administrator's login and password.
bool needsFirstAdministrator();
KitStatus createFirstAdministrator(const OperatorDetails& details, std::string_view password);

struct LoginResult {
  KitStatus status = KitStatus::BadLogin;
  LoginHandle handle = 0;
};

LoginResult login(std::string_view loginName, std::string_view password, std::string_view program);
void logout(LoginHandle handle);
// Brings the session's last-seen time forward; false when it is not live.
bool keepAlive(LoginHandle handle);

// The operator of `handle` when it is a login of this process that has expired (left
// unseen longer than the expiry, not logged out); nullopt for a live login, one logged
// out and one of another process.
std::optional<Operator> expiredLoginOperator(LoginHandle handle);
// Continues the expired login `handle` with a fresh login of the same operator and
// program, its password checked as at any login (the hold after wrong passwords
// included); on success the old handle is forgotten.
LoginResult renewLogin(LoginHandle handle, std::string_view password);

// The operator's name (first name and surname, 30 characters at most) and login id (the
// login cut to 12 characters, as GLO:LOGIN_ID holds it); empty without a live login.
std::string currentName(LoginHandle handle);
std::string currentLogin(LoginHandle handle);

KitStatus lockScreen(LoginHandle handle);
KitStatus unlockScreen(LoginHandle handle, std::string_view password);
bool isLocked(LoginHandle handle);

KitStatus changePassword(LoginHandle handle, std::string_view oldPassword, std::string_view newPassword,
                         std::string_view confirmation);

// One operator as the kit hands its list over (ds_UsersEx).
struct KitUser {
  std::uint32_t number = 0;
  std::string login;  // full login
  std::string firstName;
  std::string surname;
  std::string email;
  std::string branch;
  bool active = false;
  bool admin = false;
  std::string lastPasswordChange;
};
// Every operator, in login order; empty without a live login.
std::vector<KitUser> users(LoginHandle handle);

// One live login (ds_CurrentlyLoggedIn).
struct LoggedIn {
  std::string login;
  std::string name;
  std::string host;
  std::string program;
  long long pid = 0;
  long long loginAt = 0;
  bool locked = false;
};
std::vector<LoggedIn> currentlyLoggedIn(LoginHandle handle);

}  // namespace vok::security
