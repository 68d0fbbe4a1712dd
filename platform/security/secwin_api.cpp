/*
 * Puts windows and messages around the login kit's calls and keeps the program's current login
 * handle in its session. ds_LoginText obtains a handle and stores it; later calls pass a handle
 * back in, and ds_Logout clears the stored one when it matches. A refused password's reason is
 * shown in the next prompt. Renewing an expired login gives a new handle, so callers should ask
 * for the current one rather than keep a copy.
 */
#include "platform/security/secwin_api.h"

#include <atomic>
#include <mutex>

#include "platform/base/session.h"
#include "platform/security/kit_dialogs.h"
#include "platform/security/kit_messages.h"
#include "platform/security/login_kit.h"
#include "platform/security/rights.h"

using namespace vok::security;

namespace vok::security {
namespace {
std::uint32_t rightsOfHandle(std::int32_t handle, std::string_view procedure) {
  return allowedMask(handle, procedure);
}
constexpr int kLoginTries = 3;
constexpr int kPasswordChangeTries = 3;
}  // namespace

LoginHandle appLoginHandle() { return programSession().loginHandle(); }
void setAppLoginHandle(LoginHandle handle) {
  // The lookup is installed before the handle, so a session that holds a handle can already ask
  // for its rights.
  setRightsLookup(&rightsOfHandle);  // the program's session asks the login kit for its rights
  programSession().setLoginHandle(handle);
}

LoginHandle liveAppLoginHandle() {
  LoginHandle handle = appLoginHandle();
  if (handle == 0 || !expiredLoginOperator(handle)) return handle;
  // Static, so windows on all threads share it: one asks for the password and the others wait
  // here.
  static std::mutex renewing;
  std::lock_guard lock(renewing);
  if (appLoginHandle() != handle) return appLoginHandle();  // another window renewed it meanwhile
  auto op = expiredLoginOperator(handle);
  if (!op) return appLoginHandle();
  std::string problem = kSessionExpiredText;
  // There is no limit on tries here: only a successful renewal or a logout ends the loop.
  for (;;) {
    std::string password;
    if (!kitDialogs().askUnlock(op->displayName(), problem, password)) {
      // This also clears the stored handle, so windows waiting on the lock get 0 instead of a
      // second prompt.
      ds_Logout(handle);
      return 0;
    }
    LoginResult r = renewLogin(handle, password);
    if (r.status == KitStatus::Ok) {
      setAppLoginHandle(r.handle);
      return r.handle;
    }
    problem = statusText(r.status);
  }
}
}  // namespace vok::security

// Gives 0 both when the window is cancelled and after the third refusal. A text without the
// separator is taken whole as the program's name.
std::int32_t ds_LoginText(std::string_view text, std::string_view, std::string_view, int) {
  // The program's name is the text before " | " ("VOKSQL | Main").
  std::string program(text.substr(0, text.find(" | ")));
  std::string problem;
  for (int attempt = 0; attempt < kLoginTries; ++attempt) {
    std::string login, password;
    if (!kitDialogs().askLogin(text, problem, login, password)) return 0;
    // Qualified because the local string login hides the function.
    LoginResult r = vok::security::login(login, password, program);
    if (r.status == KitStatus::Ok) {
      setAppLoginHandle(r.handle);
      return r.handle;
    }
    problem = statusText(r.status);
  }
  return 0;
}

std::string ds_CurrentName(std::int32_t handle) { return currentName(handle); }
std::string ds_CurrentLogin(std::int32_t handle) { return currentLogin(handle); }

void ds_Logout(std::int32_t handle) {
  logout(handle);
  // Logging out some other handle leaves the program's own login in place.
  if (appLoginHandle() == handle) setAppLoginHandle(0);
}

bool ds_LockScreen(std::int32_t handle) {
  if (lockScreen(handle) != KitStatus::Ok) return false;
  std::string name = currentName(handle);
  std::string problem;
  for (;;) {
    std::string password;
    if (!kitDialogs().askUnlock(name, problem, password)) {
      ds_Logout(handle);
      return false;
    }
    KitStatus s = unlockScreen(handle, password);
    // A screen left locked past the session's expiry goes on with a fresh login.
    if (s == KitStatus::NoSession && expiredLoginOperator(handle)) {
      LoginResult r = renewLogin(handle, password);
      if (r.status == KitStatus::Ok && appLoginHandle() == handle) setAppLoginHandle(r.handle);
      s = r.status;
    }
    if (s == KitStatus::Ok) return true;
    // With no session left to unlock or renew, another password could not help, so the loop ends.
    if (s == KitStatus::NoSession) return false;
    problem = statusText(s);
  }
}

bool ds_changepassword(std::int32_t handle) {
  std::string problem;
  for (int attempt = 0; attempt < kPasswordChangeTries; ++attempt) {
    std::string oldPassword, newPassword, confirmation;
    if (!kitDialogs().askPasswordChange(problem, oldPassword, newPassword, confirmation)) return false;
    KitStatus s = changePassword(handle, oldPassword, newPassword, confirmation);
    if (s == KitStatus::Ok) return true;
    if (s == KitStatus::NoSession) return false;
    problem = statusText(s);
  }
  return false;
}

void ds_operatorbrowse(std::int32_t handle) {
  auto c = callerOf(handle);
  if (!c || !c->op.admin) {
    showKitMessage("AccessRestricted");
    return;
  }
  kitDialogs().showOperators(handle);
}

void ds_CurrentlyLoggedIn(std::int32_t handle) {
  if (!callerOf(handle)) {
    showKitMessage("NotLoggedIn");
    return;
  }
  kitDialogs().showLoggedIn(currentlyLoggedIn(handle));
}

int ds_UsersEx(std::int32_t handle, DS_USERQUEUE& queue) {
  queue.clear();
  // The values fill DsUserQueueEntry by position, so their order must follow its fields.
  for (const KitUser& u : users(handle))
    queue.push_back({u.firstName, u.surname, u.login, u.admin ? "Administrators" : "", u.number,
                     u.lastPasswordChange, u.email, u.branch});
  return static_cast<int>(queue.size());
}

std::uint32_t ds_Allowed(std::int32_t handle, std::string_view procedure) {
  return allowedMask(handle, procedure);
}

void ds_SetAccess(std::int32_t handle, std::string_view procedure, std::string_view rightNames) {
  auto c = callerOf(handle);
  if (!c) {
    showKitMessage("NotLoggedIn");
    return;
  }
  // Comes before the administrator check, so a call by an ordinary operator records the names too.
  declareRights(handle, procedure, rightNames);
  if (!c->op.admin) {
    showKitMessage("AccessRestricted");
    return;
  }
  kitDialogs().editRights(handle, procedure, rightNames);
}

void ds_SecwinMessage(std::string_view id) { showKitMessage(id); }
