// UpdateWEBUSER and UpdateWEBUSERA: the form of one web user, with the list of the client
// accounts it may work for, and the form of one account line.
#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/webuser.h"
#include "dictionary/tables/webusera.h"
#include "maintenance/places/place_lookups.h"
#include "maintenance/webusers/webuser_audit.h"
#include "maintenance/webusers/webuser_windows.h"
#include "platform/db/connection.h"
#include "platform/security/password_hash.h"
#include "platform/table/record_copy.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"
#include "services/settings/counters.h"

using namespace vok;
using namespace vok::ui;

namespace {

constexpr const char* kUserRefresh = "|WEBUSER|WEBUSERA|WEBUSERA|";
constexpr const char* kLineRefresh = "|WEBUSERA|";

bool isZenta() { return GLO.SYSTEM_VERSION.clip() == "ZENTA"; }

// Edits one web user in the WEBUSER buffer together with its account lines. The fields are saved
// when the form completes, but the lines are stored by their own form as they are edited. So
// fields are audited from saved_ in the after-write step, while the lines are left to
// UpdateWEBUSER, which compares them with savedLines once the form has ended.
class WebUserForm : public RecordForm {
 public:
  explicit WebUserForm(Window& w)
      : RecordForm("UpdateWEBUSER", w, RELATE_WEBUSER, FormStyle::B, kUserRefresh) {
    setActionWords("Adding a Web User Record", "Changing a Web User Record");
    // A change's audit rows are written with it, in its unit of work.
    setAfterWrite([this](db::Work&) {
      // saved_ holds the record before the change and WEBUSER the one just written. Adding or
      // deleting a user leaves no field rows.
      if (request() == request::Change) webusers::auditWebUser(saved_, WEBUSER);
      return true;
    });
  }

  // UpdateWEBUSER must set these pointers before run(): init() and the event methods use them
  // without a null test. They cannot be constructor arguments, because the form exists before its
  // controls; the password entry binds to its newPassword.
  Control* companyCode = nullptr;
  Control* companyPrompt = nullptr;
  Control* loginId = nullptr;
  Control* loginType = nullptr;
  Control* viewAudit = nullptr;
  Control* accountsGroup = nullptr;
  Control* accountsList = nullptr;
  Control* lineInsert = nullptr;
  Control* lineChange = nullptr;
  Control* lineDelete = nullptr;
  KeyBrowse* lines = nullptr;

  // What the form had when it opened: the user's number and account lines, so that
  // the lines can be audited (or, for an abandoned new user, removed) when it ends.
  bool opened = false;
  std::uint32_t userId = 0;
  // A password typed on the form: stored only as its Argon2id hash; blank keeps the
  // stored one. The form never shows what is stored.
  std::string newPassword;
  std::vector<webusers::AccountLine> savedLines;

 protected:
  void primeFields() override {
    WEBUSER.USER_ID = GET_NEXT_NUMBER("WEBUSER");  // a cancelled insert does not give it back
    WEBUSER.LOGIN_TYPE = "C";
  }

  int init() override {
    const int level = RecordForm::init();
    if (level != Level::Benign) return level;
    // Set only once the base class has opened the form. UpdateWEBUSER tests it and skips both the
    // audit and the clean-up when userId and savedLines were never filled.
    opened = true;
    saved_ = WEBUSER;
    userId = WEBUSER.USER_ID;
    savedLines = webusers::readAccountLines(userId);
    if (!isZenta()) {  // every user of a standard system stays a client user
      window().hide(*loginType);
      // The radio buttons are controls of their own with the option as parent, so each has to be
      // hidden as well.
      for (auto& c : window().controls())
        if (c.parent == loginType->id) window().hide(c);
    }
    if (request() == request::View)
      for (Control* b : {lineInsert, lineChange, lineDelete}) window().hide(*b);
    applyAgentSwitch();
    loadLines();
    return level;
  }

  // The user as another operator left it is the new starting point of the audit.
  void recordReloaded() override { saved_ = WEBUSER; }

  int takeEvent(const Event& e) override {
    // The list of lines sees each event first. What it handles stops here, except a new selection,
    // which goes on to the base class too.
    if (lines->takeEvent(e) && e.kind != EventKind::NewSelection) return Level::Notify;
    return RecordForm::takeEvent(e);
  }

  int takeAccepted(Control& c) override {
    if (c.id == companyCode->id || c.id == loginId->id) {
      const bool blank = c.id == companyCode->id ? WEBUSER.COMPANY_CODE.empty() : WEBUSER.LOGIN_ID.empty();
      // A blank is refused only while all fields are being accepted, so the operator can still
      // pass through an empty field before filling it in.
      if (acceptingAll() && blank) return refuseBlank(c);  // required
    } else if (c.id == loginType->id) {
      applyAgentSwitch();
    } else if (c.id == viewAudit->id) {
      showAudit();
      return Level::Notify;
    } else if (c.id == lineInsert->id || c.id == lineChange->id || c.id == lineDelete->id) {
      callLineForm(c);
      return Level::Notify;
    }
    return RecordForm::takeAccepted(c);
  }

  int takeCompleted() override {
    if (!newPassword.empty() && request() != request::View && request() != request::Delete) {
      // The hash must be in WEBUSER before the base class completes the record below. Viewing and
      // deleting leave the password alone.
      const std::string hash = security::hashPassword(newPassword);
      if (!hash.empty()) WEBUSER.PASSWORD = hash;  // none made: the stored password stays
    }
    return RecordForm::takeCompleted();
  }

 private:
  // An agent user works under its agent code and has no client accounts.
  void applyAgentSwitch() {
    // Any type other than "A", a blank one included, is treated as a client.
    const bool agent = WEBUSER.LOGIN_TYPE.clip() == "A";
    companyPrompt->text = agent ? "  Agent Code" : "Company Code";
    // The accounts group and the controls inside it are handled alike. `agent` is passed on both
    // ways, so the same loop serves a switch to agent and a switch back to client.
    for (auto& c : window().controls())
      if (c.id == accountsGroup->id || c.parent == accountsGroup->id)
        window().disable(c, agent, "An agent login works under its agent code and has no client accounts.");
  }

  void showAudit() {
    // Brings the typed values into WEBUSER before it is copied, so that restoring the copy after
    // the audit window does not lose them.
    window().updateAll();
    const dict::WEBUSER_Record user = WEBUSER;
    // Keeps the audit list from starting with a request left over from this form or a line form.
    GLOBALREQUEST = request::None;
    ViewWEBUSERaudit(user.USER_ID);
    WEBUSER = user;
    window().display();
  }

  // Runs UpdateWEBUSERA for the button pressed: the line travels in WEBUSERA, the request in
  // GLOBALREQUEST and the result in GLOBALRESPONSE. The user on the form is copied first and put
  // back after the call, because WEBUSER is a shared buffer that also holds edits not yet saved.
  void callLineForm(Control& button) {
    if (request() == request::View) return;
    window().updateAll();
    const dict::WEBUSER_Record user = WEBUSER;
    int req = request::Insert;
    if (button.id == lineInsert->id) {
      (void)ACCESS_WEBUSERA.primeRecord();  // a failed numbering has shown its message
    } else {
      // With no line to fetch there is nothing to change or delete, and the line form is not
      // opened.
      if (!lines->fetchSelected()) return;
      req = button.id == lineChange->id ? request::Change : request::Delete;
    }
    GLOBALREQUEST = static_cast<std::uint8_t>(req);
    UpdateWEBUSERA();
    const bool done = GLOBALRESPONSE == response::Completed;
    WEBUSER = user;
    // After an add or a change the line is still in WEBUSERA and can be selected again; after a
    // delete there is no such row. This comes before loadLines(), which loads the list afresh.
    if (done && req != request::Delete) lines->reselectBuffer();
    loadLines();
    window().display();
  }

  // The lines of the user on the form, by line number.
  void loadLines() {
    const table::RecordCopy keep(&WEBUSERA, sizeof WEBUSERA);
    // setRange(1) limits the list by the first field of its key, so the user's number has to be in
    // WEBUSERA when it is called. The buffer gets its earlier contents back before the rows are
    // loaded.
    WEBUSERA.USER_ID = WEBUSER.USER_ID;
    lines->setRange(1);
    keep.copyTo(&WEBUSERA);
    lines->load();
  }

  dict::WEBUSER_Record saved_{};  // SAVE_RECORD
};

class AccountLineForm : public RecordForm {
 public:
  AccountLineForm(Window& w, Control& client)
      : RecordForm("UpdateWEBUSERA", w, RELATE_WEBUSERA, FormStyle::B, kLineRefresh), client_(client) {
    setActionWords("Adding an Account Record", "Changing an Account Record");
  }

 protected:
  // Ties a new line to the user on the calling form, whose record must therefore still be in
  // WEBUSER.
  void primeFields() override { WEBUSERA.USER_ID = WEBUSER.USER_ID; }

  int takeAccepted(Control& c) override {
    if (c.id == client_.id) {
      if (!places::toCapitals(*this, c)) return Level::Notify;
      window().update(c);
      std::string code = WEBUSERA.CLIENT_CODE.clip();
      // A blank code is not looked up here and passes on to the base class.
      if (request() != request::View && !code.empty()) {
        if (!places::lookUpClient(code)) {
          select(c);
          return Level::Notify;
        }
        // The lookup works on a copy of the code, and the buffer takes it back only after success.
        // A failed lookup keeps the focus on the entry instead.
        WEBUSERA.CLIENT_CODE = code;
        window().display();
      }
    }
    return RecordForm::takeAccepted(c);
  }

 private:
  Control& client_;
};

// A new user that was not stored leaves no account lines behind under its number.
void dropAbandonedLines(std::uint32_t userId) {
  // The NOT EXISTS test makes the database decide: if the user was stored after all, its lines
  // stay, whatever response the form gave. The number is bound twice, once for each placeholder.
  db::Connection::forThread().execute(
      "DELETE FROM webusera WHERE USER_ID = ? AND NOT EXISTS (SELECT 1 FROM webuser WHERE USER_ID = ?)",
      {static_cast<std::int64_t>(userId), static_cast<std::int64_t>(userId)});
}

}  // namespace

void UpdateWEBUSER() {
  Window w("Web User Record", {0, 0, 430, 330});
  using R = dict::WEBUSER_Record;
  FormFields f(w, ACCESS_WEBUSER, WEBUSER);
  WebUserForm form(w);
  form.companyPrompt = &w.prompt("WU:COMPANY_CODE:Prompt", "Company Code");
  form.companyCode = &f.entry(&R::COMPANY_CODE, "@s12");
  f.entry(&R::COMPANY_NAME, "@s40", "Company Name");
  form.loginId = &f.entry(&R::LOGIN_ID, "@s12", "Login ID");
  f.entry(&R::LOGIN_NAME, "@s25", "User Name");
  // The entry is bound to newPassword and not to the record's PASSWORD field, so the stored hash
  // does not reach the screen and typed text does not reach the record unhashed.
  ui::CriteriaFields(w)
      .entry({f.name(&R::PASSWORD) + ":Prompt", "Password", f.name(&R::PASSWORD),
              Binding::local(form.newPassword, 64), "@s64"})
      .password = true;
  f.entry(&R::PHONE, "@s15", "Phone");
  form.loginType = &w.option(f.name(&R::LOGIN_TYPE), "User is", f.bind(&R::LOGIN_TYPE));
  w.radio(*form.loginType, "LoginTypeAgent", "Agent", "A");
  w.radio(*form.loginType, "LoginTypeClient", "Client", "C");
  form.viewAudit = &w.button("ViewAudit", "View &Audit");
  f.shown(&R::USER_ID, "@n_10", "User ID");

  form.accountsGroup = &w.group("AccountsGroup", "Accounts allowed to access ...");
  {
    // Controls declared while `on` exists belong to the group. applyAgentSwitch() finds them by
    // that parent, so a new control for the accounts should be declared inside this block.
    Holding on(w, *form.accountsGroup);
    form.accountsList = &w.list("AccountsList");
    form.lineInsert = &w.button("AccountInsert", "&Add");
    form.lineChange = &w.button("AccountChange", "&Edit");
    form.lineDelete = &w.button("AccountDelete", "Delete");
  }
  KeyBrowse lines(w, *form.accountsList, ACCESS_WEBUSERA, WEBUSERA.USER_ID_KEY);
  lines.addColumn("Pos.", &dict::WEBUSERA_Record::LINE_NO, "@n4", 20, 'R');
  lines.addColumn("Account Code", &dict::WEBUSERA_Record::CLIENT_CODE, "@s10", 50);
  lines.addColumn("User_ID", &dict::WEBUSERA_Record::USER_ID, "@n_10", 40);
  form.lines = &lines;

  Control& rights = w.group("RightsGroup", "Access rights");
  holding(w, rights, [&] {
    f.check(&R::JOB_BOOKING, "Allow web job booking");
    f.check(&R::CONTAINERS, "Allow to book containers");
    f.check(&R::QUOTES, "Quotes");
    f.check(&R::INVOICES, "Invoices");
    f.check(&R::EXTRA_JOB_LEGS, "Allow extra job legs");
    f.check(&R::ACCTMAN, "Account Manager");
  });
  f.okCancel(form);
  form.setFirstField(form.companyCode);
  // Read before run(), because the buttons of the form overwrite GLOBALREQUEST when they open a
  // line form or the audit list.
  const bool inserting = GLOBALREQUEST == request::Insert;
  form.run();
  if (!form.opened) return;
  const std::uint8_t outcome = GLOBALRESPONSE;
  // Only a new user that was not completed has its lines dropped. A cancelled change still has its
  // lines audited, since they were stored as they were edited. For a completed new user, lines
  // added on the form are recorded as added.
  if (inserting && outcome != response::Completed)
    dropAbandonedLines(form.userId);
  else
    webusers::auditWebUserAccounts(form.userId, form.savedLines);
  // The caller gets the result of the form itself, whatever the calls above did to the global.
  GLOBALRESPONSE = outcome;
}

void UpdateWEBUSERA() {
  Window w("Update the WEBUSERA File", {0, 0, 260, 110});
  using R = dict::WEBUSERA_Record;
  FormFields f(w, ACCESS_WEBUSERA, WEBUSERA);
  f.shown(&R::USER_ID, "@n_10", "User ID");
  Control& line = f.entry(&R::LINE_NO, "@n4b", "Line Number for this entry");
  Control& client = f.entry(&R::CLIENT_CODE, "@s10", "Access to Client Code");
  AccountLineForm form(w, client);
  f.okCancel(form);
  form.setFirstField(&line);
  form.run();
}
