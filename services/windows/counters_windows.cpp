// The counter list and the counter form: the named counters of the numbering service,
// whose last number an operator may set by hand.
#include "dictionary/tables/counters.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "services/windows/settings_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The second right (also named "Access") lets the operator add, change and delete:
// without it a request by button, key or double click opens no form.
class CounterList : public ListWindow {
 public:
  using ListWindow::ListWindow;
  int callUpdate(int request) override {
    if (!allowed(1)) return response::Cancelled;
    return ListWindow::callUpdate(request);
  }
};

}  // namespace

void UpdateCOUNTERS() {
  Window w("Update the COUNTERS File", {0, 0, 260, 90});
  using R = dict::COUNTERS_Record;
  FormFields f(w, ACCESS_COUNTERS, COUNTERS);
  Control& name = f.entry(&R::COUNTER_NAME, "@s10", "Counter Name");
  f.entry(&R::LAST_NUM_USED, "@n13", "Last Number Used");
  f.entry(&R::DESCRIPTION, "@s40", "Description");
  const FormButtons buttons = declareFormButtons(w, {.ok = "OK", .cancel = "Cancel"});
  RecordForm form("UpdateCOUNTERS", w, RELATE_COUNTERS, FormStyle::B, "|COUNTERS|");
  form.setActionWords("Adding a Counter", "Changing a Counter");
  buttons.handTo(form);
  form.setFirstField(&name);
  form.run();
}

void BrowseCOUNTERS() {
  Window w("Counters File", {0, 0, 330, 200});
  Control& list = w.list("List");
  // The step locator of the names, under the caption of their column.
  Control& locator = declareKeyLocator(w, "Counter", "@s10", "Type the first letters of a counter name");
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  KeyBrowse rows(w, list, ACCESS_COUNTERS, COUNTERS.COUNTER_KEY);
  rows.addColumn("Counter", &dict::COUNTERS_Record::COUNTER_NAME, "@s10", 50);
  rows.addColumn("Last Num. Used", &dict::COUNTERS_Record::LAST_NUM_USED, "@n13", 60, 'R');
  rows.addColumn("Description", &dict::COUNTERS_Record::DESCRIPTION, "@s40", 160);
  rows.setLocator(locator);
  CounterList browse("BrowseCOUNTERS", w, RELATE_COUNTERS, rows, list);
  browse.setButtons(buttons);
  browse.setForm([] { UpdateCOUNTERS(); });
  browse.setDependencies("|COUNTERS|");
  browse.protect(rightNameList({"Access", "Access"}));
  browse.restrictControl(1, *buttons.insert, false);
  browse.restrictControl(1, *buttons.change, false);
  browse.restrictControl(1, *buttons.remove, false);
  browse.run();
}
