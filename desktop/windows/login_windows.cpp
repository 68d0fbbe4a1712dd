/*
 * Builds three modal windows that collect passwords, and a login ID where one is needed, and runs
 * each to its end before returning. Each function declares its controls on a local window, lets a
 * SecretWindow hold the typed passwords, and copies them to the caller only when the run ends as
 * Completed. On any other result the caller's strings stay as they were. Nothing is checked here;
 * a caller that rejects an answer can open the window again with a problem text, which is then
 * shown in red.
 */
#include "desktop/windows/login_windows.h"

#include "desktop/windows/secret_entry.h"
#include "platform/security/operator_store.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"

namespace vok::desktop {

using namespace vok::ui;

namespace {

// The line that says why the last try failed; hidden the first time.
void problemLine(Window& w, std::string_view problem) {
  Control& line = w.string("Problem", std::string(problem));
  line.hidden = problem.empty();
  line.fontColor = rgb(255, 0, 0);
}

}  // namespace

bool loginWindow(std::string_view caption, std::string_view problem, std::string& login,
                 std::string& password) {
  Window w("Login", {0, 0, 180, 90});
  w.string("Program", std::string(caption));
  problemLine(w, problem);
  // The entry is bound to a local string, so a cancelled window leaves the caller's login alone.
  // It starts empty: an earlier login is not filled in again.
  std::string typedLogin;
  Control& loginEntry = ui::CriteriaFields(w).entry(
      {"LoginPrompt", "&Login ID:", "Login", Binding::local(typedLogin, security::kMaxLoginLength), "@s128"});
  w.prompt("PasswordPrompt", "&Password:");
  // The manager has to exist before the password entry, because secret() both declares the control
  // on the window and keeps its value.
  SecretWindow manager("ds_Login", w);
  SecretEntry& pass = manager.secret("Password");
  Control& ok = w.button("OK", "&OK");
  ok.isDefault = true;
  Control& cancel = w.button("Cancel", "&Cancel");
  manager.setOkControl(&ok);
  manager.setCancelControl(&cancel);
  manager.setFirstField(&loginEntry);
  manager.setRememberPosition(false);
  w.alerts.insert(Key::Esc);
  if (manager.run() != ui::response::Completed) return false;
  login = typedLogin;
  password = pass.value();
  return true;
}

namespace {

class UnlockWindow : public SecretWindow {
 public:
  // Holds a reference to the caller's pointer, not a copy, because the Log Out button is declared
  // only after this object exists. Until then the pointer is null, which takeAccepted() tests for.
  UnlockWindow(Window& w, Control*& logOut) : SecretWindow("ds_LockScreen", w), logOut_(logOut) {}

 protected:
  int takeAccepted(Control& c) override {
    if (logOut_ && c.id == logOut_->id) {
      // Set before closing, because takeCloseEvent() refuses a close while this is false.
      loggedOut = true;
      closeWindow(ui::response::Cancelled);
      return Level::Benign;
    }
    // Everything else goes to the base class, which is where the password text is stored.
    return SecretWindow::takeAccepted(c);
  }
  // The lock screen ends only by unlocking or by logging out.
  int takeCloseEvent() override { return loggedOut ? Level::Benign : Level::Notify; }

 public:
  bool loggedOut = false;

 private:
  Control*& logOut_;
};

}  // namespace

bool unlockWindow(std::string_view operatorName, std::string_view problem, std::string& password) {
  Window w("Screen Locked", {0, 0, 180, 80});
  w.string("Operator", "Locked by " + std::string(operatorName));
  problemLine(w, problem);
  w.prompt("PasswordPrompt", "&Password:");
  Control* logOut = nullptr;
  UnlockWindow manager(w, logOut);
  SecretEntry& pass = manager.secret("Password");
  Control& ok = w.button("OK", "&Unlock");
  ok.isDefault = true;
  logOut = &w.button("LogOut", "&Log Out");
  // No cancel control and no Esc alert are set here, unlike in the other two windows: Log Out is
  // the way to leave without a password.
  manager.setOkControl(&ok);
  manager.setFirstField(&pass.control());
  manager.setRememberPosition(false);
  if (manager.run() != ui::response::Completed) return false;
  password = pass.value();
  return true;
}

bool passwordChangeWindow(std::string_view problem, std::string& oldPassword, std::string& newPassword,
                          std::string& confirmation) {
  Window w("Change Password", {0, 0, 190, 100});
  problemLine(w, problem);
  SecretWindow manager("ds_changepassword", w);
  w.prompt("OldPrompt", "&Old Password:");
  SecretEntry& oldEntry = manager.secret("OldPassword");
  w.prompt("NewPrompt", "&New Password:");
  SecretEntry& newEntry = manager.secret("NewPassword");
  w.prompt("ConfirmPrompt", "&Confirm:");
  SecretEntry& confirmEntry = manager.secret("Confirmation");
  Control& ok = w.button("OK", "&OK");
  ok.isDefault = true;
  Control& cancel = w.button("Cancel", "&Cancel");
  manager.setOkControl(&ok);
  manager.setCancelControl(&cancel);
  manager.setFirstField(&oldEntry.control());
  w.alerts.insert(Key::Esc);
  if (manager.run() != ui::response::Completed) return false;
  oldPassword = oldEntry.value();
  newPassword = newEntry.value();
  confirmation = confirmEntry.value();
  return true;
}

}  // namespace vok::desktop
