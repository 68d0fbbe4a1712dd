// BrowseADDCHGLIST and UpdateADDCHGLIST: the standard extra charges of jobs and the
// form of one charge.
#include "dictionary/tables/addchglist.h"
#include "maintenance/services/service_windows.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"

using namespace vok;
using namespace vok::ui;

using R = dict::ADDCHGLIST_Record;

// The id is written as typed; a new charge whose id is left at zero gets the next id
// from the database when the row is written.
void UpdateADDCHGLIST() {
  Window w("Update the ADDCHGLIST File", {0, 0, 320, 150});
  FormFields f(w, ACCESS_ADDCHGLIST, ADDCHGLIST);
  Control& id = f.entry(&R::REC_ID, "@n10", "Rec ID");
  f.entry(&R::DESCRIPTION, "@s50", "Description");
  f.check(&R::FUEL_SURCHARGE_FLAG, "Fuel Surcharge applicable");
  f.entry(&R::STANDARD_CHG, "@n10.2b", "Standard Charge");
  RecordForm form("UpdateADDCHGLIST", w, RELATE_ADDCHGLIST, FormStyle::B, "|ADDCHGLIST|");
  f.okCancel(form, {.ok = "OK", .cancel = "Cancel"});
  f.entry(&R::STANDARD_COST, "@n10.2b", "Standard Cost");
  form.setFirstField(&id);
  form.run();
}

void BrowseADDCHGLIST() {
  Window w("Additional Job Charges", {0, 0, 420, 220});
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_ADDCHGLIST, "ACL");
  rows.addColumn(
      "Description",
      rows.addSelectField(&dict::ADDCHGLIST_Record::DESCRIPTION, dict::ADDCHGLIST_Record::DESCRIPTION_KEY),
      "@s50", 200);
  rows.addColumn("Std.Chg.", rows.addSelectField(&dict::ADDCHGLIST_Record::STANDARD_CHG), "@n10.2b", 50, 'R');
  rows.addColumn("Std. Cost", rows.addSelectField(&dict::ADDCHGLIST_Record::STANDARD_COST), "@n10.2b", 50,
                 'R');
  rows.addColumn("Fuel", rows.addSelectField(&dict::ADDCHGLIST_Record::FUEL_SURCHARGE_FLAG), "@s1", 20, 'C');
  rows.addColumn("Rec ID",
                 rows.addSelectField(&dict::ADDCHGLIST_Record::REC_ID, dict::ADDCHGLIST_Record::PRIMARY_KEY),
                 "@n10", 50, 'R');
  ListWindow browse("BrowseADDCHGLIST", w, RELATE_ADDCHGLIST, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdateADDCHGLIST);
  browse.run();
}
