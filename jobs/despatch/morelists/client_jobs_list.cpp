// BrowseINVclient_STD: the jobs of one client, chosen by status, date range or job
// number, with the job form on a row. Like every job list it re-reads on "Get Records"
// and when resized, not on the forms' refresh notices.
#include "jobs/despatch/morelists/client_jobs_list.h"

#include <array>
#include <optional>
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/dummy.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/inv_misc.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/joblists/job_list_common.h"
#include "platform/base/text_util.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "services/settings/company_row.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Serves both editions: they differ in the columns, title, procedure name and job form that
// `browseClientJobs` sets up, while the opening condition and the two selection buttons are
// handled here alike.
class ClientJobsList : public ListWindow {
 public:
  ClientJobsList(const char* procedure, Window& w, SqlList& rows, Control& list, std::string clientCode)
      : ListWindow(procedure, w, RELATE_INV, rows, list), rows_(rows), client_(clip(clientCode)) {
    openTables(tables());
  }

  // The entry fields are bound straight to this object, so a change made to it in code shows at
  // the next display.
  despatch::ClientJobsSelection sel;
  // Column positions handed over by the caller after construction. They must be in place before
  // `run()`, because `init` decides by them whether there are document columns to shape.
  despatch::JobComputedColumns computed;

 protected:
  int init() override {
    // Without a company row the list works from the cleared buffer's defaults.
    (void)readCompanyRow();
    // A negative position means the list has no signatures column, and the shaping is skipped.
    if (computed.signatures >= 0) despatch::shapeDocumentColumns(rows_, computed);
    const auto initial = despatch::initialClientJobsWhere(client_);
    // The condition goes in ahead of the base class's `init`, so that the list opens on this
    // client's jobs in accounts and not on the whole job table.
    rows_.setWhere(initial);
    const int level = ListWindow::init();
    return level;
  }

  int takeAccepted(Control& c) override {
    if (c.name == "GetRecords") {
      // When an entry cannot be taken over, the old condition and rows stay as they are.
      if (!takeEntries()) return Level::Notify;
      // This call can change `sel`: with only From Date given as 3 May, To Date becomes 3 May as
      // well, and the display below shows it. A job number leaves the client out of the condition,
      // so the list may then show another client's job.
      const auto where = despatch::clientJobsWhere(client_, sel);
      rows_.setWhere(where);
      rows_.loadEnd(false);  // from the first row
    } else if (c.name == "ClearSelection") {
      // Clearing resets the entries only. Refused input is dropped first, then the status goes
      // back to "Accounts", the dates to empty and the job number to 0. The condition of the rows
      // is untouched, so the list keeps its present content until the next "Get Records".
      window().forgetRefused();
      sel = {};
    } else {
      return ListWindow::takeAccepted(c);
    }
    window().display();
    return Level::Benign;
  }

 private:
  // Made at each call: the relation objects are the opening thread's own.
  static std::array<table::RelationAccess*, 7> tables() {
    return {&RELATE_CONTROL,  &RELATE_CUSTFILE, &RELATE_COUNTERS, &RELATE_DUMMY,
            &RELATE_INV_DRIV, &RELATE_INV_MISC, &RELATE_INV_FOJ};
  }

  SqlList& rows_;
  // Clipped once at construction. The opening condition and each later "Get Records" use this
  // value, so the client stays fixed while the window is open.
  std::string client_;
};

}  // namespace

namespace {

// The standard edition shows the document flags, the consignment note and the GST; the
// site edition the cross-reference job number instead, and opens the site job form.
void browseClientJobs(bool site, std::string_view clientCode) {
  Window w(site ? "Jobs File (ZENTA)" : "Jobs File", {0, 0, 600, 300});
  Control& status = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("StatusPrompt", "Select Jobs in", "SEL_STATUS", Binding(),
                              {"Operations", "Accounts", "Billed", "All"}));
  Control& from = ui::CriteriaFields(w).entry({"FromPrompt", "From Date", "FR_DATE", Binding(), "@d6"});
  Control& to = ui::CriteriaFields(w).entry({"ToPrompt", "To Date", "TO_DATE", Binding(), "@d6"});
  Control& jobNo = ui::CriteriaFields(w).entry({"JobPrompt", "Job#", "SEL_JOB_NO", Binding(), "@n_10B"});
  declareSelectionBar(w);
  Control& list = w.list("List");
  auto [locator, clear] = despatch::declareJobLocator(w);
  auto buttons = declareListButtons(w, {.remove = "Delete"});

  SqlList rows(w, list, ACCESS_INV, "INV");
  // Both branches below must fill in the date position, which the sort needs, and the computed
  // positions, which the row filler and the window object need.
  despatch::JobListColumns columns;
  if (site) {
    despatch::addJobColumn(rows, "S", &dict::INV_Record::STATUS, "@s1");
    columns.date = despatch::addJobColumn(rows, "Date", &dict::INV_Record::JOB_DATE, "@D5-");
    despatch::addJobColumn(rows, "Client Code", &dict::INV_Record::CLIENT_CODE, "@s10");
    despatch::addJobColumn(rows, "Reference", &dict::INV_Record::REFERENCE, "@s10");
    despatch::addJobColumn(rows, "XREF Job", &dict::INV_Record::XREF_JOB_NO, "@s10");
    despatch::addJobColumn(rows, "Serv.", &dict::INV_Record::SERVICE, "@s10");
    despatch::addJobColumn(rows, "Items", &dict::INV_Record::ITEMS, "@n4B", 0, 'R');
    despatch::addJobColumn(rows, "Weight", &dict::INV_Record::WEIGHT, "@n8.1B", 0, 'R');
    despatch::addJobColumn(rows, "Cubic", &dict::INV_Record::CUBIC, "@n_7.3B", 0, 'R');
    despatch::addJobColumn(rows, "From", &dict::INV_Record::FR_LOC, "@s30");
    despatch::addJobColumn(rows, "To", &dict::INV_Record::TO_LOC, "@s30");
    despatch::addJobColumn(rows, "Job Chg.", &dict::INV_Record::INV_CHG, "@n9.2", 0, 'R');
    // The drivers are not a field of the job row, so the column is only reserved here and its
    // position kept. `fillJobComputedColumns` gets the positions below and has to be called after
    // they are set.
    columns.computed.drivers = despatch::addComputedJobColumn(rows, "Driver(s)");
    despatch::addJobColumn(rows, "Job No.", &dict::INV_Record::JOB_NO, "@n13");
    despatch::addJobColumn(rows, "POD NAME", &dict::INV_Record::POD_NAME, "@s20");
    despatch::fillJobComputedColumns(rows, columns.computed);
  } else {
    columns = despatch::addJobListColumns(rows, {"@s10", "Con.Note", "POD NAME"});
  }
  // Sorting goes by the position returned when the date column was added, so it holds whatever the
  // order of columns in either edition.
  rows.setSort(columns.date);
  rows.setLocator(locator, &clear);

  // Built after the columns, since it takes the finished list. It keeps a reference to `rows`,
  // which therefore has to be declared before it and live longer.
  ClientJobsList browse(site ? "BrowseINVclient_ZENTA" : "BrowseINVclient_STD", w, rows, list,
                        std::string(clientCode));
  browse.computed = columns.computed;
  // The selection lives in `browse`, so the fields declared above with empty bindings can be
  // joined to it only now, before the window runs.
  status.binding = Binding::local(browse.sel.status);
  from.binding = Binding::local(browse.sel.from);
  to.binding = Binding::local(browse.sel.to);
  jobNo.binding = Binding::local(browse.sel.jobNo);
  browse.setButtons(buttons);
  browse.setForm(site ? UpdateINVzenta : UPDATEINVSTD);
  browse.run();
}

}  // namespace

void BrowseINVclient_STD(std::string_view clientCode) { browseClientJobs(false, clientCode); }
void BrowseINVclient_ZENTA(std::string_view clientCode) { browseClientJobs(true, clientCode); }
