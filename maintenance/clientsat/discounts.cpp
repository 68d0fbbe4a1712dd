// BrowseCUSTDISC and UpdateCUSTDISC: a client's discount percentage per service and the
// form of one, whose service code must name a service.
#include <string>

#include "dictionary/reads/custdisc.h"
#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/service.h"
#include "maintenance/clientsat/client_satellites.h"
#include "platform/base/text_util.h"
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

// Lists and edits a client's discounts per service. The client comes from two places:
// BrowseCUSTDISC picks its rows by the code it is given, while a new discount takes its code from
// the CUSTFILE buffer. The caller must therefore keep that same client in the buffer while the
// list is open. UpdateCUSTDISC opens the service table around the form, whose look-up checks the
// service code.
class DiscountForm : public RecordForm {
 public:
  // A code no service has is chosen from the services that begin with it; a cancelled
  // choice keeps the typed code and the focus on it.
  DiscountForm(Window& w, Control& service)
      : RecordForm("UpdateCUSTDISC", w, RELATE_CUSTDISC, FormStyle::B, "|CUSTDISC|") {
    // Only the service code gets a look-up here; the client code is a plain entry.
    addLookUp(service, svc::serviceLookUp());
  }

 protected:
  // Reads the buffer at the moment a new record is primed, not when the list was opened.
  void primeFields() override { CUSTDISC.CLIENT_CODE = CUSTFILE.CLIENT_CODE.view(); }
};

}  // namespace

// Takes no client code, unlike the contact form, so anyone who calls it to add a discount must
// have the client in CUSTFILE first.
void UpdateCUSTDISC() {
  Window w("Update the CUSTDISC File", {0, 0, 200, 100});
  using R = dict::CUSTDISC_Record;
  FormFields f(w, ACCESS_CUSTDISC, CUSTDISC);
  Control& code = f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  Control& service = f.entry(&R::SERVICE, "@s10", "Service Code");
  f.entry(&R::DISCOUNT, "@n-6.2", "Discount %");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  // The service table is opened before the form that looks codes up in it. The inner block
  // destroys the form before the table is closed again.
  RELATE_SERVICE.open();
  {
    DiscountForm form(w, service);
    buttons.handTo(form);
    form.setFirstField(&code);
    form.run();
  }
  RELATE_SERVICE.close();
}

// The argument serves the row condition alone and is not passed on to the form.
void BrowseCUSTDISC(std::string_view clientCode) {
  Window w("Service Discounts", {0, 0, 220, 180});
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_CUSTDISC, "CD");
  rows.addColumn("Service",
                 rows.addSelectField(&dict::CUSTDISC_Record::SERVICE, dict::CUSTDISC_Record::PRIMARY_KEY),
                 "@s6");
  rows.addColumn("Discount", rows.addSelectField(&dict::CUSTDISC_Record::DISCOUNT), "@n-6.2", 0, 'R');
  rows.addColumn("Client Code", rows.addSelectField(&dict::CUSTDISC_Record::CLIENT_CODE), "@s10");
  rows.setWhere(table::eq(&dict::CUSTDISC_Record::CLIENT_CODE, clip(clientCode)));
  ListWindow browse("BrowseCUSTDISC", w, RELATE_CUSTDISC, rows, list);
  browse.setButtons(buttons);
  browse.setForm([] { UpdateCUSTDISC(); });
  browse.run();
}
