// BrowseSTMSUM and UpdateSTMSUM: the statement summaries of the current invoice run,
// one per client, listed in client order and corrected by hand. Each of Add, Change and
// Delete needs its own right, also when it comes through a key or a double click.
#include <array>
#include <string>

#include "accounts/receivables/receivables_windows.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/stmsum.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Lists the statement summaries and opens a form to add, change or delete one. The list asks for
// the right before it calls the form, and the form edits the global STMSUM buffer. The form checks
// the client code against CUSTFILE and falls back on the client selection window, which answers
// through GLOBALRESPONSE and the CUSTFILE buffer. Both windows pass on the same refresh list.
constexpr const char* kRefresh = "|STMSUM|";

class SummaryList : public ListWindow {
 public:
  SummaryList(Window& w, SqlList& rows, Control& list)
      : ListWindow("BrowseSTMSUM", w, RELATE_STMSUM, rows, list) {}

  // Insert, change and delete ask for rights 1, 2 and 3; any other request maps to 0 and goes on
  // without a check. A refusal returns Cancelled before the base class is reached, so the form
  // does not open.
  int callUpdate(int req) override {
    const int bit = req == request::Insert ? 1 : req == request::Change ? 2 : req == request::Delete ? 3 : 0;
    if (bit != 0 && !allowed(bit)) return response::Cancelled;
    return ListWindow::callUpdate(req);
  }
};

class SummaryForm : public RecordForm {
 public:
  SummaryForm(Window& w, Control& code)
      : RecordForm("UpdateSTMSUM", w, RELATE_STMSUM, FormStyle::A, kRefresh), code_(code) {
    setActionWords("Adding a Statement Summary", "Changing a Statement Summary");
    // When the list opens this form, SummaryList::callUpdate has already asked for the right to
    // the action.
    setWriteRight(kNoWriteRight);
  }

 protected:
  // A typed code found in CUSTFILE is accepted as it is. An unknown one opens the client selection
  // with the typed text; the client picked replaces it, and without a pick the cursor returns to
  // the field and the base class does not handle the entry. An empty code skips the lookup.
  int takeAccepted(Control& c) override {
    if (c.id == code_.id) {
      // Brings the typed text into STMSUM.CLIENT_CODE, which is read next; without it the previous
      // code would be checked.
      window().update(c);
      const std::string typed = clip(STMSUM.CLIENT_CODE.view());
      if (!typed.empty()) {
        CUSTFILE.CLIENT_CODE = typed;
        if (ACCESS_CUSTFILE.tryFetch(dict::CUSTFILE_Record::CODE_KEY) != 0) {
          // The request must be set before the call, and the response read straight after it, as
          // both are globals shared with other windows.
          GLOBALREQUEST = request::Select;
          SELECTCUSTFILE_SQL(typed);
          if (GLOBALRESPONSE != response::Completed) {
            select(c);
            return Level::Notify;
          }
          STMSUM.CLIENT_CODE = CUSTFILE.CLIENT_CODE.view();
          window().display();
        }
      }
    }
    return RecordForm::takeAccepted(c);
  }

 private:
  Control& code_;
};

}  // namespace

void BrowseSTMSUM() {
  Window w("Current Client Statement/Invoice Summaries", {0, 0, 400, 240});
  w.designedHeight = 240;
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w, "@s10");
  const ListWindow::Buttons buttons =
      declareListButtons(w, {.edit = "&Change", .close = {}, .closeWithoutText = true});
  SqlList rows(w, list, ACCESS_STMSUM, "SUM");
  rows.addColumn("Client Code",
                 rows.addSelectField(&dict::STMSUM_Record::CLIENT_CODE, dict::STMSUM_Record::STMNT_KEY),
                 "@s10", 44);
  rows.addColumn("Stmnt Number", rows.addSelectField(&dict::STMSUM_Record::STMNT_NO), "@n13", 52, 'R');
  rows.addColumn("Stmnt Amount", rows.addSelectField(&dict::STMSUM_Record::STMNT_AMT), "@n-13.2", 52, 'R');
  rows.addColumn("GST Amount", rows.addSelectField(&dict::STMSUM_Record::GST_CHARGES), "@n-13.2", 52, 'R');
  rows.addColumn("GST Credits", rows.addSelectField(&dict::STMSUM_Record::GST_CREDITS), "@n-10.2", 44, 'R');
  rows.setSort(0);
  rows.setLocator(locator, &clear);
  // Takes references to the window, the rows and the list control, so all three are declared
  // before it and outlive it.
  SummaryList browse(w, rows, list);
  protectByButtons(browse, buttons, true);
  browse.setButtons(buttons);
  browse.setForm(UpdateSTMSUM);
  browse.setDependencies(kRefresh);
  browse.run();
}

void BROWSESTMSUM() { BrowseSTMSUM(); }

void UpdateSTMSUM() {
  Window w("Current Statement Summary", {0, 0, 300, 170});
  FormFields f(w, ACCESS_STMSUM, STMSUM);
  using R = dict::STMSUM_Record;
  w.designedHeight = 170;
  Control& code = f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  f.entry(&R::STMNT_NO, "@n13b", "Statement No.");
  f.entry(&R::STMNT_AMT, "@n-13.2", "Statement Amount");
  f.entry(&R::GST_CHARGES, "@n-13.2", "GST Charged");
  f.entry(&R::GST_CREDITS, "@n-10.2", "GST Credits").tip =
      "GST credits from Credit Notes, Credit Journals and Settlement Discount";
  f.entry(&R::ADMIN_CHARGE, "@n-7.2", "Admin Charge");
  const FormButtons buttons = declareFormButtons(w);
  SummaryForm form(w, code);
  buttons.handTo(form);
  form.setFirstField(&code);
  // takeAccepted() looks codes up in CUSTFILE, so that table is handed to the form before it runs.
  std::array<table::RelationAccess*, 1> tables{&RELATE_CUSTFILE};
  form.openTables(tables);
  form.run();
}
