// BrowsePENDSUM and UpdatePENDSUM: the lines of the period-end summaries, listed from
// the earliest next period end of the control record, and the form of one line.
#include <algorithm>
#include <array>
#include <string>

#include "dictionary/reads/pendsum.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/pendsum.h"
#include "maintenance/pjobmaint/pjobmaint_windows.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "services/settings/company_row.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Lists period-end summary lines within a date range and edits one line in a plain record form.
// The range starts from the control record's earliest next period end; the Get button turns the
// two date fields into a new condition and reloads. Add, Change and Delete each pass a right check
// before the form opens, and list and form share the PENDSUM buffer. CONTROL must be open before
// the starting date is worked out, and the dates must be bound and filled before run().
constexpr const char* kPeriodSummaryRefresh = "|PENDSUM|";

// The earliest of the next weekly, fortnightly and monthly period ends of the control
// record (its first row); empty dates take no part.
Date earliestNextPeriodEnd() {
  (void)readCompanyRow();  // none: empty dates
  // Starts empty, so the first filled date is taken whatever its value and later ones replace it
  // only when earlier. Weekly 14 March, fortnightly 21 March and monthly 31 March give 14 March;
  // with the weekly date empty the result is 21 March; with all three empty it stays empty.
  Date earliest;
  for (Date d : {CONTROL.NEXT_PEND_W, CONTROL.NEXT_PEND_F, CONTROL.NEXT_PEND_M})
    if (!d.empty() && (earliest.empty() || d.value() < earliest.value())) earliest = d;
  return earliest;
}

// Adds two things to the standard list: a right check in front of each update request, and a date
// range that is applied when the Get button is pressed, not while the dates are being typed.
class SummaryList : public ListWindow {
 public:
  SummaryList(Window& w, SqlList& rows, Control& list, Control& get)
      : ListWindow("BrowsePENDSUM", w, RELATE_PENDSUM, rows, list), sql_(rows), get_(get) {}

  Date frDate;  // FR_DATE
  Date toDate;  // TO_DATE

  // Each request needs its own right, also when it comes through a key.
  int callUpdate(int req) override {
    // The numbers are positions in the list of rights given to protect(): 0 Access, 1 Add, 2
    // Change, 3 Delete. Any other request maps to 0 and goes through without a check here.
    const int bit = req == request::Insert ? 1 : req == request::Change ? 2 : req == request::Delete ? 3 : 0;
    // A refusal is reported as a cancelled call, and the form is not opened.
    if (bit != 0 && !allowed(bit)) return response::Cancelled;
    return ListWindow::callUpdate(req);
  }

 protected:
  int takeAccepted(Control& c) override {
    if (c.id != get_.id) return ListWindow::takeAccepted(c);
    // Dates that are not accepted leave the present rows and condition as they are.
    if (!takeEntries()) return Level::Notify;
    // One filled date is enough to count as the operator's choice. From 1 June with To blank runs
    // from 1 June to today; To 30 June with From blank takes everything up to 30 June; both blank
    // brings back the starting values.
    if (!frDate.empty() || !toDate.empty()) {
      if (toDate.empty()) toDate = Date::today();
    } else {
      frDate = earliestNextPeriodEnd();
      toDate = Date::today();
    }
    sql_.clearWhere();
    // A from date cleared on purpose means no lower bound.
    if (frDate.empty())
      sql_.setWhere(table::le(&dict::PENDSUM_Record::PEND_DATE, toDate));
    else
      sql_.setWhere(table::ge(&dict::PENDSUM_Record::PEND_DATE, frDate) &&
                    table::le(&dict::PENDSUM_Record::PEND_DATE, toDate));
    // Loaded after the new condition is in place; the display that follows also shows any date
    // filled in above.
    sql_.load();
    window().display();
    return Level::Notify;
  }

 private:
  SqlList& sql_;
  Control& get_;
};

}  // namespace

void BrowsePENDSUM() {
  // CONTROL has to be open for the whole life of the window, since the Get button may read the
  // period ends again.
  std::array<table::RelationAccess*, 1> relations{&RELATE_CONTROL};
  table::OpenRelations open(relations);

  Window w("Period End Summary File", {0, 0, 460, 260});
  w.designedHeight = 260;
  Control& from =
      ui::CriteriaFields(w).entry({"FR_DATE:Prompt", "From Period Date", "FR_DATE", Binding(), "@d6b"});
  Control& to =
      ui::CriteriaFields(w).entry({"TO_DATE:Prompt", "To Period Date", "TO_DATE", Binding(), "@d6b"});
  Control& get = declareSelectionBar(w, {.clear = ClearButton::None}).getRecords;
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w, "@s40");
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_PENDSUM, "PEND");
  rows.addColumn("Period End",
                 rows.addSelectField(&dict::PENDSUM_Record::PEND_DATE, dict::PENDSUM_Record::DATE_KEY), "@d6",
                 40);
  rows.addColumn("Type", rows.addSelectField(&dict::PENDSUM_Record::TYPE), "@s1", 16, 'C');
  rows.addColumn("B", rows.addSelectField(&dict::PENDSUM_Record::BILLING_PERIOD), "@s1", 12, 'C');
  // back() is the column added last, so these two lines must directly follow the one that adds
  // "B".
  rows.model().columns.back().tip = "Billing Period";
  rows.model().columns.back().meanings = {{"W", "Weekly"}, {"F", "Fortnightly"}, {"M", "Monthly"}};
  rows.addColumn("Seq.", rows.addSelectField(&dict::PENDSUM_Record::SEQ), "@n-7", 28, 'R');
  rows.addColumn("Amount", rows.addSelectField(&dict::PENDSUM_Record::AMOUNT), "@n-14.2", 56, 'R');
  rows.addColumn("Description", rows.addSelectField(&dict::PENDSUM_Record::DESCRIPTION), "@s40", 160);
  rows.setSort(0);
  rows.setLocator(locator, &clear);
  SummaryList browse(w, rows, list, get);
  // The date fields were declared before the list object existed and are tied to its members here.
  from.binding = Binding::local(browse.frDate);
  to.binding = Binding::local(browse.toDate);
  // The order of the names fixes the numbers used by restrictControl() below and by callUpdate();
  // moving a name would move the right to another button.
  browse.protect(rightNameList({"Access", "Add", "Change", "Delete"}));
  browse.restrictControl(1, *buttons.insert, true);
  browse.restrictControl(2, *buttons.change, true);
  browse.restrictControl(3, *buttons.remove, true);
  // Filled after the binding and before run(), so the window opens with the dates showing.
  browse.frDate = earliestNextPeriodEnd();
  browse.toDate = Date::today();
  // The first display has no upper bound.
  if (!browse.frDate.empty()) rows.setWhere(table::ge(&dict::PENDSUM_Record::PEND_DATE, browse.frDate));
  browse.setButtons(buttons);
  browse.setForm(UpdatePENDSUM);
  browse.run();
}

void BROWSEPENDSUM() { BrowsePENDSUM(); }

// The fields are bound to the shared PENDSUM record, so the form edits whatever line the list has
// put there. It adds no rules of its own to RecordForm.
void UpdatePENDSUM() {
  Window w("Client Period End Summary Record", {0, 0, 320, 200});
  using R = dict::PENDSUM_Record;
  FormFields f(w, ACCESS_PENDSUM, PENDSUM);
  w.designedHeight = 200;
  RecordForm form("UpdatePENDSUM", w, RELATE_PENDSUM, FormStyle::B, kPeriodSummaryRefresh);
  form.setActionWords("Adding a Period End Summary", "Changing a Period End Summary");
  Control& date = f.entry(&R::PEND_DATE, "@d6", "Period End Date");
  f.entry(&R::BILLING_PERIOD, "@s1", "Billing Period").tip = "W = weekly, F = fortnightly, M = monthly";
  f.entry(&R::SEQ, "@n-7", "Sequence No.");
  f.entry(&R::PRINT_ACTION, "@s1", "Print Action").tip = "B = blank line, P = go to a new page,";
  f.entry(&R::DESCRIPTION, "@s40", "Description");
  f.entry(&R::AMOUNT, "@n-15.2", "Amount");
  const FormButtons buttons = declareFormButtons(w, {.ok = "OK", .cancel = "Cancel"});
  // Passes the declared OK and Cancel buttons to the form, which has to know them before run().
  buttons.handTo(form);
  form.setFirstField(&date);
  form.run();
}
