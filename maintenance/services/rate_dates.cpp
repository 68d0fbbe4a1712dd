// BrowseRATEDATES and UpdateRATEDATES: the rate increase dates and the form of one date.
#include "dictionary/tables/ratedates.h"
#include "maintenance/services/service_windows.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;

// Keeps the table of rate increase dates through a list window and a form for a single row. The
// list is set to call the form, and both work on the RATEDATES record buffer, so the form's
// entries are bound straight to the fields of the row being handled. Controls are declared before
// the form or list window that takes them, and run comes last.
void UpdateRATEDATES() {
  Window w("Rate Date record", {0, 0, 320, 110});
  FormFields f(w, ACCESS_RATEDATES, RATEDATES);
  Control& date = f.entry(&dict::RATEDATES_Record::RATE_DATE, "@d6", "Rate Increase Date");
  f.entry(&dict::RATEDATES_Record::NOTES, "@s99", "Rate Increase Note");
  RecordForm form("UpdateRATEDATES", w, RELATE_RATEDATES, FormStyle::B, "|RATEDATES|");
  Control& ok = f.okCancel(form);
  form.setFirstField(&date);
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(1, ok, true);
  form.run();
}

void BrowseRATEDATES() {
  Window w("Rate Increase Dates", {0, 0, 320, 200});
  Control& list = w.list("List");
  // Close stands first in this list's row of buttons.
  Control& close = w.button("Close", "&Close");
  // Close already exists, so no caption is given for it here, and the next line puts it into the
  // set that setButtons hands over.
  auto buttons = declareListButtons(w, {.remove = "Delete", .close = {}});
  buttons.close = &close;
  SqlList rows(w, list, ACCESS_RATEDATES, "RATD");
  rows.addColumn(
      "Date", rows.addSelectField(&dict::RATEDATES_Record::RATE_DATE, dict::RATEDATES_Record::RATE_DATE_KEY),
      "@d6", 50);
  rows.addColumn("Notes", rows.addSelectField(&dict::RATEDATES_Record::NOTES), "@s99", 200);
  ListWindow browse("BrowseRATEDATES", w, RELATE_RATEDATES, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdateRATEDATES);
  browse.run();
}
