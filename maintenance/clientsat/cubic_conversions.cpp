// BrowseCUSTCUBCONV and UpdateCUSTCUBCONV: a client's own kilograms per cubic metre for
// a service, in place of the service's standard number, and the form of one.
#include <string>

#include "dictionary/reads/custcubconv.h"
#include "dictionary/tables/custcubconv.h"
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

class CubicConversionForm : public RecordForm {
 public:
  CubicConversionForm(Window& w, std::string clientCode, Control& client, Control& service)
      : RecordForm("UpdateCUSTCUBCONV", w, RELATE_CUSTCUBCONV, FormStyle::A, "|CUSTCUBCONV|CUSTCUBCONV|"),
        clientCode_(std::move(clientCode)) {
    // The client form that opened the list runs on this thread with its client in the
    // CUSTFILE buffer, so the client look-up gives the buffer back as it was.
    addLookUp(client, svc::clientLookUp(true));
    addLookUp(service, svc::serviceLookUp());
  }

 protected:
  void primeFields() override { CUSTCUBCONV.CLIENT_CODE = std::string_view(clientCode_); }

 private:
  std::string clientCode_;
};

}  // namespace

void UpdateCUSTCUBCONV(std::string_view clientCode) {
  Window w("Form CUSTCUBCONV", {0, 0, 200, 90});
  using R = dict::CUSTCUBCONV_Record;
  FormFields f(w, ACCESS_CUSTCUBCONV, CUSTCUBCONV);
  Control& client = f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  Control& service = f.entry(&R::SERVICE, "@s10", "Service Code");
  f.entry(&R::CUB_CONV, "@n4b", "Kgs per Cubic Metre");
  RELATE_CUSTFILE.open();
  RELATE_SERVICE.open();
  {
    CubicConversionForm form(w, clip(clientCode), client, service);
    f.okCancel(form, {.tips = true, .okIsDefault = false, .escCancels = false});
    form.setFirstField(&client);
    form.run();
  }
  RELATE_SERVICE.close();
  RELATE_CUSTFILE.close();
}

void BrowseCUSTCUBCONV(std::string_view clientCode) {
  const std::string code = clip(clientCode);
  Window w("Client Cubic Conversion Exceptions to the standard", {0, 0, 200, 180});
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_CUSTCUBCONV, "CSC");
  rows.addColumn(
      "Client",
      rows.addSelectField(&dict::CUSTCUBCONV_Record::CLIENT_CODE, dict::CUSTCUBCONV_Record::PRIMARY_KEY),
      "@s10");
  rows.addColumn("Service", rows.addSelectField(&dict::CUSTCUBCONV_Record::SERVICE), "@s10");
  rows.addColumn("Kgs per CM", rows.addSelectField(&dict::CUSTCUBCONV_Record::CUB_CONV), "@n4", 0, 'R');
  // The client the list was opened for, for the life of the window: a row whose client
  // the form changed belongs to that client and leaves this list.
  rows.setWhere(table::eq(&dict::CUSTCUBCONV_Record::CLIENT_CODE, code));
  ListWindow browse("BrowseCUSTCUBCONV", w, RELATE_CUSTCUBCONV, rows, list);
  browse.setButtons(buttons);
  browse.setForm([code] { UpdateCUSTCUBCONV(code); });
  browse.run();
}
