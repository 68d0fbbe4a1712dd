#pragma once
// The logins of the web portals: web users (client or agent users), the client accounts
// each may work for, and the audit of every change made through the web-user form.
//   - `BrowseWEBUSER` ("Web User Login List"): every web user; carries the rights
//     "Access" and "Update" (Add, Edit and Delete need "Update").
//   - `UpdateWEBUSER` ("Web User Record"): one web user with its account lines; its
//     changes are audited when it is saved.
//   - `UpdateWEBUSERA` ("Update the WEBUSERA File"): one account line of the web user in
//     the thread's WEBUSER buffer; stored at once, whatever the web-user form does later.
//   - `ViewWEBUSERaudit` ("Web User Audit"): the audit rows of one web user.
// Lists and forms follow the usual request convention (GLOBALREQUEST 1 add, 2 change,
// 3 delete, 6 view; GLOBALRESPONSE 1 completed, 2 cancelled).
#include <cstdint>

void BrowseWEBUSER();
void UpdateWEBUSER();
void UpdateWEBUSERA();
void ViewWEBUSERaudit(std::uint32_t userId);

inline void BROWSEWEBUSER() { BrowseWEBUSER(); }
inline void VIEWWEBUSERAUDIT(std::uint32_t userId) { ViewWEBUSERaudit(userId); }
