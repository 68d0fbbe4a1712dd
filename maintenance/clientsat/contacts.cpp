// BrowseCUSTCONT and UpdateCUSTCONT: a client's contact people and the form of one.
#include <string>

#include "dictionary/tables/custcont.h"
#include "maintenance/clientsat/client_satellites.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"

using namespace vok;
using namespace vok::ui;

namespace {

class ContactForm : public RecordForm {
 public:
  ContactForm(Window& w, std::string clientCode)
      : RecordForm("UpdateCUSTCONT", w, RELATE_CUSTCONT, FormStyle::B, "|CUSTCONT|"),
        clientCode_(std::move(clientCode)) {
    setActionWords("Adding a Contact Record", "Changing a Conatct Record");
  }

 protected:
  void primeFields() override { CUSTCONT.CLIENT_CODE = std::string_view(clientCode_); }

 private:
  std::string clientCode_;
};

Control& entry(Window& w, const char* field, const char* prompt, const char* picture) {
  w.prompt(std::string("CSTC:") + field + ":Prompt", prompt);
  return w.entry(std::string("CSTC:") + field, Binding::field(ACCESS_CUSTCONT, field), picture);
}

}  // namespace

void UpdateCUSTCONT(std::string_view clientCode) {
  Window w("Update the CUSTCONT File", {0, 0, 300, 260});
  Control& code = entry(w, "CLIENT_CODE", "Client Code", "@s10");
  entry(w, "NAME", "Contact Name", "@s30");
  entry(w, "POSITION", "Position", "@s20");
  entry(w, "MOBILE", "Mobile Number", "@s15");
  entry(w, "PHONE", "Landline Number", "@s15");
  entry(w, "FAX", "Fax Number", "@s15");
  w.check("CSTC:EMAIL_INVOICE", "Email Invoice to this contact",
          Binding::field(ACCESS_CUSTCONT, "EMAIL_INVOICE"));
  w.prompt("CSTC:EMAIL_INVOICE_FORMAT:Prompt", "Invoice Format");
  w.dropList("CSTC:EMAIL_INVOICE_FORMAT", Binding::field(ACCESS_CUSTCONT, "EMAIL_INVOICE_FORMAT"),
             {"PDF", "CSV", "XLS"});
  w.check("CSTC:EMAIL_ACTIVITY", "Email Activity Report to this contact",
          Binding::field(ACCESS_CUSTCONT, "EMAIL_ACTIVITY"));
  w.prompt("CSTC:EMAIL_ACTIVITY_FORMAT:Prompt", "Report Format");
  w.dropList("CSTC:EMAIL_ACTIVITY_FORMAT", Binding::field(ACCESS_CUSTCONT, "EMAIL_ACTIVITY_FORMAT"),
             {"PDF", "CSV", "ALL"});
  entry(w, "EMAIL_ADDRESS", "Email Address", "@s60");
  w.prompt("CSTC:NOTES:Prompt", "Notes");
  w.text("CSTC:NOTES", Binding::field(ACCESS_CUSTCONT, "NOTES"));
  Control& ok = w.button("OK", "&OK");
  Control& cancel = w.button("Cancel", "&Cancel");
  ContactForm form(w, clip(clientCode));
  form.setOkControl(&ok);
  form.setCancelControl(&cancel);
  form.setFirstField(&code);
  form.run();
}

void BrowseCUSTCONT(std::string_view clientCode) {
  const std::string code = clip(clientCode);
  Window w("Client Contacts", {0, 0, 420, 200});
  Control& list = w.list("List");
  Control& insert = w.button("Insert", "Add");
  Control& change = w.button("Change", "Edit");
  Control& remove = w.button("Delete", "Delete");
  Control& close = w.button("Close", "Close");
  SqlList rows(w, list, ACCESS_CUSTCONT, "CSTC");
  rows.addColumn("Client", rows.addSelectField("CLIENT_CODE", "CODE_KEY"), "@s10");
  rows.addColumn("Contact Name", rows.addSelectField("NAME"), "@s30");
  rows.addColumn("Position", rows.addSelectField("POSITION"), "@s20");
  rows.addColumn("Mobile Phone", rows.addSelectField("MOBILE"), "@s15");
  rows.addColumn("Landline Phone", rows.addSelectField("PHONE"), "@s15");
  rows.addColumn("Fax Number", rows.addSelectField("FAX"), "@s15");
  rows.addColumn("E.Inv.", rows.addSelectField("EMAIL_INVOICE"), "@s1");
  rows.addColumn("E.Act.", rows.addSelectField("EMAIL_ACTIVITY"), "@s1");
  rows.addColumn("Email Address", rows.addSelectField("EMAIL_ADDRESS"), "@s60");
  // The client the list was opened for, for the life of the window; the code is bound,
  // so that any character it holds is matched as it stands.
  rows.setWhere("CSTC.CLIENT_CODE = ?", {code});
  ListWindow browse("BrowseCUSTCONT", w, RELATE_CUSTCONT, rows, list);
  browse.setButtons({.insert = &insert, .change = &change, .remove = &remove, .close = &close});
  browse.setForm([code] { UpdateCUSTCONT(code); });
  browse.run();
}
