// BrowseRATEDATES and UpdateRATEDATES: the rate increase dates and the form of one date.
#include "dictionary/tables/ratedates.h"
#include "maintenance/services/service_parts.h"
#include "maintenance/services/service_windows.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;

void UpdateRATEDATES() {
  Window w("Rate Date record", {0, 0, 320, 110});
  w.prompt("RATD:RATE_DATE:Prompt", "Rate Increase Date");
  Control& date = w.entry("RATD:RATE_DATE", Binding::field(ACCESS_RATEDATES, "RATE_DATE"), "@d6");
  w.prompt("RATD:NOTES:Prompt", "Rate Increase Note");
  w.entry("RATD:NOTES", Binding::field(ACCESS_RATEDATES, "NOTES"), "@s99");
  RecordForm form("UpdateRATEDATES", w, RELATE_RATEDATES, FormStyle::B, "|RATEDATES|");
  Control& ok = maint::formButtons(w, form, "&OK", "&Cancel");
  form.setFirstField(&date);
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(1, ok, true);
  form.run();
}

void BrowseRATEDATES() {
  Window w("Rate Increase Dates", {0, 0, 320, 200});
  Control& list = w.list("List");
  Control& close = w.button("Close", "&Close");
  Control& insert = w.button("Insert", "&Add");
  Control& change = w.button("Change", "&Edit");
  Control& remove = w.button("Delete", "Delete");
  SqlList rows(w, list, ACCESS_RATEDATES, "RATD");
  rows.addColumn("Date", rows.addSelectField("RATE_DATE", "RATE_DATE_KEY"), "@d6", 50);
  rows.addColumn("Notes", rows.addSelectField("NOTES"), "@s99", 200);
  ListWindow browse("BrowseRATEDATES", w, RELATE_RATEDATES, rows, list);
  browse.setButtons({.insert = &insert, .change = &change, .remove = &remove, .close = &close});
  browse.setForm(&UpdateRATEDATES);
  browse.run();
}
