// BrowsePUDELADDR and UpdatePUDELADDR: the common pick-up and delivery addresses, a
// client's own or (with no client code) general ones.
#include <array>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/pudeladdr.h"
#include "maintenance/places/place_lookups.h"
#include "maintenance/places/places_windows.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;

namespace {

class AddressForm : public RecordForm {
 public:
  AddressForm(Window& w, Control& client, Control& code, Control& town)
      : RecordForm("UpdatePUDELADDR", w, RELATE_PUDELADDR, FormStyle::B, "|PUDELADDR|"),
        client_(client),
        code_(code),
        town_(town) {}

 protected:
  int takeAccepted(Control& c) override {
    if (c.kind == ControlKind::Entry) places::toCapitals(window(), c);
    if (c.id == client_.id) {
      std::string code = PUDELADDR.CLIENT_CODE.clip();
      if (!places::lookUpClient(code)) {
        select(c);
        return Level::Notify;
      }
      PUDELADDR.CLIENT_CODE = code;
      window().display();
    } else if (c.id == code_.id) {
      if (acceptingAll() && PUDELADDR.CODE.empty()) {  // required
        select(c);
        return Level::Notify;
      }
    } else if (c.id == town_.id) {
      std::string name = PUDELADDR.LOC.clip();
      if (!places::lookUpLocation(name)) {
        select(c);
        return Level::Notify;
      }
      PUDELADDR.LOC = name;
      window().display();
    }
    return RecordForm::takeAccepted(c);
  }

 private:
  Control& client_;
  Control& code_;
  Control& town_;
};

}  // namespace

void UpdatePUDELADDR() {
  Window w("Pickup/Delivery Record", {0, 0, 260, 170});
  w.prompt("PUD:CLIENT_CODE:Prompt", "Client Code");
  Control& client = w.entry("PUD:CLIENT_CODE", Binding::field(ACCESS_PUDELADDR, "CLIENT_CODE"), "@s10");
  w.prompt("PUD:CODE:Prompt", "Address Code");
  Control& code = w.entry("PUD:CODE", Binding::field(ACCESS_PUDELADDR, "CODE"), "@s10");
  Control& group = w.group("Details", "Pickup/Delivery details");
  const char* lines[][3] = {{"PUD:DET1", "Company Name", "DET1"},
                            {"PUD:DET2", "Address Line 1", "DET2"},
                            {"PUD:DET3", "2", "DET3"},
                            {"PUD:DET4", "3", "DET4"}};
  for (auto& l : lines) {
    w.prompt(std::string(l[0]) + ":Prompt", l[1]).parent = group.id;
    w.entry(l[0], Binding::field(ACCESS_PUDELADDR, l[2]), "@s30").parent = group.id;
  }
  w.prompt("PUD:LOC:Prompt", "Suburb/Town/City").parent = group.id;
  Control& town = w.entry("PUD:LOC", Binding::field(ACCESS_PUDELADDR, "LOC"), "@s30");
  town.parent = group.id;
  town.tip = "Sururb/Town/City to pickup or deliver to";
  Control& ok = w.button("OK", "&OK");
  Control& cancel = w.button("Cancel", "&Cancel");

  std::array<table::RelationAccess*, 3> tables{&RELATE_CUSTFILE, &RELATE_LOCFILE, &RELATE_PUDELADDR};
  table::OpenRelations open(tables);
  if (!open.ok()) {
    GLOBALRESPONSE = response::Cancelled;
    return;
  }
  AddressForm form(w, client, code, town);
  form.setActionWords("Adding a Pickup/Delivery Record", "Changing a Pickup/Delivery Record");
  form.setOkControl(&ok);
  form.setCancelControl(&cancel);
  form.setFirstField(&client);
  form.run();
}

void BrowsePUDELADDR() {
  Window w("Pickup / Delivery Addresses", {0, 0, 420, 230});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  Control& insert = w.button("Insert", "&Add");
  Control& change = w.button("Change", "&Edit");
  Control& remove = w.button("Delete", "Delete");
  Control& close = w.button("Close", "&Close");
  SqlList rows(w, list, ACCESS_PUDELADDR, "PUD");
  rows.addColumn("Client Code", rows.addSelectField("CLIENT_CODE", "CLIENT_KEY"), "@s10", 44);
  rows.addColumn("Code", rows.addSelectField("CODE", "CODE_KEY"), "@s10", 44);
  rows.addColumn("Suburb/Town/City", rows.addSelectField("LOC"), "@s30", 112);
  rows.addColumn("Company Name", rows.addSelectField("DET1"), "@s30", 112);
  rows.addColumn("Address Line1", rows.addSelectField("DET2"), "@s30", 112);
  rows.addColumn("Address Line 2", rows.addSelectField("DET3"), "@s30", 112);
  rows.addColumn("Address Line 3", rows.addSelectField("DET4"), "@s30", 112);
  rows.addColumn("Rec ID", rows.addSelectField("REC_ID", "REC_ID_KEY"), "@n10", 40, 'R');
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowsePUDELADDR", w, RELATE_PUDELADDR, rows, list);
  browse.setButtons({.insert = &insert, .change = &change, .remove = &remove, .close = &close});
  browse.setForm(&UpdatePUDELADDR);
  browse.run();
}

void BROWSEPUDELADDR() { BrowsePUDELADDR(); }
