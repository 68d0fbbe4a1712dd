// BrowsePUDELADDR and UpdatePUDELADDR: the common pick-up and delivery addresses, a
// client's own or (with no client code) general ones.
#include <array>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/pudeladdr.h"
#include "maintenance/places/place_lookups.h"
#include "maintenance/places/places_windows.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "services/windows/look_up_tables.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The constructor registers look-ups for the client code and the town with the base form.
// takeAccepted() puts text in capitals and refuses a blank code before the base class sees the
// entry. The form keeps a reference to the code control only, because that is the one entry it
// must recognise later.
class AddressForm : public RecordForm {
 public:
  AddressForm(Window& w, Control& client, Control& code, Control& town)
      : RecordForm("UpdatePUDELADDR", w, RELATE_PUDELADDR, FormStyle::B, "|PUDELADDR|"), code_(code) {
    addLookUp(client, svc::clientLookUp(), LookUpWhen::AlsoOnOk);
    addLookUp(town, svc::locationLookUp(), LookUpWhen::AlsoOnOk);
  }

 protected:
  // Capitals come first, so the checks after them work on the final text: "smith st" is already
  // "SMITH ST" when the base class takes it. If the entry cannot take the capitals, Notify ends
  // the handling here.
  int takeAccepted(Control& c) override {
    if (c.kind == ControlKind::Entry && !places::toCapitals(*this, c)) return Level::Notify;
    // The code is required only in the pass that accepts every entry. While the operator moves
    // between fields a blank code is let through, so the form can be filled in any order. The test
    // reads the record buffer, not the text of the control.
    if (c.id == code_.id && acceptingAll() && PUDELADDR.CODE.empty()) return refuseBlank(c);  // required
    return RecordForm::takeAccepted(c);
  }

 private:
  Control& code_;
};

}  // namespace

void UpdatePUDELADDR() {
  Window w("Pickup/Delivery Record", {0, 0, 260, 170});
  using R = dict::PUDELADDR_Record;
  FormFields f(w, ACCESS_PUDELADDR, PUDELADDR);
  Control& client = f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  Control& code = f.entry(&R::CODE, "@s10", "Address Code");
  // Set inside the group's callback, because the town entry is created there. It is dereferenced
  // when the form is built, so the group must have run its callback by then.
  Control* town = nullptr;
  f.group("Details", "Pickup/Delivery details", [&] {
    f.entry(&R::DET1, "@s30", "Company Name");
    f.entry(&R::DET2, "@s30", "Address Line 1");
    f.entry(&R::DET3, "@s30", "2");
    f.entry(&R::DET4, "@s30", "3");
    town = &f.entry(&R::LOC, "@s30", "Suburb/Town/City", "Sururb/Town/City to pickup or deliver to");
  });
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});

  std::array<table::RelationAccess*, 3> tables{&RELATE_CUSTFILE, &RELATE_LOCFILE, &RELATE_PUDELADDR};
  table::OpenRelations open(tables);
  // The form is built only once all three tables are open. On failure run() is never reached, so
  // the outcome has to be set here; otherwise the caller would read whatever an earlier window
  // left in GLOBALRESPONSE.
  if (!open.ok()) {
    GLOBALRESPONSE = response::Cancelled;
    return;
  }
  AddressForm form(w, client, code, *town);
  form.setActionWords("Adding a Pickup/Delivery Record", "Changing a Pickup/Delivery Record");
  buttons.handTo(form);
  form.setFirstField(&client);
  form.run();
}

void BrowsePUDELADDR() {
  Window w("Pickup / Delivery Addresses", {0, 0, 420, 230});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_PUDELADDR, "PUD");
  // addSelectField() returns the number of the selected field, which addColumn() takes to know
  // what the column shows.
  rows.addColumn(
      "Client Code",
      rows.addSelectField(&dict::PUDELADDR_Record::CLIENT_CODE, dict::PUDELADDR_Record::CLIENT_KEY), "@s10",
      44);
  rows.addColumn("Code", rows.addSelectField(&dict::PUDELADDR_Record::CODE, dict::PUDELADDR_Record::CODE_KEY),
                 "@s10", 44);
  rows.addColumn("Suburb/Town/City", rows.addSelectField(&dict::PUDELADDR_Record::LOC), "@s30", 112);
  rows.addColumn("Company Name", rows.addSelectField(&dict::PUDELADDR_Record::DET1), "@s30", 112);
  rows.addColumn("Address Line1", rows.addSelectField(&dict::PUDELADDR_Record::DET2), "@s30", 112);
  rows.addColumn("Address Line 2", rows.addSelectField(&dict::PUDELADDR_Record::DET3), "@s30", 112);
  rows.addColumn("Address Line 3", rows.addSelectField(&dict::PUDELADDR_Record::DET4), "@s30", 112);
  rows.addColumn("Rec ID",
                 rows.addSelectField(&dict::PUDELADDR_Record::REC_ID, dict::PUDELADDR_Record::REC_ID_KEY),
                 "@n10", 40, 'R');
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowsePUDELADDR", w, RELATE_PUDELADDR, rows, list);
  browse.setButtons(buttons);
  // The list reaches the form through this pointer, which takes no arguments: the request, the row
  // and the outcome travel through GLOBALREQUEST, the PUDELADDR buffer and GLOBALRESPONSE.
  browse.setForm(&UpdatePUDELADDR);
  browse.run();
}

void BROWSEPUDELADDR() { BrowsePUDELADDR(); }
