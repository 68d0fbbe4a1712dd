// BrowseCUSTCALL and UpdateCUSTCALL: the log of the office's calls with a client, newest
// first, and the form of one call.
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/reads/custcall.h"
#include "dictionary/tables/custcall.h"
#include "dictionary/tables/custfile.h"
#include "maintenance/clientsat/client_satellites.h"
#include "platform/base/date.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"

using namespace vok;
using namespace vok::ui;

namespace {

class CallForm : public RecordForm {
 public:
  explicit CallForm(Window& w)
      : RecordForm("UpdateCUSTCALL", w, RELATE_CUSTCALL, FormStyle::B, "|CUSTCALL|") {}

 protected:
  // The client on the client form that opened the list, now and the operator; all may
  // be changed before the call is saved.
  void primeFields() override {
    CUSTCALL.CLIENT_CODE = CUSTFILE.CLIENT_CODE.view();
    CUSTCALL.CALL_DATE = Date::today();
    CUSTCALL.CALL_TIME = Time::now();
    CUSTCALL.CREATED_BY = GLO.LOGIN_ID.view();
  }
};

}  // namespace

void UpdateCUSTCALL() {
  Window w("Client Call Record", {0, 0, 300, 180});
  using R = dict::CUSTCALL_Record;
  FormFields f(w, ACCESS_CUSTCALL, CUSTCALL);
  Control& code = f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  f.entry(&R::CALL_DATE, "@d6", "Call Date");
  f.entry(&R::CALL_TIME, "@t1", "Call Time");
  f.entry(&R::CREATED_BY, "@s12", "Created by");
  f.text(&R::CALL_NOTES, "Call Notes");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  CallForm form(w);
  buttons.handTo(form);
  form.setFirstField(&code);
  form.run();
}

void BrowseCUSTCALL(std::string_view clientCode) {
  Window w("Client Call History", {0, 0, 420, 220});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_CUSTCALL, "CALL");
  // The date column follows the key: the client, then the newest date and time first.
  rows.addColumn("Date",
                 rows.addSelectField(&dict::CUSTCALL_Record::CALL_DATE, dict::CUSTCALL_Record::PRIMARY_KEY),
                 "@d6");
  rows.addColumn("Time", rows.addSelectField(&dict::CUSTCALL_Record::CALL_TIME), "@t1");
  rows.addColumn("Created By", rows.addSelectField(&dict::CUSTCALL_Record::CREATED_BY), "@s12");
  rows.addColumn("Notes", rows.addSelectField(&dict::CUSTCALL_Record::CALL_NOTES), "@s255");
  rows.addColumn("Client Code", rows.addSelectField(&dict::CUSTCALL_Record::CLIENT_CODE), "@s10");
  // CALL is a word of the SQL language: the alias is quoted where it is named.
  rows.setWhere(table::eq(&dict::CUSTCALL_Record::CLIENT_CODE, clip(clientCode)));
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowseCUSTCALL", w, RELATE_CUSTCALL, rows, list);
  browse.setButtons(buttons);
  browse.setForm([] { UpdateCUSTCALL(); });
  browse.run();
}
