// BrowseCUSTRATES and UpdateCUSTRATES: a client's fixed charge and driver cost for a
// leg of one service between two places.
#include <array>

#include "dictionary/reads/custrates.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custrates.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/service.h"
#include "maintenance/rates/rates_windows.h"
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

class LegRateForm : public RecordForm {
 public:
  explicit LegRateForm(Window& w)
      : RecordForm("UpdateCUSTRATES", w, RELATE_CUSTRATES, FormStyle::B, "|CUSTRATES|") {}

 protected:
  void primeFields() override { CUSTRATES.CLIENT_CODE = CUSTFILE.CLIENT_CODE.view(); }
};

}  // namespace

void UpdateCUSTRATES() {
  Window w("Update the CUSTRATES File", {0, 0, 220, 140});
  using R = dict::CUSTRATES_Record;
  FormFields f(w, ACCESS_CUSTRATES, CUSTRATES);
  Control& code = f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  Control& from = f.entry(&R::FR_LOC, "@s20", "From Suburb/Town");
  Control& to = f.entry(&R::TO_LOC, "@s20", "To Suburb/Town");
  Control& service = f.entry(&R::SERVICE, "@s10", "Service Code");
  f.entry(&R::CLIENT_CHARGE, "@n-10.2b", "Client Charge");
  f.entry(&R::COST_AMT, "@n-10.2b", "Cost Amount");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  std::array<table::RelationAccess*, 2> lookups{&RELATE_LOCFILE, &RELATE_SERVICE};
  table::OpenRelations opened(lookups);
  LegRateForm form(w);
  // A town or service no row has is chosen from those that begin with it (a town's
  // first 20 characters).
  form.addLookUp(from, svc::locationLookUp());
  form.addLookUp(to, svc::locationLookUp());
  form.addLookUp(service, svc::serviceLookUp());
  buttons.handTo(form);
  form.setFirstField(&code);
  form.run();
}

void BrowseCUSTRATES() {
  Window w("Leg Specific Rates", {0, 0, 380, 200});
  Control& list = w.list("List");
  // The search bar stands between Delete and Close.
  Control* locator = nullptr;
  Control* clear = nullptr;
  const ListWindow::Buttons buttons = declareListButtons(w, {.remove = "Delete"}, [&] {
    const LocatorControls search = declareLocator(w);
    locator = &search.entry;
    clear = &search.clear;
  });
  SqlList rows(w, list, ACCESS_CUSTRATES, "CR");
  rows.addColumn("From",
                 rows.addSelectField(&dict::CUSTRATES_Record::FR_LOC, dict::CUSTRATES_Record::PRIMARY_KEY),
                 "@s20");
  rows.addColumn("To", rows.addSelectField(&dict::CUSTRATES_Record::TO_LOC), "@s20");
  rows.addColumn("Service", rows.addSelectField(&dict::CUSTRATES_Record::SERVICE), "@s6");
  rows.addColumn("Charge", rows.addSelectField(&dict::CUSTRATES_Record::CLIENT_CHARGE), "@n-10.2", 0, 'R');
  rows.addColumn("Cost", rows.addSelectField(&dict::CUSTRATES_Record::COST_AMT), "@n-10.2", 0, 'R');
  rows.addColumn("Client Code", rows.addSelectField(&dict::CUSTRATES_Record::CLIENT_CODE), "@s10");
  // The client of the form that opened the list, for the life of the window (bound,
  // so that any character of the code is matched as it stands).
  rows.setWhere(table::eq(&dict::CUSTRATES_Record::CLIENT_CODE, CUSTFILE.CLIENT_CODE.clip()));
  rows.setLocator(*locator, clear);
  ListWindow browse("BrowseCUSTRATES", w, RELATE_CUSTRATES, rows, list);
  browse.setButtons(buttons);
  browse.setForm([] { UpdateCUSTRATES(); });
  browse.run();
}
