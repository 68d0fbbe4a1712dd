// UpdateSYSUSER, the form "System User": one SYSUSER row from the thread's buffer. Only
// the e-mail address and the branch change, through the system users' service, which
// checks the operator's "Change" right and the branch again and sends the refresh list
// "|SYSUSER|BRANCHES|".
#include "desktop/windows/sysuser_windows.h"
#include "dictionary/reads/branches.h"
#include "dictionary/reads/sysuser.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/sysuser.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/security/kit_status.h"
#include "platform/security/secwin_api.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "services/users/system_user_edit.h"
#include "services/users/system_users.h"

namespace vok::desktop {

namespace {

using namespace vok::ui;

std::vector<std::string> branchCodes() {
  std::vector<std::string> codes{""};
  table::Rows<dict::BRANCHES_Record> rows;
  rows.orderBy(&dict::BRANCHES_Record::BRANCH);
  for (dict::BRANCHES_Record b; rows.next(b);) codes.push_back(b.BRANCH.clip());
  return codes;
}

class SysuserForm : public WindowManager {
 public:
  explicit SysuserForm(Window& w) : WindowManager("UpdateSYSUSER", w) {
    login_ = SYSUSER.LOGIN.clip();
    name_ = SYSUSER.NAME.clip();
    email_ = SYSUSER.EMAIL_ADDR.clip();
    branch_ = SYSUSER.BRANCH_ACCESS.clip();
    recId_ = SYSUSER.REC_ID;
    ui::CriteriaFields(w)
        .entry({"USR:LOGIN:Prompt", "Login:", "USR:LOGIN", Binding::local(login_), "@s12"})
        .readOnly = true;
    ui::CriteriaFields(w)
        .entry({"USR:NAME:Prompt", "Name:", "USR:NAME", Binding::local(name_), "@s30"})
        .readOnly = true;
    emailEntry_ = &ui::CriteriaFields(w).entry(
        {"USR:EMAIL_ADDR:Prompt", "Email Address", "USR:EMAIL_ADDR", Binding::local(email_), "@s60"});
    ui::CriteriaFields(w).entry(ui::Criterion::dropList("USR:BRANCH_ACCESS:Prompt", "Branch Access",
                                                        "USR:BRANCH_ACCESS", Binding::local(branch_),
                                                        branchCodes(), "@s3"));
    w.string("BranchHint", "leave blank to allow access to all branches");
    // "Rec ID" is the caption of its column in the list.
    ui::CriteriaFields(w)
        .entry({"USR:REC_ID:Prompt", "Rec ID", "USR:REC_ID", Binding::local(recId_), "@n10"})
        .readOnly = true;
    Control& ok = w.button("OK", "OK");
    Control& cancel = w.button("Cancel", "Cancel");
    setOkControl(&ok);
    setCancelControl(&cancel);
    setFirstField(emailEntry_);
    w.alerts.insert(Key::Esc);
  }

 protected:
  int open() override {
    switch (request()) {
      case ui::request::View:
        window().title = "View Record";
        window().readOnlyAll();
        break;
      case ui::request::Change:
        window().title = "Record Will Be Changed";
        break;
      case ui::request::Delete:
        removeRow();
        GLOBALRESPONSE = static_cast<std::uint8_t>(response());
        return Level::Notify;
      default:  // rows are added only by the synchronisation with the login kit
        setResponse(ui::response::Cancelled);
        GLOBALRESPONSE = ui::response::Cancelled;
        return Level::Notify;
    }
    return WindowManager::open();
  }

  int takeCompleted() override {
    if (request() == ui::request::View) {
      closeWindow(ui::response::Cancelled);
      return Level::Benign;
    }
    auto s = users::changeSystemUser(security::appLoginHandle(), recId_, email_, branch_);
    if (s != security::KitStatus::Ok) {
      message(security::statusText(s), "System User", Icon::Exclamation);
      select(*emailEntry_);
      return Level::Notify;
    }
    SYSUSER.EMAIL_ADDR = email_;
    SYSUSER.BRANCH_ACCESS = branch_;
    return WindowManager::takeCompleted();
  }

 private:
  // A deletion runs without the window: only an operator holding "Change" may, and the
  // row comes back at the next synchronisation while its login is in the kit.
  void removeRow() {
    setResponse(ui::response::Cancelled);
    if (!users::sysuserRights(security::appLoginHandle()).change) return;
    if (message("Are you sure you want to delete the highlighted record?", "Confirm Delete", Icon::Question,
                Button::Yes | Button::No, Button::No) != Button::Yes)
      return;
    if (table::deleteWhere(table::eq(&dict::SYSUSER_Record::REC_ID, recId_))) {
      setResponse(ui::response::Completed);
      users::sendRefresh(users::kSysuserRefreshList);
    }
  }

  std::string login_, name_, email_, branch_;
  std::uint32_t recId_ = 0;
  Control* emailEntry_ = nullptr;
};

}  // namespace

}  // namespace vok::desktop

void UpdateSYSUSER() {
  vok::ui::Window w("System User", {0, 0, 317, 107});
  vok::desktop::SysuserForm form(w);
  form.run();
}
