// BrowseCARRIER, UpdateCARRIER and SelectCARRIER: the carriers that take warehouse
// deliveries, and the carrier look-up of the forms that name one.
#include "dictionary/library/glo.h"
#include "dictionary/tables/carrier.h"
#include "platform/ui/patterns/select_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/rights.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/windows/window_parts.h"

using namespace vok;
using namespace vok::ui;

namespace {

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

void carrierColumns(SqlList& rows) {
  rows.addColumn("Code", rows.addSelectField("CODE", "CODE_KEY"), "@s10", 50);
  rows.addColumn("Name", rows.addSelectField("NAME"), "@s35", 140);
}

}  // namespace

void UpdateCARRIER() {
  Window w("Carrier record", {0, 0, 320, 260});
  auto entry = [&](const char* field, const char* prompt, const char* picture) -> Control& {
    w.prompt(std::string("CAR:") + field + ":Prompt", prompt);
    return w.entry(std::string("CAR:") + field, Binding::field(ACCESS_CARRIER, field), picture);
  };
  Control& code = entry("CODE", "Carrier Code", "@s10");
  entry("NAME", "Carrier name", "@s35");
  entry("ADDR1", "Address 1", "@s30");
  entry("ADDR2", "Address 2", "@s30");
  entry("ADDR3", "Suburb/Town", "@s25");
  entry("PCODE", "Postcode", "@s4");
  entry("PHONE", "Phone", "@s20");
  entry("FAX", "Fax", "@s20");
  entry("CONTACT", "Contact Name", "@s20");
  entry("EMAIL", "Email address", "@s60");
  entry("CREATED_DATE", "Date created", "@d6b").readOnly = true;
  entry("CREATED_BY", "by", "@s12").readOnly = true;
  entry("NOTES", "Carrier Notes", "@s255");
  CarrierForm form(w);
  vok::wh::formButtons(w, form);
  form.setFirstField(&code);
  form.run();
}

void BrowseCARRIER() {
  Window w("Carrier File", {0, 0, 300, 220});
  Control& list = w.list("List");
  auto buttons = vok::wh::listButtons(w);
  SqlList rows(w, list, ACCESS_CARRIER, "CAR");
  carrierColumns(rows);
  ListWindow browse("BrowseCARRIER", w, RELATE_CARRIER, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdateCARRIER);
  browse.setDependencies("|CARRIER|");
  browse.protect(rightNameList({"Access"}));
  browse.run();
}

void SelectCARRIER(const std::string& prefix) {
  Window w("Select Carrier", {0, 0, 300, 220});
  Control& list = w.list("List");
  Control& select = w.button("Select", "&Select");
  Control& close = w.button("Close", "Close");
  SqlList rows(w, list, ACCESS_CARRIER, "CAR");
  carrierColumns(rows);
  rows.setWhere("CAR.CODE LIKE ?", {db::likeLiteral(clip(prefix)) + "%"});
  SelectWindow window("SelectCARRIER", w, RELATE_CARRIER, rows, list, select, close);
  window.run();
}
