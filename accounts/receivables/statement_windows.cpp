// BrowseSTMNT: the clients' statements and, for the highlighted one, the jobs it billed
// (a job belongs to a statement by its billing date and invoice number). It only reads.
// UPDATESTMNT: the plain form of one statement row; the amounts that posting keeps
// (outstanding, the pending claim) and the statement's own amount are shown, never
// typed over, so the books stay as posting left them.
#include <array>
#include <string>

#include "accounts/receivables/receivables_windows.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/stmnt.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/stmnt.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/booking/windows/job_status_column.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Keeps two lists in step: after an event reaches the statements list, followStatement compares
// the highlighted statement with the one last shown and reloads the jobs list when it differs. The
// lists and controls belong to BrowseSTMNT and are held here by reference or pointer, so they must
// outlive this object.
class StatementList : public ListWindow {
 public:
  StatementList(Window& w, SqlList& statements, Control& list, SqlList& jobs)
      : ListWindow("BrowseSTMNT", w, RELATE_STMNT, statements, list), statements_(statements), jobs_(jobs) {}

  // BrowseSTMNT binds the criteria controls to these four fields. Changing them alone does not
  // change the list; getRecords turns them into a filter.
  std::string client;
  Date frDate = Date::today() - 365, toDate = Date::today();
  std::uint8_t outstandingOnly = 1;
  Control* clientEntry = nullptr;
  Control* get = nullptr;
  Control* viewJob = nullptr;
  Control* jobList = nullptr;

  // The jobs list before a statement is highlighted: jobs billed on a day no statement has.
  static table::Where<dict::INV_Record> noStatementJobs() {
    return table::eq(&dict::INV_Record::DATE_BILLED, Date::fromYmd(2099, 12, 31));
  }

  // Sets the filters the window opens with, without loading. It must agree with the defaults
  // above: the last 365 days and only amounts outstanding, which is what getRecords builds from
  // untouched entries. Change a default and this filter has to change with it.
  void firstFilter() {
    statements_.setWhere(table::ge(&dict::STMNT_Record::STMNT_DATE, frDate) &&
                         table::le(&dict::STMNT_Record::STMNT_DATE, toDate) &&
                         table::gt(&dict::STMNT_Record::STMNT_AMT_OS, 0));
    jobs_.setWhere(noStatementJobs());
  }

 protected:
  int init() override {
    const int level = ListWindow::init();
    // The jobs list gets its first load here, and only when the base start-up succeeded.
    if (level == Level::Benign) followStatement();
    return level;
  }

  int takeEvent(const Event& e) override {
    // The jobs list is offered each event first. What it handles ends here, except a new
    // selection, which still has to go on through ListWindow.
    if (jobs_.takeEvent(e) && e.kind != EventKind::NewSelection) return Level::Notify;
    const int level = ListWindow::takeEvent(e);
    // The highlight can move for many reasons, so it is compared after each event that gets this
    // far rather than in one handler.
    followStatement();
    return level;
  }

  int takeNewSelection(Control& c, const Event& e) override {
    // A row number from the jobs list means nothing in the statements list, so it is applied to
    // the jobs here and kept from the base class.
    if (jobList && c.id == jobList->id) {
      jobs_.select(e.row);
      return Level::Benign;
    }
    return ListWindow::takeNewSelection(c, e);
  }

  int takeAccepted(Control& c) override {
    if (clientEntry && c.id == clientEntry->id) {
      // The typed text has to be in client before lookUpClient reads it.
      window().update(c);
      if (!lookUpClient()) {
        // Without a usable client the cursor goes back to the entry, and the statements list keeps
        // its old filter.
        select(c);
        return Level::Notify;
      }
      window().display();
      return Level::Notify;
    }
    if (get && c.id == get->id) {
      if (!takeEntries()) return Level::Notify;
      getRecords();
      return Level::Notify;
    }
    if (viewJob && c.id == viewJob->id) {
      window().updateAll();
      // Without a highlighted job that can be read, the button does nothing but redraw the window.
      if (jobs_.hasSelection() && jobs_.fetchSelected()) {
        // The form takes no arguments, so the request to view has to be set immediately before the
        // call.
        GLOBALREQUEST = request::View;
        UPDATEINVSTD();
      }
      window().display();
      return Level::Notify;
    }
    return ListWindow::takeAccepted(c);
  }

 private:
  // Returns true when client can be used as a filter. A blank entry counts as usable and means all
  // clients; a code found in CUSTFILE is kept as typed; anything else opens the selection window
  // with the typed text, and only a completed choice replaces client.
  bool lookUpClient() {
    const std::string typed = clip(client);
    if (typed.empty()) return true;
    CUSTFILE.CLIENT_CODE = typed;
    if (ACCESS_CUSTFILE.tryFetch(dict::CUSTFILE_Record::CODE_KEY) == 0) return true;
    GLOBALREQUEST = request::Select;
    SELECTCUSTFILE_SQL(typed);
    // GLOBALRESPONSE is read straight after the selection window returns, before another window
    // can set it.
    if (GLOBALRESPONSE != response::Completed) return false;
    client = CUSTFILE.CLIENT_CODE.clip();
    return true;
  }

  // Completes the dates, then filters and loads. Both dates blank bring back the last 365 days; a
  // single date stands for that one day, so From 1 March with To blank lists 1 March to 1 March.
  void getRecords() {
    if (frDate.empty() && toDate.empty()) {
      frDate = Date::today() - 365;
      toDate = Date::today();
    } else if (toDate.empty()) {
      toDate = frDate;
    } else if (frDate.empty()) {
      frDate = toDate;
    }
    using STM = dict::STMNT_Record;
    table::Where<STM> where;
    if (!clip(client).empty()) where = table::eq(&STM::CLIENT_CODE, clip(client));
    where = where && table::ge(&STM::STMNT_DATE, frDate) && table::le(&STM::STMNT_DATE, toDate);
    // Strictly above zero: a statement at 0.00 or in credit at -50.00 appears only when the box is
    // cleared.
    if (outstandingOnly) where = where && table::gt(&STM::STMNT_AMT_OS, 0);
    statements_.setWhere(where);
    statements_.load();
    // The load can put another statement under the highlight, so the jobs follow it; the display
    // comes last and also shows the dates filled in above.
    followStatement();
    window().display();
  }

  // The jobs list shows the jobs of the highlighted statement.
  void followStatement() {
    const int row = statements_.model().selected;
    std::string date;
    Date billed;
    long long number = 0;
    // The highlight can be absent or beyond the rows now loaded, so it is checked before the row
    // is read. In that case date stays blank, which stands for no statement below.
    if (row >= 0 && row < static_cast<int>(statements_.model().rows.size())) {
      // The cast holds because BrowseSTMNT builds this list on ACCESS_STMNT.
      const auto* s = static_cast<const dict::STMNT_Record*>(statements_.rowRecord(row));
      date = s->STMNT_DATE.toSql();
      billed = s->STMNT_DATE;
      number = s->STMNT_NO;
    }
    // The same statement as before leaves the jobs list alone, with its own highlight. A blank
    // date never returns here, so the jobs list is then loaded with the filter that finds nothing.
    if (date == shownDate_ && number == shownNo_ && !date.empty()) return;
    shownDate_ = date;
    shownNo_ = number;
    if (date.empty())
      jobs_.setWhere(noStatementJobs());
    else
      jobs_.setWhere(table::eq(&dict::INV_Record::DATE_BILLED, billed) &&
                     table::eq(&dict::INV_Record::INVOICE_BILLED, number));
    jobs_.load();
  }

  SqlList& statements_;
  SqlList& jobs_;
  // Date and number of the statement whose jobs are loaded; a blank date means none, so the first
  // statement highlighted always counts as a change.
  std::string shownDate_;
  long long shownNo_ = -1;
};

}  // namespace

void BrowseSTMNT() {
  Window w("Invoice/Statement File", {0, 0, 520, 320});
  w.designedHeight = 320;
  // The criteria controls start with empty bindings because the fields they edit live in
  // StatementList, which can only be built after the controls and both lists.
  Control& client =
      ui::CriteriaFields(w).entry({"SEL_CLIENT:Prompt", "Client", "SEL_CLIENT", Binding(), "@s10"});
  Control& from = ui::CriteriaFields(w).entry({"FR_DATE:Prompt", "From Date", "FR_DATE", Binding(), "@d6b"});
  Control& to = ui::CriteriaFields(w).entry({"TO_DATE:Prompt", "To Date", "TO_DATE", Binding(), "@d6b"});
  Control& outstanding = w.check("OS_ONLY", "O/S Only", Binding(), "1", "0");
  Control& get = declareSelectionBar(w, {.clear = ClearButton::None}).getRecords;
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w, "@s20");
  Control& jobList = w.list("Jobs");
  Control& viewJob = w.button("ViewJob", "View Highlighted Job");
  const ListWindow::Buttons buttons =
      declareListButtons(w, {.add = {}, .edit = {}, .remove = {}, .close = {}, .closeWithoutText = true});

  SqlList statements(w, list, ACCESS_STMNT, "STM");
  statements.addColumn(
      "Client Code",
      statements.addSelectField(&dict::STMNT_Record::CLIENT_CODE, dict::STMNT_Record::STMNT_KEY), "@s10", 44);
  statements.addColumn("Date", statements.addSelectField(&dict::STMNT_Record::STMNT_DATE), "@d6", 44);
  statements.addColumn("Number", statements.addSelectField(&dict::STMNT_Record::STMNT_NO), "@n_10", 40, 'R');
  statements.addColumn("Invoiced Amt.", statements.addSelectField(&dict::STMNT_Record::STMNT_AMT), "@n-13.2",
                       52, 'R');
  statements.addColumn("Amount O/S", statements.addSelectField(&dict::STMNT_Record::STMNT_AMT_OS), "@n-13.2",
                       52, 'R');
  statements.addColumn("GST Charged", statements.addSelectField(&dict::STMNT_Record::GST_CHARGES), "@n-13.2",
                       52, 'R');
  statements.addColumn("GST Credits", statements.addSelectField(&dict::STMNT_Record::GST_CREDITS), "@n-10.2",
                       44, 'R');
  statements.addColumn("Admin Chg.", statements.addSelectField(&dict::STMNT_Record::ADMIN_CHARGE), "@n-7.2",
                       32, 'R');
  statements.addColumn("CC Charge", statements.addSelectField(&dict::STMNT_Record::CC_CHARGE), "@n-10.2", 44,
                       'R');
  statements.addColumn("Toll Chg.", statements.addSelectField(&dict::STMNT_Record::TOLL_CHARGE), "@n-10.2",
                       44, 'R');
  // Sorts on Client Code, the one column here declared with a key.
  statements.setSort(0);
  statements.setLocator(locator, &clear);

  SqlList jobs(w, jobList, ACCESS_INV, "INV");
  jobs.addColumn("S", jobs.addSelectField(&dict::INV_Record::STATUS, dict::INV_Record::STATUS_KEY), "@s1",
                 10);
  // Works on the column added last, so it must stay directly after the status column.
  booking::explainJobStatus(jobs.model().columns.back());
  jobs.addColumn("Job No.", jobs.addSelectField(&dict::INV_Record::JOB_NO, dict::INV_Record::JOB_NO_KEY),
                 "@n13", 44, 'R');
  jobs.addColumn("Job Date", jobs.addSelectField(&dict::INV_Record::JOB_DATE), "@d6", 44);
  jobs.addColumn("Service", jobs.addSelectField(&dict::INV_Record::SERVICE, dict::INV_Record::SERVICE_KEY),
                 "@s10", 44);
  jobs.addColumn("From", jobs.addSelectField(&dict::INV_Record::FR_LOC), "@s20", 80);
  jobs.addColumn("To", jobs.addSelectField(&dict::INV_Record::TO_LOC), "@s20", 80);
  jobs.addColumn("Client", jobs.addSelectField(&dict::INV_Record::CLIENT_CODE, dict::INV_Record::CLIENT_KEY),
                 "@s10", 44);
  // Columns count from 0, so this is Job No., not the status letter.
  jobs.setSort(1);

  StatementList browse(w, statements, list, jobs);
  // Now that browse exists, the controls get their fields. Bindings, control pointers and the
  // first filter must all be in place before run; a pointer left null makes its handler be passed
  // over.
  client.binding = Binding::local(browse.client, 10);
  from.binding = Binding::local(browse.frDate);
  to.binding = Binding::local(browse.toDate);
  outstanding.binding = Binding::local(browse.outstandingOnly);
  browse.clientEntry = &client;
  browse.get = &get;
  browse.viewJob = &viewJob;
  browse.jobList = &jobList;
  browse.firstFilter();
  browse.setButtons(buttons);
  // CUSTFILE serves the client lookup and INV the jobs list; STMNT was already handed to
  // ListWindow by the constructor.
  std::array<table::RelationAccess*, 2> tables{&RELATE_CUSTFILE, &RELATE_INV};
  browse.openTables(tables);
  browse.run();
}

void BROWSESTMNT() { BrowseSTMNT(); }

void UPDATESTMNT() {
  Window w("Update the STMNT File", {0, 0, 300, 200});
  w.designedHeight = 200;
  RecordForm form("UpdateSTMNT", w, RELATE_STMNT, FormStyle::A, "|STMNT|");
  form.setActionWords("Adding a Statement", "Changing a Statement");
  FormFields f(w, ACCESS_STMNT, STMNT);
  using R = dict::STMNT_Record;
  // Filled inside the tab's function below, so setFirstField can use it only after f.tab has
  // returned.
  Control* code = nullptr;
  f.tab(f.sheet(), "GeneralTab", "General", [&] {
    code = &f.entry(&R::CLIENT_CODE, "@s10", "CLIENT_CODE:");
    f.entry(&R::STMNT_DATE, "@d6", "STMNT_DATE:");
    f.entry(&R::STMNT_AMT, "@n-13.2", "STMNT_AMT:").readOnly = true;
    f.entry(&R::STMNT_AMT_OS, "@n-13.2", "STMNT_AMT_OS:").readOnly = true;
    f.entry(&R::GST_CHARGES, "@n-13.2", "GST AMT:");
    f.entry(&R::PCJ_REC_NO, "@n13", "PCJ REC NO:").readOnly = true;
    f.entry(&R::PCJ_AMT_APPLIED, "@n-13.2", "PCJ AMT APPLIED:").readOnly = true;
  });
  const FormButtons buttons = declareFormButtons(w, {.ok = "OK", .cancel = "Cancel"});
  // The button keeps its place on the form but is disabled, with the reason given as text.
  w.disable(w.button("Help", "Help"), "No help is installed for this window.");
  buttons.handTo(form);
  form.setFirstField(code);
  form.run();
}
