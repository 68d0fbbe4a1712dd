#pragma once
// The login kit's operations under their classic names, so that procedures call them as
// they always did. Each is a thin function over login_kit.h, rights.h and the dialogs:
//
//   ds_LoginText        login window (KitDialogs::askLogin, three tries) + login()
//   ds_CurrentName      currentName()           ds_CurrentLogin   currentLogin()
//   ds_Logout           logout()                ds_LockScreen     lockScreen() + askUnlock/unlockScreen()
//   ds_changepassword   askPasswordChange + changePassword()
//   ds_operatorbrowse   KitDialogs::showOperators (administrators; operator_admin.h)
//   ds_CurrentlyLoggedIn currentlyLoggedIn() + KitDialogs::showLoggedIn
//   ds_UsersEx          users()                 ds_Allowed        allowedMask()
//   ds_SetAccess        KitDialogs::editRights (administrators; rights_editor.h)
//   ds_SecwinMessage    showKitMessage()
//   ds_SetPath, ds_CreSec, ds_SetDefaultFont, ds_CloseTables: nothing to do (the kit's
//   tables are declared in the dictionary and created with all others; fonts belong to
//   the window runtime).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/security/session_store.h"

namespace vok::security {
// AppNumQueue: the login handle this program holds (0 while nobody is logged in), kept
// in the program's session (platform/base/session.h).
LoginHandle appLoginHandle();
void setAppLoginHandle(LoginHandle handle);
// The program's login, live. When it has expired (no operator activity and no rights
// check for longer than the expiry) the lock screen asks for the operator's password,
// and a fresh login of the same operator takes its place, so the work goes on without
// a restart; 0 when the operator logs out there instead, or nobody is logged in.
// Windows of other threads that ask meanwhile wait for that answer.
LoginHandle liveAppLoginHandle();
inline constexpr const char* kSessionExpiredText =
    "Your session has expired. Enter your password to continue.";
}  // namespace vok::security

// One entry of the kit's operator list as ds_UsersEx hands it over (DSQEX:...).
struct DsUserQueueEntry {
  std::string NAME;  // first name
  std::string SURNAME;
  std::string LOGIN;      // full login
  std::string USERGROUP;  // "Administrators" or blank
  std::uint32_t NUMBER = 0;
  std::string LASTPASSWORDCHANGEDATE;  // year-month-day
  std::string EMAIL;                   // the operator's e-mail address and branch, for a new SYSUSER row
  std::string BRANCH;
};
using DS_USERQUEUE = std::vector<DsUserQueueEntry>;

std::int32_t ds_LoginText(std::string_view text, std::string_view = {}, std::string_view = {},
                          int option = 0);
std::string ds_CurrentName(std::int32_t handle);
std::string ds_CurrentLogin(std::int32_t handle);
void ds_Logout(std::int32_t handle);
// True when the screen was unlocked with the password; false when the operator logged
// out from the lock screen instead (the handle is then dead).
bool ds_LockScreen(std::int32_t handle);
bool ds_changepassword(std::int32_t handle);
void ds_operatorbrowse(std::int32_t handle);
void ds_CurrentlyLoggedIn(std::int32_t handle = vok::security::appLoginHandle());
// Fills `queue` with every operator; returns how many (0 without a live login).
int ds_UsersEx(std::int32_t handle, DS_USERQUEUE& queue);
std::uint32_t ds_Allowed(std::int32_t handle, std::string_view procedure);
void ds_SetAccess(std::int32_t handle, std::string_view procedure, std::string_view rightNames);
void ds_SecwinMessage(std::string_view id);

inline void ds_SetPath(std::string_view = {}, std::string_view = {}, std::string_view = {}, int = 0, int = 0,
                       int = 0) {}
inline void ds_CreSec() {}
inline void ds_SetDefaultFont(std::string_view = {}, int = 0, int = 0, int = 0) {}
inline void ds_CloseTables() {}
