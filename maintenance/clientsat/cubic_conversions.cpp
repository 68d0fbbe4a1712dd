// BrowseCUSTCUBCONV and UpdateCUSTCUBCONV: a client's own kilograms per cubic metre for
// a service, in place of the service's standard number, and the form of one.
#include <string>

#include "dictionary/tables/custcubconv.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/service.h"
#include "maintenance/clientsat/client_satellites.h"
#include "maintenance/rates/rate_lookups.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;
using vok::maintenance::LookUp;

namespace {

// The client code looked up in the client file, or chosen from the clients that begin
// with it. The client form that opened the list runs on this thread with its client in
// the CUSTFILE buffer, so the buffer is given back as it was, whatever the look-up read.
LookUp lookUpClient(const std::string& typed, bool viewing, std::string& chosen) {
  const std::string code = clip(typed);
  if (code.empty()) return LookUp::Kept;
  const auto onForm = CUSTFILE;
  LookUp outcome = LookUp::Kept;
  CUSTFILE.CLIENT_CODE = std::string_view(code);
  if (ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) != 0) {
    if (viewing) {
      outcome = LookUp::Cancelled;
    } else {
      GLOBALREQUEST = request::Select;
      SELECTCUSTFILE_SQL(code);
      outcome = GLOBALRESPONSE == response::Completed ? LookUp::Chosen : LookUp::Cancelled;
      if (outcome == LookUp::Chosen) chosen = CUSTFILE.CLIENT_CODE.clip();
    }
  }
  CUSTFILE = onForm;
  return outcome;
}

class CubicConversionForm : public RecordForm {
 public:
  CubicConversionForm(Window& w, std::string clientCode, Control& client, Control& service)
      : RecordForm("UpdateCUSTCUBCONV", w, RELATE_CUSTCUBCONV, FormStyle::A, "|CUSTCUBCONV|CUSTCUBCONV|"),
        clientCode_(std::move(clientCode)),
        client_(client),
        service_(service) {}

 protected:
  void primeFields() override { CUSTCUBCONV.CLIENT_CODE = std::string_view(clientCode_); }

  int takeAccepted(Control& c) override {
    if ((c.id == client_.id || c.id == service_.id) && !acceptingAll()) {
      const bool viewing = request() == request::View;
      LookUp outcome;
      if (c.id == client_.id) {
        std::string chosen;
        outcome = lookUpClient(CUSTCUBCONV.CLIENT_CODE.clip(), viewing, chosen);
        if (outcome == LookUp::Chosen) CUSTCUBCONV.CLIENT_CODE = std::string_view(chosen);
      } else {
        outcome = maintenance::lookUpService(CUSTCUBCONV.SERVICE.clip(), viewing);
        if (outcome == LookUp::Chosen) CUSTCUBCONV.SERVICE = SERVICE.SERVICE.view();
      }
      window().display();
      if (outcome == LookUp::Cancelled) {
        select(c);
        return Level::Notify;
      }
    }
    return RecordForm::takeAccepted(c);
  }

 private:
  std::string clientCode_;
  Control& client_;
  Control& service_;
};

}  // namespace

void UpdateCUSTCUBCONV(std::string_view clientCode) {
  Window w("Form CUSTCUBCONV", {0, 0, 200, 90});
  w.prompt("CSC:CLIENT_CODE:Prompt", "Client Code");
  Control& client = w.entry("CSC:CLIENT_CODE", Binding::field(ACCESS_CUSTCUBCONV, "CLIENT_CODE"), "@s10");
  w.prompt("CSC:SERVICE:Prompt", "Service Code");
  Control& service = w.entry("CSC:SERVICE", Binding::field(ACCESS_CUSTCUBCONV, "SERVICE"), "@s10");
  w.prompt("CSC:CUB_CONV:Prompt", "Kgs per Cubic Metre");
  w.entry("CSC:CUB_CONV", Binding::field(ACCESS_CUSTCUBCONV, "CUB_CONV"), "@n4b");
  Control& ok = w.button("OK", "&OK");
  ok.tip = "Accept data and close the window";
  Control& cancel = w.button("Cancel", "&Cancel");
  cancel.tip = "Cancel operation";
  RELATE_CUSTFILE.open();
  RELATE_SERVICE.open();
  {
    CubicConversionForm form(w, clip(clientCode), client, service);
    form.setOkControl(&ok);
    form.setCancelControl(&cancel);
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
  Control& insert = w.button("Insert", "&Add");
  Control& change = w.button("Change", "&Edit");
  Control& remove = w.button("Delete", "Delete");
  Control& close = w.button("Close", "&Close");
  SqlList rows(w, list, ACCESS_CUSTCUBCONV, "CSC");
  rows.addColumn("Client", rows.addSelectField("CLIENT_CODE", "PRIMARY_KEY"), "@s10");
  rows.addColumn("Service", rows.addSelectField("SERVICE"), "@s10");
  rows.addColumn("Kgs per CM", rows.addSelectField("CUB_CONV"), "@n4", 0, 'R');
  // The client the list was opened for, for the life of the window: a row whose client
  // the form changed belongs to that client and leaves this list.
  rows.setWhere("CSC.CLIENT_CODE = ?", {code});
  ListWindow browse("BrowseCUSTCUBCONV", w, RELATE_CUSTCUBCONV, rows, list);
  browse.setButtons({.insert = &insert, .change = &change, .remove = &remove, .close = &close});
  browse.setForm([code] { UpdateCUSTCUBCONV(code); });
  browse.run();
}
