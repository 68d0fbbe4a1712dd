// UpdateCUSTWEBSRV: one numbered line of the services a client may book on the web.
#include <string>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custwebsrv.h"
#include "dictionary/tables/service.h"
#include "maintenance/clientsat/client_satellites.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"
#include "services/windows/look_up_tables.h"

using namespace vok;
using namespace vok::ui;

namespace {

class WebServiceForm : public RecordForm {
 public:
  WebServiceForm(Window& w, Control& service)
      : RecordForm("UpdateCUSTWEBSRV", w, RELATE_CUSTWEBSRV, FormStyle::A, "|CUSTWEBSRV|") {
    addLookUp(service, svc::serviceLookUp());
  }

 protected:
  // The client on the client form; the line number is the operator's to type.
  void primeFields() override { CUSTWEBSRV.CLIENT_CODE = CUSTFILE.CLIENT_CODE.view(); }

  // The action, then "  (New)" for a new line or the line's client in brackets.
  std::string actionMessage() const override {
    std::string words = RecordForm::actionMessage();
    if (request() == request::Insert) return words + "  (New)";
    if (request() == request::Change || request() == request::Delete)
      return words + "  (" + CUSTWEBSRV.CLIENT_CODE.clip() + ")";
    return words;
  }
};

}  // namespace

void UpdateCUSTWEBSRV() {
  Window w("Form CUSTWEBSRV", {0, 0, 220, 90});
  const FormButtons buttons =
      declareFormButtons(w, {.tips = true, .okIsDefault = false, .escCancels = false});
  using R = dict::CUSTWEBSRV_Record;
  FormFields f(w, ACCESS_CUSTWEBSRV, CUSTWEBSRV);
  Control& code = f.entry(&R::CLIENT_CODE, "@s10", "Account Code:");
  f.entry(&R::LINE_NO, "@n-4b", "Line number for the entry:");
  Control& service = f.entry(&R::SERVICE_CODE, "@s10", "Service Code:");
  RELATE_SERVICE.open();
  {
    WebServiceForm form(w, service);
    buttons.handTo(form);
    form.setFirstField(&code);
    form.run();
  }
  RELATE_SERVICE.close();
}
