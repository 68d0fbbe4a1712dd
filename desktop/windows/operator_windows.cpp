/*
 * Shows two lists, the operators that can be maintained and the logins currently in use.
 * OperatorList keeps a copy of the operators in ops_ and fills the visible rows from it in the
 * same order, so a row number is also an index into ops_. Its buttons open the operator forms or
 * call the kit, and the list is loaded again after a stored addition or change and after a
 * confirmed deletion. The second window shows the rows it was given and does not refresh them.
 */
#include "desktop/windows/operator_windows.h"

#include "desktop/windows/operator_form.h"
#include "desktop/windows/simple_list.h"
#include "platform/security/operator_admin.h"
#include "platform/ui/message_window.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"

namespace vok::desktop {

using namespace vok::ui;
using security::KitStatus;

namespace {

class OperatorList : public WindowManager {
 public:
  // The members are initialised in the order they are declared, so the list and the buttons are
  // added to the window in that order. Keep the two orders the same when adding a control.
  OperatorList(Window& w, security::LoginHandle handle)
      : WindowManager("ds_operatorbrowse", w),
        handle_(handle),
        list_(w.list("List", {{"Login", 60},
                              {"Name", 100},
                              {"Email Address", 100},
                              {"Branch", 25, 'C'},
                              {"Active", 25, 'C'},
                              {"Admin", 25, 'C'}})),
        add_(w.button("Insert", "&Add")),
        change_(w.button("Change", "&Change")),
        remove_(w.button("Delete", "&Delete")),
        password_(w.button("Password", "&Password")),
        close_(w.button("Close", "Close")) {
    w.alerts.insert(Key::MouseLeft2);
    w.alerts.insert(Key::Esc);
    setCancelControl(&close_);
  }

 protected:
  int open() override {
    // The rows are loaded before the base class opens the window, so a selection already exists
    // when it does.
    load();
    return WindowManager::open();
  }

  int takeAccepted(Control& c) override {
    // Points into ops_, or is null when no row is selected; Change, Delete and Password then do
    // nothing. load() replaces the vector, so the pointer must not be used after it.
    const security::Operator* op = selected();
    if (c.id == add_.id) {
      if (operatorForm(handle_, nullptr)) load();
    } else if (c.id == change_.id && op) {
      if (operatorForm(handle_, op)) load();
    } else if (c.id == remove_.id && op) {
      removeSelected(*op);
    } else if (c.id == password_.id && op) {
      // No reload is needed, because none of the columns depends on the password.
      passwordResetWindow(handle_, op->id, op->login);
    } else if (c.id == close_.id) {
      closeWindow(ui::response::Completed);
    }
    return Level::Benign;
  }

  int takeAlertKey(Key key, Control* focus) override {
    // A double click on the list is posted as if the Change button had been accepted, so both ways
    // of editing share the branch in takeAccepted(). Other keys, and double clicks elsewhere, go
    // to the base class.
    if (key == Key::MouseLeft2 && focus && focus->id == list_.id) {
      Event e;
      e.kind = EventKind::Accepted;
      e.control = change_.id;
      post(e);
      return Level::Notify;
    }
    return WindowManager::takeAlertKey(key, focus);
  }

 private:
  const security::Operator* selected() const {
    // The range check covers both -1 for no selection and a row beyond the loaded operators. With
    // three operators, rows 0 to 2 give a pointer and row 3 gives null.
    int row = selectedRow(window(), list_);
    return row >= 0 && row < static_cast<int>(ops_.size()) ? &ops_[static_cast<std::size_t>(row)] : nullptr;
  }

  void removeSelected(const security::Operator& op) {
    // No is the default button, and any answer other than Yes leaves the operator alone.
    if (message("Are you sure you want to delete the login " + op.login + "?", "Confirm Delete",
                Icon::Question, Button::Yes | Button::No, Button::No) != Button::Yes)
      return;
    KitStatus s = security::deleteOperator(handle_, op.id);
    if (s != KitStatus::Ok) message(security::statusText(s), "Login User Maintenance", Icon::Exclamation);
    // Reloads after a refusal as well, so the list shows what the kit holds now. The reference op
    // points into ops_ and is invalid from here on.
    load();
  }

  // Replaces ops_ and the visible rows together, which keeps selected() correct. Sorting or
  // filtering just one of them would make the buttons act on the wrong operator.
  void load() {
    ops_ = security::listOperators(handle_);
    std::vector<Cells> rows;
    for (const auto& op : ops_)
      rows.push_back(
          {op.login, op.displayName(), op.email, op.branch, op.active ? "Y" : "", op.admin ? "Y" : ""});
    fillList(window(), list_, rows);
  }

  security::LoginHandle handle_;
  Control& list_;
  Control& add_;
  Control& change_;
  Control& remove_;
  Control& password_;
  Control& close_;
  std::vector<security::Operator> ops_;
};

}  // namespace

void operatorListWindow(security::LoginHandle handle) {
  Window w("Login User Maintenance", {0, 0, 360, 200});
  OperatorList list(w, handle);
  list.run();
}

void loggedInWindow(const std::vector<security::LoggedIn>& logins) {
  Window w("Users Currently Logged In", {0, 0, 340, 180});
  Control& list =
      w.list("List", {{"Login", 60}, {"Name", 100}, {"Machine", 70}, {"Program", 50}, {"Locked", 25, 'C'}});
  Control& close = w.button("Close", "Close");
  std::vector<Cells> rows;
  for (const auto& l : logins) rows.push_back({l.login, l.name, l.host, l.program, l.locked ? "Y" : ""});
  // The list is filled once, before the manager runs; to see later logins the window has to be
  // opened again.
  fillList(w, list, rows);
  WindowManager manager("ds_CurrentlyLoggedIn", w);
  manager.setCancelControl(&close);
  w.alerts.insert(Key::Esc);
  manager.run();
}

}  // namespace vok::desktop
