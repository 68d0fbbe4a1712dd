// BrowseCUSTCONT and UpdateCUSTCONT: a client's contact people and the form of one.
#include <string>

#include "dictionary/reads/custcont.h"
#include "dictionary/tables/custcont.h"
#include "maintenance/clientsat/client_satellites.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Lists one client's contacts and edits a single contact. The client's code is handed along as a
// value: BrowseCUSTCONT uses it to pick the rows and passes it to UpdateCUSTCONT, which gives it
// to ContactForm to fill in on a new record. Nothing here reads the CUSTFILE buffer, so the code
// passed in alone decides the client. List and form share the table's access object, and the
// form's fields edit the CUSTCONT buffer.
class ContactForm : public RecordForm {
 public:
  // The code is taken by value and moved into the member, so the form does not depend on how long
  // the caller's text lives.
  ContactForm(Window& w, std::string clientCode)
      : RecordForm("UpdateCUSTCONT", w, RELATE_CUSTCONT, FormStyle::B, "|CUSTCONT|"),
        clientCode_(std::move(clientCode)) {
    setActionWords("Adding a Contact Record", "Changing a Contact Record");
  }

 protected:
  // Fills only the client code of a new contact. It remains an ordinary entry field, so the
  // operator can still change it before saving.
  void primeFields() override { CUSTCONT.CLIENT_CODE = std::string_view(clientCode_); }

 private:
  std::string clientCode_;
};

}  // namespace

// The argument matters only for a new contact; an existing one shows the code held in its record.
void UpdateCUSTCONT(std::string_view clientCode) {
  Window w("Update the CUSTCONT File", {0, 0, 300, 260});
  using R = dict::CUSTCONT_Record;
  // The fields are tied to members of the CUSTCONT buffer, so what is typed ends up in the record
  // the form saves.
  FormFields f(w, ACCESS_CUSTCONT, CUSTCONT);
  Control& code = f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  f.entry(&R::NAME, "@s30", "Contact Name");
  f.entry(&R::POSITION, "@s20", "Position");
  f.entry(&R::MOBILE, "@s15", "Mobile Number");
  f.entry(&R::PHONE, "@s15", "Landline Number");
  f.entry(&R::FAX, "@s15", "Fax Number");
  f.check(&R::EMAIL_INVOICE, "Email Invoice to this contact");
  // The format is a field of its own, and nothing in this function links it to the check box
  // above. The choices differ too: invoices offer XLS where activity reports offer ALL.
  f.dropList(&R::EMAIL_INVOICE_FORMAT, {"PDF", "CSV", "XLS"}, "Invoice Format");
  f.check(&R::EMAIL_ACTIVITY, "Email Activity Report to this contact");
  f.dropList(&R::EMAIL_ACTIVITY_FORMAT, {"PDF", "CSV", "ALL"}, "Report Format");
  f.entry(&R::EMAIL_ADDRESS, "@s60", "Email Address");
  f.text(&R::NOTES, "Notes");
  ContactForm form(w, clip(clientCode));
  f.okCancel(form, {.okIsDefault = false, .escCancels = false});
  form.setFirstField(&code);
  form.run();
}

// The condition is set once, so a contact moved to another client's code in the form no longer
// matches this list.
void BrowseCUSTCONT(std::string_view clientCode) {
  // An owned copy, used for both the condition and the form, so the two cannot drift apart while
  // the window is open.
  const std::string code = clip(clientCode);
  Window w("Client Contacts", {0, 0, 420, 200});
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, {.add = "Add", .edit = "Edit", .remove = "Delete", .close = "Close"});
  SqlList rows(w, list, ACCESS_CUSTCONT, "CSTC");
  rows.addColumn("Client",
                 rows.addSelectField(&dict::CUSTCONT_Record::CLIENT_CODE, dict::CUSTCONT_Record::CODE_KEY),
                 "@s10");
  rows.addColumn("Contact Name", rows.addSelectField(&dict::CUSTCONT_Record::NAME), "@s30");
  rows.addColumn("Position", rows.addSelectField(&dict::CUSTCONT_Record::POSITION), "@s20");
  rows.addColumn("Mobile Phone", rows.addSelectField(&dict::CUSTCONT_Record::MOBILE), "@s15");
  rows.addColumn("Landline Phone", rows.addSelectField(&dict::CUSTCONT_Record::PHONE), "@s15");
  rows.addColumn("Fax Number", rows.addSelectField(&dict::CUSTCONT_Record::FAX), "@s15");
  rows.addColumn("E.Inv.", rows.addSelectField(&dict::CUSTCONT_Record::EMAIL_INVOICE), "@s1");
  rows.addColumn("E.Act.", rows.addSelectField(&dict::CUSTCONT_Record::EMAIL_ACTIVITY), "@s1");
  rows.addColumn("Email Address", rows.addSelectField(&dict::CUSTCONT_Record::EMAIL_ADDRESS), "@s60");
  // The client the list was opened for, for the life of the window; the code is bound,
  // so that any character it holds is matched as it stands.
  rows.setWhere(table::eq(&dict::CUSTCONT_Record::CLIENT_CODE, code));
  ListWindow browse("BrowseCUSTCONT", w, RELATE_CUSTCONT, rows, list);
  browse.setButtons(buttons);
  // The code is captured by value, and every form opened from this list gets the same client.
  browse.setForm([code] { UpdateCUSTCONT(code); });
  browse.run();
}
