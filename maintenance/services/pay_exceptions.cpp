// BrowseCUSTPAYX and UpdateCUSTPAYX: the driver pay exceptions (a client's jobs with one
// service paid at a percentage of the charge plus an amount) and the form of one.
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custpayx.h"
#include "dictionary/tables/service.h"
#include "maintenance/services/service_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "services/windows/look_up_tables.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Shared by the form, which sends it, and the list, which depends on it; if the two differed, the
// list could miss a saved change.
constexpr const char* kPayExceptionRefresh = "|CUSTPAYX|";

using PayExceptionRow = dict::CUSTPAYX_Record;

class PayExceptionForm : public RecordForm {
 public:
  PayExceptionForm(Window& w, Control& percentage)
      : RecordForm("UpdateCUSTPAYX", w, RELATE_CUSTPAYX, FormStyle::B, kPayExceptionRefresh),
        percentage_(percentage) {
    setActionWords("Adding a Pay Exception Record", "Changing a Pay Exception Record");
  }

 protected:
  // The percentage is checked against the table's own field rule before the base class accepts it;
  // a nonzero result means it failed, and the cursor goes back to the entry. A form opened to view
  // skips the check, so a stored value outside the rule can still be looked at.
  int takeAccepted(Control& c) override {
    if (request() != request::View && c.id == percentage_.id &&
        ACCESS_CUSTPAYX.validateField(percentage_.binding.fieldNo()) != 0) {
      select(c);
      return Level::Notify;  // also stops the pass that accepts every field on OK
    }
    return RecordForm::takeAccepted(c);
  }

 private:
  // Refers to a control of the window, so the window must outlive the form.
  Control& percentage_;
};

// The search box positions the list on a client; a code that is no client is chosen
// from the client selection first.
class PayExceptionList : public ListWindow {
 public:
  PayExceptionList(Window& w, KeyBrowse& rows, Control& list, Control& search)
      : ListWindow("BrowseCUSTPAYX", w, RELATE_CUSTPAYX, rows, list), search_(search) {}

 protected:
  // Replaces the search box's event with a copy carrying the looked-up code, then lets the base
  // class position the list. Other events pass through untouched.
  int takeEvent(const Event& e) override {
    if (e.kind != EventKind::Accepted || e.control != search_.id) return ListWindow::takeEvent(e);
    Event positioned = e;
    // The event's own value goes first, since the control's text is just the fallback when the
    // event carries none.
    std::string code = clip(e.hasValue ? e.value : search_.value);
    // A cancelled selection returns the cursor to the search box but does not stop the event: the
    // code still goes on to the list.
    if (lookUpCode(svc::clientLookUp(), code) == LookUpResult::Cancelled) select(search_);
    // Without this flag the new value would count as absent, as in the test above, even though it
    // is set.
    positioned.hasValue = true;
    positioned.value = code;
    return ListWindow::takeEvent(positioned);
  }

 private:
  Control& search_;
};

}  // namespace

void UpdateCUSTPAYX() {
  // Both tables are opened for the two look-ups. The inner block destroys the form and the window
  // before the tables are closed again, so neither outlives the files it uses.
  RELATE_CUSTFILE.open();
  RELATE_SERVICE.open();
  {
    Window w("Update the CUSTPAYX File", {0, 0, 360, 150});
    w.string("Note1", "Driver is paid according to these parameters for jobs performed for this client and");
    w.string("Note2", "the specified service code.");
    FormFields f(w, ACCESS_CUSTPAYX, CUSTPAYX);
    Control& client = f.entry(&PayExceptionRow::CLIENT_CODE, "@s10", "Client Code");
    Control& service = f.entry(&PayExceptionRow::SERVICE, "@s10", "Service Code");
    Control& percentage = f.entry(&PayExceptionRow::PERCENTAGE_RATE, "@n6.2", "% Rate to Pay Driver");
    f.entry(&PayExceptionRow::DOLLAR_AMT, "@n8.2", "$ Amount to Pay Driver");
    PayExceptionForm form(w, percentage);
    // The look-ups run again on OK, so a code typed and left unresolved is met once more before
    // saving.
    form.addLookUp(client, svc::clientLookUp(), LookUpWhen::AlsoOnOk);
    form.addLookUp(service, svc::serviceLookUp(), LookUpWhen::AlsoOnOk);
    f.okCancel(form);
    form.setFirstField(&client);
    form.run();
  }
  RELATE_SERVICE.close();
  RELATE_CUSTFILE.close();
}

void BrowseCUSTPAYX() {
  Window w("Driver Pay Exceptions", {0, 0, 360, 220});
  Control& list = w.list("List");
  // The empty binding ties the box to no field of CUSTPAYX, so typing a search does not alter the
  // row in the buffer.
  Control& search =
      ui::CriteriaFields(w).entry({"Search:Prompt", "Search for Client", "Search", Binding(), "@s10"});
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  // The rows run in client order, which is what lets the locator set below find a client's place
  // from the code.
  KeyBrowse rows(w, list, ACCESS_CUSTPAYX, CUSTPAYX.CLIENT_KEY);
  rows.addColumn("Client", &dict::CUSTPAYX_Record::CLIENT_CODE, "@s10");
  rows.addColumn("Service", &dict::CUSTPAYX_Record::SERVICE, "@s6");
  rows.addColumn("% Rate", &dict::CUSTPAYX_Record::PERCENTAGE_RATE, "@n6.2", 0, 'R');
  rows.addColumn("$ Amount", &dict::CUSTPAYX_Record::DOLLAR_AMT, "@n8.2", 0, 'R');
  rows.setLocator(search);
  PayExceptionList browse(w, rows, list, search);
  browse.setButtons(buttons);
  browse.setForm(&UpdateCUSTPAYX);
  browse.setDependencies(kPayExceptionRefresh);
  browse.run();
}
