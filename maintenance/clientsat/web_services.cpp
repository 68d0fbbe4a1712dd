// UpdateCUSTWEBSRV: one numbered line of the services a client may book on the web.
#include <string>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custwebsrv.h"
#include "dictionary/tables/service.h"
#include "maintenance/clientsat/client_satellites.h"
#include "maintenance/rates/rate_lookups.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;
using vok::maintenance::LookUp;

namespace {

class WebServiceForm : public RecordForm {
 public:
  WebServiceForm(Window& w, Control& service)
      : RecordForm("UpdateCUSTWEBSRV", w, RELATE_CUSTWEBSRV, FormStyle::A, "|CUSTWEBSRV|"),
        service_(service) {}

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

  int takeAccepted(Control& c) override {
    if (c.id == service_.id && !acceptingAll()) {
      const LookUp outcome =
          maintenance::lookUpService(CUSTWEBSRV.SERVICE_CODE.clip(), request() == request::View);
      if (outcome == LookUp::Chosen) CUSTWEBSRV.SERVICE_CODE = SERVICE.SERVICE.view();
      window().display();
      if (outcome == LookUp::Cancelled) {
        select(c);
        return Level::Notify;
      }
    }
    return RecordForm::takeAccepted(c);
  }

 private:
  Control& service_;
};

}  // namespace

void UpdateCUSTWEBSRV() {
  Window w("Form CUSTWEBSRV", {0, 0, 220, 90});
  Control& ok = w.button("OK", "&OK");
  ok.tip = "Accept data and close the window";
  Control& cancel = w.button("Cancel", "&Cancel");
  cancel.tip = "Cancel operation";
  w.prompt("CWS:CLIENT_CODE:Prompt", "Account Code:");
  Control& code = w.entry("CWS:CLIENT_CODE", Binding::field(ACCESS_CUSTWEBSRV, "CLIENT_CODE"), "@s10");
  w.prompt("CWS:LINE_NO:Prompt", "Line number for the entry:");
  w.entry("CWS:LINE_NO", Binding::field(ACCESS_CUSTWEBSRV, "LINE_NO"), "@n-4b");
  w.prompt("CWS:SERVICE_CODE:Prompt", "Service Code:");
  Control& service = w.entry("CWS:SERVICE_CODE", Binding::field(ACCESS_CUSTWEBSRV, "SERVICE_CODE"), "@s10");
  RELATE_SERVICE.open();
  {
    WebServiceForm form(w, service);
    form.setOkControl(&ok);
    form.setCancelControl(&cancel);
    form.setFirstField(&code);
    form.run();
  }
  RELATE_SERVICE.close();
}
