#pragma once
// The login kit's lists: the operators (administrators add, change and delete them and
// set their passwords) and the logins of every running program.
#include <vector>

#include "platform/security/login_kit.h"

namespace vok::desktop {

// "Login User Maintenance".
void operatorListWindow(security::LoginHandle handle);
// "Users Currently Logged In".
void loggedInWindow(const std::vector<security::LoggedIn>& logins);

}  // namespace vok::desktop
