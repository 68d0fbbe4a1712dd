// BrowseCUSTPAYX and UpdateCUSTPAYX: the driver pay exceptions (a client's jobs with one
// service paid at a percentage of the charge plus an amount) and the form of one.
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custpayx.h"
#include "dictionary/tables/service.h"
#include "maintenance/services/service_parts.h"
#include "maintenance/services/service_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

constexpr const char* kRefresh = "|CUSTPAYX|";

bool isClient(const std::string& code) {
  if (ACCESS_CUSTFILE.open() != 0) return false;
  CUSTFILE.CLIENT_CODE = std::string_view(code);
  const bool found = ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) == 0;
  ACCESS_CUSTFILE.close();
  return found;
}

bool isService(const std::string& code) {
  if (ACCESS_SERVICE.open() != 0) return false;
  SERVICE.SERVICE = std::string_view(code);
  const bool found = ACCESS_SERVICE.tryFetch(SERVICE.BY_SERVICE) == 0;
  ACCESS_SERVICE.close();
  return found;
}

// A code that is not a client opens the client selection with the typed code; false
// when the selection was cancelled. `code` becomes the chosen client's code.
bool lookUpClient(std::string& code) {
  if (code.empty() || isClient(code)) return true;
  GLOBALREQUEST = request::Select;
  SELECTCUSTFILE_SQL(code);
  if (GLOBALRESPONSE != response::Completed) return false;
  code = CUSTFILE.CLIENT_CODE.clip();
  return true;
}

bool lookUpService(std::string& code) {
  if (code.empty() || isService(code)) return true;
  GLOBALREQUEST = request::Select;
  SELECTSERVICE_SQL(code);
  if (GLOBALRESPONSE != response::Completed) return false;
  code = SERVICE.SERVICE.clip();
  return true;
}

class PayExceptionForm : public RecordForm {
 public:
  PayExceptionForm(Window& w, Control& client, Control& service, Control& percentage)
      : RecordForm("UpdateCUSTPAYX", w, RELATE_CUSTPAYX, FormStyle::B, kRefresh),
        client_(client),
        service_(service),
        percentage_(percentage) {
    setActionWords("Adding a Pay Exception Record", "Changing a Pay Exception Record");
  }

 protected:
  int takeAccepted(Control& c) override {
    if (request() != request::View) {
      if (c.id == client_.id || c.id == service_.id) {
        const bool client = c.id == client_.id;
        std::string code = client ? CUSTPAYX.CLIENT_CODE.clip() : CUSTPAYX.SERVICE.clip();
        const bool chosen = client ? lookUpClient(code) : lookUpService(code);
        if (chosen) {
          if (client)
            CUSTPAYX.CLIENT_CODE = std::string_view(code);
          else
            CUSTPAYX.SERVICE = std::string_view(code);
        }
        window().display();
        if (!chosen) {
          select(c);
          return Level::Notify;
        }
      } else if (c.id == percentage_.id) {
        if (ACCESS_CUSTPAYX.validateField(ACCESS_CUSTPAYX.meta().fieldIndex("PERCENTAGE_RATE") + 1) != 0) {
          select(c);
          return Level::Notify;  // also stops the pass that accepts every field on OK
        }
      }
    }
    return RecordForm::takeAccepted(c);
  }

 private:
  Control& client_;
  Control& service_;
  Control& percentage_;
};

// The search box positions the list on a client; a code that is no client is chosen
// from the client selection first.
class PayExceptionList : public ListWindow {
 public:
  PayExceptionList(Window& w, KeyBrowse& rows, Control& list, Control& search)
      : ListWindow("BrowseCUSTPAYX", w, RELATE_CUSTPAYX, rows, list), search_(search) {}

 protected:
  int takeEvent(const Event& e) override {
    if (e.kind != EventKind::Accepted || e.control != search_.id) return ListWindow::takeEvent(e);
    Event positioned = e;
    std::string code = clip(e.hasValue ? e.value : search_.value);
    if (!lookUpClient(code)) select(search_);
    positioned.hasValue = true;
    positioned.value = code;
    return ListWindow::takeEvent(positioned);
  }

 private:
  Control& search_;
};

Control& entry(Window& w, const char* field, const char* prompt, const char* picture) {
  w.prompt(std::string("CPX:") + field + ":Prompt", prompt);
  return w.entry(std::string("CPX:") + field, Binding::field(ACCESS_CUSTPAYX, field), picture);
}

}  // namespace

void UpdateCUSTPAYX() {
  RELATE_CUSTFILE.open();
  RELATE_SERVICE.open();
  {
    Window w("Update the CUSTPAYX File", {0, 0, 360, 150});
    w.string("Note1", "Driver is paid according to these parameters for jobs performed for this client and");
    w.string("Note2", "the specified service code.");
    Control& client = entry(w, "CLIENT_CODE", "Client Code", "@s10");
    Control& service = entry(w, "SERVICE", "Service Code", "@s10");
    Control& percentage = entry(w, "PERCENTAGE_RATE", "% Rate to Pay Driver", "@n6.2");
    entry(w, "DOLLAR_AMT", "$ Amount to Pay Driver", "@n8.2");
    PayExceptionForm form(w, client, service, percentage);
    maint::formButtons(w, form, "&OK", "&Cancel");
    form.setFirstField(&client);
    form.run();
  }
  RELATE_SERVICE.close();
  RELATE_CUSTFILE.close();
}

void BrowseCUSTPAYX() {
  Window w("Driver Pay Exceptions", {0, 0, 360, 220});
  Control& list = w.list("List");
  w.prompt("Search:Prompt", "Search for Client");
  Control& search = w.entry("Search", Binding(), "@s10");
  auto buttons = maint::listButtons(w, "&Add", "&Edit", "Delete", "&Close");
  KeyBrowse rows(w, list, ACCESS_CUSTPAYX, CUSTPAYX.CLIENT_KEY);
  rows.addColumn("Client", "CLIENT_CODE", "@s10");
  rows.addColumn("Service", "SERVICE", "@s6");
  rows.addColumn("% Rate", "PERCENTAGE_RATE", "@n6.2", 0, 'R');
  rows.addColumn("$ Amount", "DOLLAR_AMT", "@n8.2", 0, 'R');
  rows.setLocator(search);
  PayExceptionList browse(w, rows, list, search);
  browse.setButtons(buttons);
  browse.setForm(&UpdateCUSTPAYX);
  browse.setDependencies(kRefresh);
  browse.run();
}
