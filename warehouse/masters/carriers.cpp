// BrowseCARRIER, UpdateCARRIER and SelectCARRIER: the carriers that take warehouse
// deliveries, and the carrier look-up of the forms that name one.
#include "dictionary/library/glo.h"
#include "dictionary/reads/carrier.h"
#include "dictionary/tables/carrier.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/select_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/rights.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/windows/window_parts.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Relies on the RecordForm base for the saving and adds only the priming of a new record. It
// writes straight to the global CARRIER buffer, the same one the fields of UpdateCARRIER are bound
// to, so the primed values appear on the form.
class CarrierForm : public RecordForm {
 public:
  explicit CarrierForm(Window& w)
      : RecordForm("UpdateCARRIER", w, RELATE_CARRIER, FormStyle::A, "|CARRIER|CARRIER|") {}

 protected:
  // A new carrier carries the day and the operator who added it.
  void primeFields() override {
    CARRIER.CREATED_DATE = Date::today();
    CARRIER.CREATED_BY = GLO.LOGIN_ID.view();
  }
};

// Shared by BrowseCARRIER and SelectCARRIER, so a column added or moved here changes both lists.
void carrierColumns(SqlList& rows) {
  rows.addColumn("Code", rows.addSelectField(&dict::CARRIER_Record::CODE, dict::CARRIER_Record::CODE_KEY),
                 "@s10", 50);
  rows.addColumn("Name", rows.addSelectField(&dict::CARRIER_Record::NAME), "@s35", 140);
}

}  // namespace

void UpdateCARRIER() {
  Window w("Carrier record", {0, 0, 320, 260});
  FormFields f(w, ACCESS_CARRIER, CARRIER);
  using R = dict::CARRIER_Record;
  Control& code = f.entry(&R::CODE, "@s10", "Carrier Code");
  f.entry(&R::NAME, "@s35", "Carrier name");
  f.entry(&R::ADDR1, "@s30", "Address 1");
  f.entry(&R::ADDR2, "@s30", "Address 2");
  f.entry(&R::ADDR3, "@s25", "Suburb/Town");
  f.entry(&R::PCODE, "@s4", "Postcode");
  f.entry(&R::PHONE, "@s20", "Phone");
  f.entry(&R::FAX, "@s20", "Fax");
  f.entry(&R::CONTACT, "@s20", "Contact Name");
  f.entry(&R::EMAIL, "@s60", "Email address");
  // The date and operator are shown but cannot be typed over; for a new carrier they come from
  // CarrierForm::primeFields.
  f.entry(&R::CREATED_DATE, "@d6b", "Date created").readOnly = true;
  f.entry(&R::CREATED_BY, "@s12", "by").readOnly = true;
  f.entry(&R::NOTES, "@s255", "Carrier Notes");
  CarrierForm form(w);
  f.okCancel(form, {.tips = true});
  form.setFirstField(&code);
  form.run();
}

void BrowseCARRIER() {
  Window w("Carrier File", {0, 0, 300, 220});
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, vok::wh::kListButtonTexts);
  SqlList rows(w, list, ACCESS_CARRIER, "CAR");
  carrierColumns(rows);
  ListWindow browse("BrowseCARRIER", w, RELATE_CARRIER, rows, list);
  browse.setButtons(buttons);
  // UpdateCARRIER takes no arguments: it works on the record in the CARRIER buffer, which the list
  // and the form share.
  browse.setForm(&UpdateCARRIER);
  browse.setDependencies("|CARRIER|");
  browse.protect(rightNameList({"Access"}));
  browse.run();
}

void SelectCARRIER(const std::string& prefix) {
  Window w("Select Carrier", {0, 0, 300, 220});
  Control& list = w.list("List");
  auto buttons = declareSelectButtons(w, "&Select", "Close");
  SqlList rows(w, list, ACCESS_CARRIER, "CAR");
  carrierColumns(rows);
  // The text typed in the calling field narrows the list: "AB" offers AB1 and ABX but not CAB. The
  // text is clipped first so that trailing blanks from a fixed-length field do not become part of
  // the prefix. There is no *ALL case here, unlike the charge group and client selections.
  rows.setWhere(table::startsWith(&dict::CARRIER_Record::CODE, clip(prefix)));
  SelectWindow window("SelectCARRIER", w, RELATE_CARRIER, rows, list, *buttons.select, *buttons.close);
  window.run();
}
