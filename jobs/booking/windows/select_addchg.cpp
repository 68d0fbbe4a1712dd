// SelectADDCHG: the company's standard extra charges; the chosen one is taken into the
// extra-charge line in the INV_ADDC buffer.
#include "dictionary/tables/addchglist.h"
#include "dictionary/tables/inv_addc.h"
#include "jobs/booking/standard_charge.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/ui/patterns/select_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;

// Runs the list as a selection and, once a row is chosen, lets applyStandardCharge carry it into
// the extra-charge line. The caller needs its line in INV_ADDC before the call and finds the
// outcome in GLOBALRESPONSE.
void SelectADDCHG() {
  Window w("Select Additional Charge", {0, 0, 320, 180});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareSelectButtons(w, "&Select", "Close");
  SqlList rows(w, list, ACCESS_ADDCHGLIST, "ACL");
  rows.addColumn(
      "Description",
      rows.addSelectField(&dict::ADDCHGLIST_Record::DESCRIPTION, dict::ADDCHGLIST_Record::DESCRIPTION_KEY),
      "@s50");
  rows.addColumn("Fuel", rows.addSelectField(&dict::ADDCHGLIST_Record::FUEL_SURCHARGE_FLAG), "@s1", 0, 'C');
  rows.addColumn("Std.Chg.", rows.addSelectField(&dict::ADDCHGLIST_Record::STANDARD_CHG), "@n-10.2");
  rows.addColumn("Rec ID",
                 rows.addSelectField(&dict::ADDCHGLIST_Record::REC_ID, dict::ADDCHGLIST_Record::PRIMARY_KEY),
                 "@n13");
  // Selected without a column: the cost is read with each row but not shown in the list.
  rows.addSelectField(&dict::ADDCHGLIST_Record::STANDARD_COST);
  rows.setLocator(locator, &clear);
  SelectWindow window("SelectADDCHG", w, RELATE_ADDCHGLIST, rows, list, *buttons.select, *buttons.close);
  window.run();
  // The response is tested first because the line being edited must stay as it is when the
  // operator closes the window without choosing.
  if (GLOBALRESPONSE == response::Completed) vok::booking::applyStandardCharge();
}
