#include "services/windows/connection_window.h"

#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"

namespace vok::windows {

namespace {

using namespace vok::ui;

// The password's binding: shows the mask while a password is held and takes typed text
// as the new password, except the mask itself, which leaves it as it was. The typed
// text therefore never stays in the control, and no snapshot or renderer sees it.
Binding passwordBinding(std::string& password) {
  return Binding(
      Binding::Kind::Text,
      [&password] { return password.empty() ? std::string() : std::string(kPasswordMask); },
      [&password](const std::string& typed) {
        if (clip(typed) != kPasswordMask) password = typed;
        return true;
      });
}

class ConnectionWindow : public WindowManager {
 public:
  ConnectionWindow(Window& w, services::ConnectionSettings& s, Control& connect)
      : WindowManager("ConnectToMySQL", w), settings_(s), connect_(connect) {}

 protected:
  int takeAccepted(Control& c) override {
    if (c.id != connect_.id) return WindowManager::takeAccepted(c);
    if (!takeEntries()) return Level::Notify;
    if (!settings_.complete()) {
      // Without every value no connection string can be built: say so and stay open.
      message("Please enter all required fields.", "Warning");
      return Level::Notify;
    }
    closeWindow(response::Completed);
    return Level::Benign;
  }

 private:
  services::ConnectionSettings& settings_;
  Control& connect_;
};

}  // namespace

bool ConnectToMySQL(services::ConnectionSettings& settings) {
  services::ConnectionSettings edited = settings;
  Window w("Connect to MySQL database", {0, 0, 220, 170});
  std::string remember = edited.rememberPassword ? "Y" : "";
  std::string autoLogon = edited.autoLogon ? "Y" : "";
  ui::CriteriaFields c(w);
  Control* serverEntry = nullptr;
  c.group("ConnectionGroup", " Connection ", [&] {
    serverEntry = &c.entry({"ServerPrompt", "Server:", "Server", Binding::local(edited.server), "@s255"});
    Control& driver = w.option("Driver", "ODBC Driver", Binding::local(edited.driver));
    for (const auto& d : kDriverChoices) w.radio(driver, d.caption, d.caption, d.driver);
    c.entries({{"DatabaseNamePrompt", "Database Name:", "DatabaseName", Binding::local(edited.databaseName),
                "@s255"},
               {"UserNamePrompt", "UserName:", "UserName", Binding::local(edited.userName), "@s255"},
               {"PasswordPrompt", "Password:", "Password", passwordBinding(edited.password), "@s255"}});
    w.check("RememberPassword", " Remember Password", Binding::local(remember));
    w.check("AutoLogon", " Auto Logon", Binding::local(autoLogon));
  });
  Control& server = *serverEntry;
  Control& connect = w.button("Connect", "&Connect");
  Control& cancel = w.button("Cancel", "Cancel");
  connect.isDefault = true;
  w.alerts.insert(Key::Esc);

  ConnectionWindow window(w, edited, connect);
  window.setCancelControl(&cancel);
  window.setFirstField(&server);
  if (window.run() != response::Completed) return false;
  edited.rememberPassword = remember == "Y";
  edited.autoLogon = autoLogon == "Y";
  settings = std::move(edited);
  return true;
}

}  // namespace vok::windows
