// BrowseADDCHGLIST and UpdateADDCHGLIST: the standard extra charges of jobs and the
// form of one charge.
#include "dictionary/tables/addchglist.h"
#include "maintenance/services/service_parts.h"
#include "maintenance/services/service_windows.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"

using namespace vok;
using namespace vok::ui;

namespace {

Control& entry(Window& w, const char* field, const char* prompt, const char* picture) {
  w.prompt(std::string("ACL:") + field + ":Prompt", prompt);
  return w.entry(std::string("ACL:") + field, Binding::field(ACCESS_ADDCHGLIST, field), picture);
}

}  // namespace

// The id is written as typed; a new charge whose id is left at zero gets the next id
// from the database when the row is written.
void UpdateADDCHGLIST() {
  Window w("Update the ADDCHGLIST File", {0, 0, 320, 150});
  Control& id = entry(w, "REC_ID", "Rec ID", "@n10");
  entry(w, "DESCRIPTION", "Description", "@s50");
  w.check("ACL:FUEL_SURCHARGE_FLAG", "Fuel Surcharge applicable",
          Binding::field(ACCESS_ADDCHGLIST, "FUEL_SURCHARGE_FLAG"));
  entry(w, "STANDARD_CHG", "Standard Charge", "@n10.2b");
  RecordForm form("UpdateADDCHGLIST", w, RELATE_ADDCHGLIST, FormStyle::B, "|ADDCHGLIST|");
  maint::formButtons(w, form, "OK", "Cancel");
  entry(w, "STANDARD_COST", "Standard Cost", "@n10.2b");
  form.setFirstField(&id);
  form.run();
}

void BrowseADDCHGLIST() {
  Window w("Additional Job Charges", {0, 0, 420, 220});
  Control& list = w.list("List");
  auto buttons = maint::listButtons(w, "&Add", "&Edit", "Delete", "&Close");
  SqlList rows(w, list, ACCESS_ADDCHGLIST, "ACL");
  rows.addColumn("Description", rows.addSelectField("DESCRIPTION", "DESCRIPTION_KEY"), "@s50", 200);
  rows.addColumn("Std.Chg.", rows.addSelectField("STANDARD_CHG"), "@n10.2b", 50, 'R');
  rows.addColumn("Std. Cost", rows.addSelectField("STANDARD_COST"), "@n10.2b", 50, 'R');
  rows.addColumn("Fuel", rows.addSelectField("FUEL_SURCHARGE_FLAG"), "@s1", 20, 'C');
  rows.addColumn("Rec ID", rows.addSelectField("REC_ID", "PRIMARY_KEY"), "@n10", 50, 'R');
  ListWindow browse("BrowseADDCHGLIST", w, RELATE_ADDCHGLIST, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdateADDCHGLIST);
  browse.run();
}
