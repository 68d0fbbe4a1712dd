#pragma once
// The system users: one SYSUSER row per login-kit operator, holding the e-mail address
// the operator sends from and the branch the operator may work in (blank: every branch).
//
// A SYSUSER row belongs to the operator whose login, cut to 12 characters, equals the
// row's LOGIN. The kit keeps those 12 characters unique among operators, so a login of
// any length names exactly one row, and the row of a long login is found again every
// time instead of being deleted and added afresh with a blank branch.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/security/session_store.h"

// Reads the logged-in operator's row (GLO.LOGIN_ID) into GLO.LOGIN_EMAIL_ADDR and
// GLO.LOGIN_BRANCH, adding the row when it is missing. Both stay blank when the row can
// be neither read nor added.
void GETSYSUSEREMAIL();

namespace vok::users {

// The rights names of the "User Email Addresses" window.
inline constexpr const char* kBrowseSysuser = "BrowseSYSUSER";
inline constexpr std::uint32_t kChangeRight = 4u;  // bit 2, "Change"
std::string sysuserRightNames();                   // "Access||Change" and 29 empty names

// What the operator may do in the window: open it ("Access") and change rows ("Change").
struct SysuserRights {
  bool access = false;
  bool change = false;
};
SysuserRights sysuserRights(security::LoginHandle handle);

// The refresh list a change sends, and where it goes (the desktop connects this to the
// refresh notifier; nothing is sent until then).
inline constexpr const char* kSysuserRefreshList = "|SYSUSER|BRANCHES|";
void setRefreshSender(std::function<void(std::string_view)> sender);
void sendRefresh(std::string_view list);

}  // namespace vok::users
