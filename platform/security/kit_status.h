#pragma once
// The outcome of a login-kit operation.
namespace vok::security {

enum class KitStatus {
  Ok,
  NoSession,          // the handle is not a live login of this process
  NotAllowed,         // the operator lacks the right (or is not an administrator)
  BadLogin,           // unknown login or wrong password (never told apart)
  Inactive,           // the operator may not log in
  Throttled,          // too many wrong passwords just now; try again in a minute
  Locked,             // the screen is locked
  WeakPassword,       // a new password breaks the password rule
  Mismatch,           // the new password and its confirmation differ
  Duplicate,          // the login (or its first 12 characters) is taken
  Invalid,            // a value does not fit
  LastAdministrator,  // the change would leave no active administrator
  AlreadySetUp,       // the first administrator exists already
  NotFound,
  DbError
};

const char* statusText(KitStatus s);

}  // namespace vok::security
