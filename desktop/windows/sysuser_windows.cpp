/*
 * Lists the SYSUSER rows and lets an operator change one through UpdateSYSUSER. BrowseSYSUSER()
 * builds the controls and columns, hands them to a SysuserBrowse and runs it; init() matches the
 * rows to the login kit before the list itself is set up. The right to change is guarded twice, on
 * the button and again in callUpdate().
 */
#include "desktop/windows/sysuser_windows.h"

#include "desktop/windows/kit_rights.h"
#include "dictionary/tables/sysuser.h"
#include "platform/security/secwin_api.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"
#include "services/users/system_user_sync.h"
#include "services/users/system_users.h"

namespace dict = vok::dict;

namespace vok::desktop {

namespace {

using namespace vok::ui;

class SysuserBrowse : public ListWindow {
 public:
  SysuserBrowse(Window& w, RowSource& rows, Control& list, Control& change)
      : ListWindow(users::kBrowseSysuser, w, RELATE_SYSUSER, rows, list), change_(change) {}

 protected:
  int init() override {
    // Rows come and go only here: logins that left the kit lose theirs, new operators
    // get one. Failures are passed over and the window opens as usual.
    users::syncSystemUsers(security::appLoginHandle());
    int level = ListWindow::init();
    // Hiding waits until ListWindow::init() is done, and takeEvent() leaves the button alone for a
    // View request, so nothing here brings it back.
    if (request() == ui::request::View) hide(change_);
    return level;
  }

  int takeEvent(const Event& e) override {
    // The mask is read again on gaining the focus: show the button, then hide it
    // again when "Change" is still missing.
    if (e.kind == EventKind::GainFocus && request() != ui::request::View) window().hide(change_, false);
    return ListWindow::takeEvent(e);
  }

  // Number 2 is the right the Change button is restricted by in BrowseSYSUSER(), so the two must
  // stay the same. Without it the form is not opened and the answer is Cancelled; a View request
  // passes unchecked.
  int callUpdate(int req) override {
    if (req != ui::request::View && !allowed(2)) return ui::response::Cancelled;
    return ListWindow::callUpdate(req);
  }

 private:
  void hide(Control& c) {
    c.hidden = true;
    c.disabled = true;
  }
  Control& change_;
};

}  // namespace

}  // namespace vok::desktop

void BrowseSYSUSER() {
  using namespace vok::ui;
  if (!vok::desktop::kitAccess(vok::users::kBrowseSysuser)) return;
  Window w("User Email Addresses", {0, 0, 422, 188});
  Control& list = w.list("List");
  list.tip = "Browsing Records";
  Control& insert = w.button("Insert", "&Add");
  // Add and Delete are hidden, disabled and left out of setButtons() below, which gets Change and
  // Close.
  insert.hidden = insert.disabled = true;
  Control& remove = w.button("Delete", "&Delete");
  remove.hidden = remove.disabled = true;
  Control& change = w.button("Change", "&Change Email Address and/or Branch");
  Control& close = w.iconButton("Close", icon::Close, "Close");
  SqlList rows(w, list, ACCESS_SYSUSER, "USR");
  rows.addColumn("Login", rows.addSelectField(&dict::SYSUSER_Record::LOGIN, dict::SYSUSER_Record::LOGIN_KEY),
                 "@s12", 51);
  rows.addColumn("Name", rows.addSelectField(&dict::SYSUSER_Record::NAME), "@s30", 120);
  rows.addColumn("Branch", rows.addSelectField(&dict::SYSUSER_Record::BRANCH_ACCESS), "@s3", 29, 'C');
  rows.addColumn("Email Address", rows.addSelectField(&dict::SYSUSER_Record::EMAIL_ADDR), "@s60", 240);
  rows.addColumn("Rec ID", rows.addSelectField(&dict::SYSUSER_Record::REC_ID), "@n10", 40, 'R');
  vok::desktop::SysuserBrowse browse(w, rows, list, change);
  // All of this set-up has to precede run(), which does the window's work.
  browse.setButtons({.change = &change, .close = &close});
  browse.setForm(UpdateSYSUSER);
  browse.setDependencies("|SYSUSER|");
  browse.protect(vok::users::sysuserRightNames());
  browse.restrictControl(2, change, true);
  w.alerts.insert(vok::ui::Key::Esc);
  browse.run();
}
