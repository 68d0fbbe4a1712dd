#include "platform/security/kit_dialogs.h"

#include <atomic>

namespace vok::security {

namespace {
class NoDialogs final : public KitDialogs {
 public:
  bool askLogin(std::string_view, std::string_view, std::string&, std::string&) override { return false; }
  bool askUnlock(std::string_view, std::string_view, std::string&) override { return false; }
  bool askPasswordChange(std::string_view, std::string&, std::string&, std::string&) override {
    return false;
  }
  void showOperators(LoginHandle) override {}
  void showLoggedIn(const std::vector<LoggedIn>&) override {}
  void editRights(LoginHandle, std::string_view, std::string_view) override {}
};

NoDialogs noDialogs;
// Atomic, so one thread may install dialogs while another asks for them.
std::atomic<KitDialogs*> installed{nullptr};
}  // namespace

void setKitDialogs(KitDialogs* dialogs) { installed = dialogs; }

// Loads the pointer once, so the null test and the use see the same value.
KitDialogs& kitDialogs() {
  KitDialogs* d = installed.load();
  return d ? *d : noDialogs;
}

}  // namespace vok::security
