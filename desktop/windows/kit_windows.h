/*
 * Declares the adapter through which the login kit opens its windows. It has no data members; the
 * three questions return a bool and hand back typed text through the caller's strings, while the
 * lists and the rights editor report nothing to the caller.
 */
#pragma once
// The login kit's windows on the window runtime (the kit asks through KitDialogs).
#include "platform/security/kit_dialogs.h"

namespace vok::desktop {

class RuntimeKitDialogs final : public security::KitDialogs {
 public:
  bool askLogin(std::string_view caption, std::string_view problem, std::string& login,
                std::string& password) override;
  bool askUnlock(std::string_view operatorName, std::string_view problem, std::string& password) override;
  bool askPasswordChange(std::string_view problem, std::string& oldPassword, std::string& newPassword,
                         std::string& confirmation) override;
  void showOperators(security::LoginHandle handle) override;
  void showLoggedIn(const std::vector<security::LoggedIn>& logins) override;
  void editRights(security::LoginHandle handle, std::string_view procedure,
                  std::string_view rightNames) override;
};

}  // namespace vok::desktop
