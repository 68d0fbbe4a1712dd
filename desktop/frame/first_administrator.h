#pragma once
// The company's first start: while no operator exists, the frame creates the first
// administrator (login "admin", or VOK_ADMIN_LOGIN) with the password the person chose
// and handed over in VOK_ADMIN_PASSWORD. The variable is removed from the environment
// once read, so that nothing the program starts inherits it; the password is never
// shown or logged.
#include <string>

namespace vok::desktop {

inline constexpr const char* kAdminPasswordVariable = "VOK_ADMIN_PASSWORD";
inline constexpr const char* kAdminLoginVariable = "VOK_ADMIN_LOGIN";
inline constexpr const char* kNoOperatorText =
    "No operator has been set up yet. Start the program with scripts/run.sh, which asks for the first "
    "administrator's password.";

enum class FirstAdministrator {
  NotNeeded,  // operators exist (the variable is still removed)
  Created,    // the first administrator was created
  Missing,    // nobody exists and no password was handed over
  Failed,     // the login kit refused (too short a password, database error)
};

FirstAdministrator ensureFirstAdministrator();

}  // namespace vok::desktop
