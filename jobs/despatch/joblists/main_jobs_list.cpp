/*
 * Connects the selection bar of a main jobs list to its rows and its Move and quote buttons. The
 * filters are declared on the window first, and the list object then binds them to its own
 * selection. Changing a filter alters only that selection; the rows and buttons follow when "Get
 * Records" is pressed. Move and quote act on the job number in the shared INV buffer.
 */
#include "jobs/despatch/joblists/main_jobs_list.h"

#include "dictionary/library/glo.h"
#include "dictionary/tables/inv.h"
#include "jobs/booking/windows/quote_printer.h"
#include "jobs/despatch/joblists/job_list_common.h"
#include "jobs/despatch/joblists/job_move.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/standard_list.h"
#include "services/settings/company_row.h"

namespace vok::despatch {

using namespace vok::ui;

// The controls get empty bindings because the selection they will edit belongs to a MainJobsList,
// which is built later from the pointers returned here.
MainJobsFilters declareMainJobsFilters(Window& w, std::vector<std::string> statuses,
                                       std::string clientPrompt) {
  MainJobsFilters f;
  // The chosen text is compared with the status rules as it stands, so each entry of `statuses`
  // has to be spelled as it is there.
  f.status = &ui::CriteriaFields(w).entry(ui::Criterion::dropList(
      "StatusPrompt", "Select Jobs in", "SEL_STATUS", Binding(), std::move(statuses)));
  f.client = &ui::CriteriaFields(w).entry(
      {"ClientPrompt", std::move(clientPrompt), "SEL_CLIENT", Binding(), "@s10"});
  f.from = &ui::CriteriaFields(w).entry({"FromPrompt", "From Date", "FR_DATE", Binding(), "@d6"});
  f.to = &ui::CriteriaFields(w).entry({"ToPrompt", "To Date", "TO_DATE", Binding(), "@D6"});
  f.jobNo = &ui::CriteriaFields(w).entry({"JobPrompt", "Job#", "SEL_JOB_NO", Binding(), "@n_10B"});
  declareSelectionBar(w);
  return f;
}

void addDeliveredCreatedBilledColumns(SqlList& rows) {
  addJobColumn(rows, "Del. Date and", &dict::INV_Record::DATE_DELIVERED, "@d17");
  addJobColumn(rows, "Time", &dict::INV_Record::TIME_DELIVERED, "@T1");
  addJobColumn(rows, "Created Date", &dict::INV_Record::DATE_CREATED, "@D6");
  addJobColumn(rows, "Time", &dict::INV_Record::TIME_CREATED, "@T1");
  addJobColumn(rows, "Billed Date and", &dict::INV_Record::DATE_BILLED, "@D6");
  addJobColumn(rows, "Invoice No.", &dict::INV_Record::INVOICE_BILLED, "@n_10", 0, 'R');
}

MainJobsList::MainJobsList(std::string procedure, Window& w, SqlList& rows, Control& list,
                           const MainJobsFilters& filters, MainJobsButtons buttons)
    : ListWindow(std::move(procedure), w, RELATE_INV, rows, list),
      rows_(rows),
      client_(*filters.client),
      buttons_(buttons) {
  // All five filters must have been declared, since none is tested for null. The fields edit `sel`
  // in place, so this object has to live as long as the window uses them.
  filters.status->binding = Binding::local(sel.status);
  filters.client->binding = Binding::local(sel.client);
  filters.from->binding = Binding::local(sel.from);
  filters.to->binding = Binding::local(sel.to);
  filters.jobNo->binding = Binding::local(sel.jobNo);
}

bool MainJobsList::multiBranch() { return GLO.MULTI_BRANCH == "Y"; }

int MainJobsList::init() {
  (void)readCompanyRow();
  // Matches the operations list the window opens with, for which the status rules show no quote
  // button.
  if (buttons_.quote) {
    window().hide(*buttons_.quote);
    window().disable(*buttons_.quote, "Quotes are printed from the quotes list.");
  }
  const auto initial = initialMainJobsCondition(sel, multiBranch(), GLO.LOGIN_BRANCH.clip());
  // Set before the base class starts the list, so that it opens with the operations jobs.
  rows_.setWhere(initial.rows);
  return ListWindow::init();
}

int MainJobsList::takeAccepted(Control& c) {
  if (c.id == client_.id) {
    // An unaccepted client code puts the cursor back on the field and leaves the rows as they are.
    if (!lookUpClientCode(sel.client)) {
      select(c);
      window().display();
      return Level::Notify;
    }
  } else if (c.name == "GetRecords") {
    if (!takeEntries()) return Level::Notify;
    getRecords();
  } else if (c.name == "ClearSelection") {
    // Clearing resets the fields but loads nothing: rows and buttons stay until the next "Get
    // Records". The branch is not reset.
    window().forgetRefused();
    sel.status = "Operations";
    sel.client.clear();
    sel.from = {};
    sel.to = {};
    sel.jobNo = 0;
  } else if (buttons_.quote && c.id == buttons_.quote->id) {
    if (rows_.hasSelection()) booking::printQuoteOf(INV.JOB_NO, INV.STATUS.clip());
  } else if (buttons_.move && c.id == buttons_.move->id) {
    // The number is passed by value, which matters because the called function empties INV before
    // reading the job again. It returns true whenever the job still exists, so the rows are
    // reloaded even after a refused move.
    if (rows_.hasSelection() && moveJobBetweenOpsAndAccts(INV.JOB_NO)) rows_.load();
  } else {
    return ListWindow::takeAccepted(c);
  }
  window().display();
  return Level::Benign;
}

void MainJobsList::getRecords() {
  const auto condition = mainJobsCondition(sel, multiBranch(), GLO.LOGIN_BRANCH.clip());
  // The buttons follow the status chosen; one whose right is missing stays hidden.
  const auto& b = condition.buttons;
  // The buttons are set before the selection is judged. "Billed" without a client or dates
  // therefore hides Move, then shows the message and keeps the old rows.
  if (Control* move = buttons_.move) {
    window().hide(*move, !b.moveShown);
    window().disable(*move, !b.moveShown, "Only jobs in operations or in accounts move between them.");
    move->text = b.moveText;
  }
  if (Control* quote = buttons_.quote) {
    window().hide(*quote, !b.quoteShown);
    // With "Quotes" chosen but no quote printer, the button is visible yet disabled, and the
    // reason given is the missing printer.
    window().disable(*quote, !b.quoteShown || booking::quotePrinter() == nullptr,
                     b.quoteShown ? booking::kNoQuotePrinterWhy : "Quotes are printed from the quotes list.");
  }
  if (condition.needsClientOrDates) {
    message("When selecting ALL or BILLED jobs you must also select a client or a date range.", "Warning",
            Icon::Exclamation);
    return;
  }
  // A known status, a job number or a branch each gives a condition, so this is left for an
  // unknown status with no other criterion.
  if (condition.rows.empty()) return;
  rows_.setWhere(condition.rows);
  rows_.loadEnd(false);  // from the first row
}

}  // namespace vok::despatch
