/*
 * Connects the login kit's dialog interface to the desktop's own windows. Each method passes its
 * arguments to one window function and keeps no state, so the behaviour lies in those windows.
 */
#include "desktop/windows/kit_windows.h"

#include "desktop/windows/login_windows.h"
#include "desktop/windows/operator_windows.h"
#include "desktop/windows/rights_editor_window.h"

namespace vok::desktop {

// The two strings are handed on by reference, so what the window leaves in them reaches the kit
// along with the result.
bool RuntimeKitDialogs::askLogin(std::string_view caption, std::string_view problem, std::string& login,
                                 std::string& password) {
  return loginWindow(caption, problem, login, password);
}

bool RuntimeKitDialogs::askUnlock(std::string_view operatorName, std::string_view problem,
                                  std::string& password) {
  return unlockWindow(operatorName, problem, password);
}

// All three entries go back to the kit as they are; nothing here compares the new password with
// its confirmation.
bool RuntimeKitDialogs::askPasswordChange(std::string_view problem, std::string& oldPassword,
                                          std::string& newPassword, std::string& confirmation) {
  return passwordChangeWindow(problem, oldPassword, newPassword, confirmation);
}

void RuntimeKitDialogs::showOperators(security::LoginHandle handle) { operatorListWindow(handle); }

void RuntimeKitDialogs::showLoggedIn(const std::vector<security::LoggedIn>& logins) {
  loggedInWindow(logins);
}

void RuntimeKitDialogs::editRights(security::LoginHandle handle, std::string_view procedure,
                                   std::string_view rightNames) {
  rightsEditorWindow(handle, procedure, rightNames);
}

}  // namespace vok::desktop
