#pragma once
// Brings SYSUSER into line with the login kit's operators when the "User Email
// Addresses" window opens: rows of logins that left the kit are deleted, operators
// without a row get one. Rows that stay are never touched, so their e-mail address and
// branch survive every opening.
#include "platform/security/session_store.h"

namespace vok::users {

struct SyncOutcome {
  int deleted = 0;
  int added = 0;
  int failed = 0;  // rows that could be neither added nor deleted (passed over)
};

// Nothing happens without a live login (the kit then lists no operators, and an empty
// list must not empty the table).
SyncOutcome syncSystemUsers(security::LoginHandle handle);

}  // namespace vok::users
