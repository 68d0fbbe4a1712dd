#pragma once
// The login kit's small windows: the login, the lock screen and the password change.
// Each only collects what is typed; the kit checks it (secwin_api.h).
#include <string>
#include <string_view>

namespace vok::desktop {

// "Login": login id and password; false when cancelled.
bool loginWindow(std::string_view caption, std::string_view problem, std::string& login,
                 std::string& password);
// "Screen Locked": the operator's password to unlock; false when the operator logs out.
bool unlockWindow(std::string_view operatorName, std::string_view problem, std::string& password);
// "Change Password": old, new and confirmation; false when cancelled.
bool passwordChangeWindow(std::string_view problem, std::string& oldPassword, std::string& newPassword,
                          std::string& confirmation);

}  // namespace vok::desktop
