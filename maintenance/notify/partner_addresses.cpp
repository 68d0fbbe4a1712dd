// BrowseQDEX_XML_EMAIL_NOTIFICATION and UpdateQDEX_XML_EMAIL_NOTIFICATION: per client
// account, the address the partner XML import tells of a job it received. Each is a
// SYSTABLE setting named "QDEX-XML Email Notification For Account " followed by the
// client code, blank-padded to the 50 characters of the name.
#include <string>

#include "dictionary/reads/systable.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/systable.h"
#include "maintenance/notify/notify_lookups.h"
#include "maintenance/notify/notify_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/param.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;

namespace vok::maint {

std::string qdexNotificationName(std::string_view clientCode) {
  const std::string code = clip(clientCode);
  if (code.empty()) return {};
  std::string name(kQdexNotificationPrefix);
  name += code.substr(0, 10);
  name.resize(50, ' ');
  return name;
}

}  // namespace vok::maint

namespace {

// An address is kept only when it has an "@" after its first character.
bool plausibleAddress(const std::string& address) {
  const auto at = address.find('@');
  return at != std::string::npos && at > 0;
}

class AddressForm : public RecordForm {
 public:
  AddressForm(Window& w, Control& client, Control& name, Control& address, std::string& clientCode)
      : RecordForm("UpdateQDEX_XML_EMAIL_NOTIFICATION", w, RELATE_SYSTABLE, FormStyle::A, "|SYSTABLE|"),
        client_(client),
        name_(name),
        address_(address),
        clientCode_(clientCode) {}

 protected:
  // A stored setting shows the client code its name carries; a name without the prefix
  // belongs to no client and is not opened.
  int init() override {
    if (GLOBALREQUEST == request::Change || GLOBALREQUEST == request::View) {
      const std::string name(SYSTABLE.VARIABLENAME.view());
      const auto at = name.find(maint::kQdexNotificationPrefix);
      if (at == std::string::npos) {
        message("Error on editing record: " + ACCESS_SYSTABLE.errorText(), "Error", Icon::Exclamation);
        GLOBALREQUEST = 0;
        setResponse(response::Cancelled);
        return Level::Notify;
      }
      clientCode_ = clip(name.substr(at + maint::kQdexNotificationPrefix.size()));
    }
    return RecordForm::init();
  }

  int open() override {
    if (request() != request::Insert)
      window().disable(client_,
                       "The client of a stored address is kept; add a new address for another client.");
    int level = RecordForm::open();
    if (request() != request::Insert) select(address_);
    window().display();
    return level;
  }

  int takeAccepted(Control& c) override {
    if (c.id == client_.id && request() == request::Insert) {
      std::string typed = upper(clip(c.value));
      if (!retype(c, typed)) return Level::Notify;
      // A setting without a client would be one this list never shows, so OK asks for
      // a client when none was given; typing a blank code is otherwise left alone.
      if (!typed.empty() || acceptingAll()) {
        const bool chosen = maint::notify::chooseClient(typed);
        if (chosen) clientCode_ = typed;
        if (!chosen) {
          window().display();
          select(c);
          return Level::Notify;
        }
      }
      SYSTABLE.VARIABLENAME = std::string_view(maint::qdexNotificationName(clientCode_));
      window().display();
    }
    return RecordForm::takeAccepted(c);
  }

  int takeCompleted() override {
    if (!plausibleAddress(std::string(SYSTABLE.VARIABLEVALUE.view()))) {
      message("Invalid email address", "Error", Icon::Exclamation);
      select(address_);
      return Level::Notify;
    }
    return RecordForm::takeCompleted();
  }

 private:
  Control& client_;
  Control& name_;
  Control& address_;
  std::string& clientCode_;
};

}  // namespace

void UpdateQDEX_XML_EMAIL_NOTIFICATION() {
  RELATE_CUSTFILE.open();
  {
    std::string clientCode;
    Window w("Form SYSTABLE", {0, 0, 360, 100});
    using R = dict::SYSTABLE_Record;
    FormFields f(w, ACCESS_SYSTABLE, SYSTABLE);
    Control& client =
        ui::CriteriaFields(w).entry({"SELECTED_CLIENT_CODE:Prompt", "Client Code", "SELECTED_CLIENT_CODE",
                                     Binding::local(clientCode), "@s10"});
    Control& name = f.entry(&R::VARIABLENAME, "@s50", "Variable Name");
    w.prompt("SYS:VARIABLEVALUE:Prompt", "Email Address");
    Control& address = f.entry(&R::VARIABLEVALUE, "@s254");
    AddressForm form(w, client, name, address, clientCode);
    Control& ok = declareOkCancel(w, form);
    ok.tip = "Accept data and close the window";
    w["Cancel"].tip = "Cancel operation";
    form.setFirstField(&client);
    form.run();
  }
  RELATE_CUSTFILE.close();
}

void BrowseQDEX_XML_EMAIL_NOTIFICATION() {
  Window w("QDEX XML Email Notification for Account", {0, 0, 440, 220});
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, {.add = "Add", .edit = "Edit", .remove = "Delete"});
  SqlList rows(w, list, ACCESS_SYSTABLE, "SYS");
  rows.addColumn(
      "Notification Account",
      rows.addSelectField(&dict::SYSTABLE_Record::VARIABLENAME, dict::SYSTABLE_Record::VARIABLENAMEKEY),
      "@s50", 200);
  rows.addColumn("Email", rows.addSelectField(&dict::SYSTABLE_Record::VARIABLEVALUE), "@s254", 240);
  rows.setWhere(
      table::startsWith(&dict::SYSTABLE_Record::VARIABLENAME, std::string(maint::kQdexNotificationPrefix)));
  ListWindow browse("BrowseQDEX_XML_EMAIL_NOTIFICATION", w, RELATE_SYSTABLE, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdateQDEX_XML_EMAIL_NOTIFICATION);
  browse.run();
}
