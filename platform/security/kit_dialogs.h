#pragma once
// The login kit's windows, supplied by the window runtime: the kit's operations ask
// through this interface and do the work themselves, so each window only collects
// typing and shows lists. Until a runtime installs its dialogs every question is
// answered "cancelled".
#include <string>
#include <string_view>
#include <vector>

#include "platform/security/login_kit.h"

namespace vok::security {

class KitDialogs {
 public:
  virtual ~KitDialogs() = default;
  // The login window; `problem` is empty the first time, else why the last try failed.
  // False: cancelled.
  virtual bool askLogin(std::string_view caption, std::string_view problem, std::string& login,
                        std::string& password) = 0;
  // The lock screen, naming the operator; false: the operator chose to log out instead.
  virtual bool askUnlock(std::string_view operatorName, std::string_view problem, std::string& password) = 0;
  // The password change window; false: cancelled.
  virtual bool askPasswordChange(std::string_view problem, std::string& oldPassword, std::string& newPassword,
                                 std::string& confirmation) = 0;
  // The operator list (it works on operator_admin.h with the handle).
  virtual void showOperators(LoginHandle handle) = 0;
  // The list of logins.
  virtual void showLoggedIn(const std::vector<LoggedIn>& logins) = 0;
  // The rights editor (it works on rights_editor.h with the handle).
  virtual void editRights(LoginHandle handle, std::string_view procedure, std::string_view rightNames) = 0;
};

// Not owned; nullptr restores the default (every question cancelled, nothing shown).
void setKitDialogs(KitDialogs* dialogs);
KitDialogs& kitDialogs();

}  // namespace vok::security
