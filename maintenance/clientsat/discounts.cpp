// BrowseCUSTDISC and UpdateCUSTDISC: a client's discount percentage per service and the
// form of one, whose service code must name a service.
#include <string>

#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/service.h"
#include "maintenance/clientsat/client_satellites.h"
#include "maintenance/rates/rate_lookups.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;
using vok::maintenance::LookUp;

namespace {

class DiscountForm : public RecordForm {
 public:
  DiscountForm(Window& w, Control& service)
      : RecordForm("UpdateCUSTDISC", w, RELATE_CUSTDISC, FormStyle::B, "|CUSTDISC|"), service_(service) {}

 protected:
  void primeFields() override { CUSTDISC.CLIENT_CODE = CUSTFILE.CLIENT_CODE.view(); }

  // A code no service has is chosen from the services that begin with it; a cancelled
  // choice keeps the typed code and the focus on it.
  int takeAccepted(Control& c) override {
    if (c.id == service_.id && !acceptingAll()) {
      const LookUp outcome = maintenance::lookUpService(CUSTDISC.SERVICE.clip(), request() == request::View);
      if (outcome == LookUp::Chosen) CUSTDISC.SERVICE = SERVICE.SERVICE.view();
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

Control& entry(Window& w, const char* field, const char* prompt, const char* picture) {
  w.prompt(std::string("CD:") + field + ":Prompt", prompt);
  return w.entry(std::string("CD:") + field, Binding::field(ACCESS_CUSTDISC, field), picture);
}

}  // namespace

void UpdateCUSTDISC() {
  Window w("Update the CUSTDISC File", {0, 0, 200, 100});
  Control& code = entry(w, "CLIENT_CODE", "Client Code", "@s10");
  Control& service = entry(w, "SERVICE", "Service Code", "@s10");
  entry(w, "DISCOUNT", "Discount %", "@n-6.2");
  Control& ok = w.button("OK", "&OK");
  Control& cancel = w.button("Cancel", "&Cancel");
  RELATE_SERVICE.open();
  {
    DiscountForm form(w, service);
    form.setOkControl(&ok);
    form.setCancelControl(&cancel);
    form.setFirstField(&code);
    form.run();
  }
  RELATE_SERVICE.close();
}

void BrowseCUSTDISC(std::string_view clientCode) {
  Window w("Service Discounts", {0, 0, 220, 180});
  Control& list = w.list("List");
  Control& insert = w.button("Insert", "&Add");
  Control& change = w.button("Change", "&Edit");
  Control& remove = w.button("Delete", "Delete");
  Control& close = w.button("Close", "&Close");
  SqlList rows(w, list, ACCESS_CUSTDISC, "CD");
  rows.addColumn("Service", rows.addSelectField("SERVICE", "PRIMARY_KEY"), "@s6");
  rows.addColumn("Discount", rows.addSelectField("DISCOUNT"), "@n-6.2", 0, 'R');
  rows.addColumn("Client Code", rows.addSelectField("CLIENT_CODE"), "@s10");
  rows.setWhere("CD.CLIENT_CODE = ?", {clip(clientCode)});
  ListWindow browse("BrowseCUSTDISC", w, RELATE_CUSTDISC, rows, list);
  browse.setButtons({.insert = &insert, .change = &change, .remove = &remove, .close = &close});
  browse.setForm([] { UpdateCUSTDISC(); });
  browse.run();
}
