// BrowseCUSTCALL and UpdateCUSTCALL: the log of the office's calls with a client, newest
// first, and the form of one call.
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/tables/custcall.h"
#include "dictionary/tables/custfile.h"
#include "maintenance/clientsat/client_satellites.h"
#include "platform/base/date.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"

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

Control& entry(Window& w, const char* field, const char* prompt, const char* picture) {
  w.prompt(std::string("CALL:") + field + ":Prompt", prompt);
  return w.entry(std::string("CALL:") + field, Binding::field(ACCESS_CUSTCALL, field), picture);
}

}  // namespace

void UpdateCUSTCALL() {
  Window w("Client Call Record", {0, 0, 300, 180});
  Control& code = entry(w, "CLIENT_CODE", "Client Code", "@s10");
  entry(w, "CALL_DATE", "Call Date", "@d6");
  entry(w, "CALL_TIME", "Call Time", "@t1");
  entry(w, "CREATED_BY", "Created by", "@s12");
  w.prompt("CALL:CALL_NOTES:Prompt", "Call Notes");
  w.text("CALL:CALL_NOTES", Binding::field(ACCESS_CUSTCALL, "CALL_NOTES"));
  Control& ok = w.button("OK", "&OK");
  Control& cancel = w.button("Cancel", "&Cancel");
  CallForm form(w);
  form.setOkControl(&ok);
  form.setCancelControl(&cancel);
  form.setFirstField(&code);
  form.run();
}

void BrowseCUSTCALL(std::string_view clientCode) {
  Window w("Client Call History", {0, 0, 420, 220});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  Control& insert = w.button("Insert", "&Add");
  Control& change = w.button("Change", "&Edit");
  Control& remove = w.button("Delete", "Delete");
  Control& close = w.button("Close", "&Close");
  SqlList rows(w, list, ACCESS_CUSTCALL, "CALL");
  // The date column follows the key: the client, then the newest date and time first.
  rows.addColumn("Date", rows.addSelectField("CALL_DATE", "PRIMARY_KEY"), "@d6");
  rows.addColumn("Time", rows.addSelectField("CALL_TIME"), "@t1");
  rows.addColumn("Created By", rows.addSelectField("CREATED_BY"), "@s12");
  rows.addColumn("Notes", rows.addSelectField("CALL_NOTES"), "@s255");
  rows.addColumn("Client Code", rows.addSelectField("CLIENT_CODE"), "@s10");
  // CALL is a word of the SQL language: the alias is quoted where it is named.
  rows.setWhere("`CALL`.CLIENT_CODE = ?", {clip(clientCode)});
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowseCUSTCALL", w, RELATE_CUSTCALL, rows, list);
  browse.setButtons({.insert = &insert, .change = &change, .remove = &remove, .close = &close});
  browse.setForm([] { UpdateCUSTCALL(); });
  browse.run();
}
