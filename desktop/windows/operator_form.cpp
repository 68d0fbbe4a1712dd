/*
 * Runs the form that adds or changes an operator, and a smaller one that sets a new password. Both
 * hand KitForm a save callback that runs when the window completes, so the kit is asked while the
 * window is still open and its refusal can be shown there. The callbacks capture local variables
 * by reference, which works because each form runs to its end inside the function that owns them.
 * A true result therefore means that the kit returned Ok.
 */
#include "desktop/windows/operator_form.h"

#include <functional>

#include "desktop/windows/secret_entry.h"
#include "platform/security/operator_admin.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"

namespace vok::desktop {

using namespace vok::ui;
using security::KitStatus;

namespace {

// A kit window whose OK asks the kit; a refusal is told and the window stays open.
class KitForm : public SecretWindow {
 public:
  KitForm(std::string procedure, Window& w, std::function<KitStatus()> save)
      : SecretWindow(std::move(procedure), w), save_(std::move(save)) {}

 protected:
  // Asks the kit before the base class completes the window. On a refusal the base is not called,
  // so what was typed stays in the form for another try.
  int takeCompleted() override {
    KitStatus s = save_();
    if (s != KitStatus::Ok) {
      message(security::statusText(s), window().title, Icon::Exclamation);
      return Level::Notify;
    }
    return SecretWindow::takeCompleted();
  }

 private:
  std::function<KitStatus()> save_;
};

void okCancel(KitForm& form, Window& w) {
  Control& ok = w.button("OK", "&OK");
  ok.isDefault = true;
  Control& cancel = w.button("Cancel", "&Cancel");
  form.setOkControl(&ok);
  form.setCancelControl(&cancel);
  w.alerts.insert(Key::Esc);
}

}  // namespace

bool operatorForm(security::LoginHandle handle, const security::Operator* existing) {
  security::OperatorDetails d;
  // The details are a copy, so editing never touches the caller's operator. The values must follow
  // the member order of OperatorDetails. With no operator given, d keeps its defaults.
  if (existing)
    d = {existing->login,  existing->firstName, existing->surname, existing->email,
         existing->branch, existing->active,    existing->admin};
  // The check boxes work on text: "Y" is ticked and an empty string is not. The save callback
  // turns them back into the two flags.
  std::string active = d.active ? "Y" : "", admin = d.admin ? "Y" : "";
  Window w(existing ? "Login User Will Be Changed" : "Login User Will Be Added", {0, 0, 220, 150});
  Control& first = ui::CriteriaFields(w).entries(
      {{"LoginPrompt", "&Login ID:", "Login", Binding::local(d.login, security::kMaxLoginLength), "@s128"},
       {"FirstNamePrompt", "&First Name:", "FirstName", Binding::local(d.firstName, 40), "@s40"},
       {"SurnamePrompt", "&Surname:", "Surname", Binding::local(d.surname, 40), "@s40"},
       {"EmailPrompt", "&Email Address:", "Email", Binding::local(d.email, 60), "@s60"},
       {"BranchPrompt", "&Branch:", "Branch", Binding::local(d.branch, 3), "@s3"}});
  w.check("Active", "&Active", Binding::local(active));
  w.check("Admin", "Ad&ministrator", Binding::local(admin));
  // Filled in after the form is built, since the form itself declares the entries. They stay null
  // when an operator is being changed.
  SecretEntry* pass = nullptr;
  SecretEntry* confirm = nullptr;
  KitForm form("ds_operatorbrowse", w, [&]() -> KitStatus {
    d.active = active == "Y";
    d.admin = admin == "Y";
    // Must return before the lines below, which dereference the password entries that exist only
    // for a new operator. A change therefore never touches the password.
    if (existing) return security::changeOperator(handle, existing->id, d);
    // Compared here because the kit call takes a single password. A mismatch follows the same path
    // as a kit refusal: a message, and the form stays open.
    if (pass->value() != confirm->value()) return KitStatus::Mismatch;
    return security::addOperator(handle, d, pass->value());
  });
  if (!existing) {
    w.prompt("PasswordPrompt", "&Password:");
    pass = &form.secret("Password");
    w.prompt("ConfirmPrompt", "&Confirm:");
    confirm = &form.secret("Confirmation");
  }
  okCancel(form, w);
  form.setFirstField(&first);
  return form.run() == ui::response::Completed;
}

bool passwordResetWindow(security::LoginHandle handle, std::uint32_t id, const std::string& login) {
  Window w("Set Password", {0, 0, 190, 80});
  w.string("Operator", "New password for " + login);
  SecretEntry* pass = nullptr;
  SecretEntry* confirm = nullptr;
  // Captures the two pointers by reference, so the values assigned further down are the ones it
  // sees. It runs only when the form completes, after both are set.
  KitForm form("ds_operatorbrowse", w, [&]() -> KitStatus {
    if (pass->value() != confirm->value()) return KitStatus::Mismatch;
    return security::resetPassword(handle, id, pass->value());
  });
  w.prompt("PasswordPrompt", "&New Password:");
  pass = &form.secret("Password");
  w.prompt("ConfirmPrompt", "&Confirm:");
  confirm = &form.secret("Confirmation");
  okCancel(form, w);
  form.setFirstField(&pass->control());
  return form.run() == ui::response::Completed;
}

}  // namespace vok::desktop
