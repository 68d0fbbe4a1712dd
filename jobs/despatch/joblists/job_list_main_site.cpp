// BrowseINVmain_ZENTA and BrowseINVmain_ZENTA_short: the site edition's main lists of
// jobs. The full list shows charges, cost and agent and moves a job between operations
// and accounts; the short one shows no money and moves nothing. Both select as the
// standard list does (no quotes, no branch drop list: an operator bound to a branch
// still sees only that branch's jobs and those of no branch) and open the site job
// form; deleting needs the "Delete Job" right.
#include <array>
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/dummy.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/stmsum.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/joblists/job_list_common.h"
#include "jobs/despatch/joblists/job_list_selection.h"
#include "jobs/despatch/joblists/job_list_windows.h"
#include "jobs/despatch/joblists/main_jobs_list.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;

namespace {

constexpr int kMainSiteMoveRight = 1;  // "Move Job to Accounts"
constexpr int kDeleteRight = 3;        // "Delete Job"

class SiteJobsList : public despatch::MainJobsList {
 public:
  SiteJobsList(const char* procedure, Window& w, SqlList& rows, Control& list,
               const despatch::MainJobsFilters& filters, Control* move)
      : despatch::MainJobsList(procedure, w, rows, list, filters, {.move = move}) {
    openTables(tables());
  }

 private:
  // Made at each call: the relation objects are the opening thread's own.
  static std::array<table::RelationAccess*, 7> tables() {
    return {&RELATE_CONTROL, &RELATE_COUNTERS, &RELATE_CUSTFILE, &RELATE_DUMMY,
            &RELATE_STMSUM,  &RELATE_INV_DRIV, &RELATE_INV_FOJ};
  }
};

void runSiteJobsList(bool full) {
  Window w("Jobs File (ZENTA)", {0, 0, 640, 320});
  const auto filters =
      despatch::declareMainJobsFilters(w, {"Operations", "Accounts", "Billed", "All Jobs"}, "Client");
  Control& list = w.list("List");
  auto [locator, clear] = despatch::declareJobLocator(w);
  Control* move = nullptr;
  if (full) {
    move = &w.button("Move", "Move Job to Accounts");
    move->tip = "Move Selected Job between Operations and Accounts";
  }
  auto buttons = declareListButtons(w, {.remove = "Delete"});

  SqlList rows(w, list, ACCESS_INV, "INV");
  despatch::addJobColumn(rows, "S", &dict::INV_Record::STATUS, "@s1");
  const int dateColumn = despatch::addJobColumn(rows, "Date", &dict::INV_Record::JOB_DATE, "@D5-");
  despatch::addJobColumn(rows, "Client Code", &dict::INV_Record::CLIENT_CODE, "@s10");
  despatch::addJobColumn(rows, "Reference", &dict::INV_Record::REFERENCE, "@s20");
  despatch::addJobColumn(rows, "XREF Job", &dict::INV_Record::XREF_JOB_NO, "@s10");
  despatch::addJobColumn(rows, "Serv.", &dict::INV_Record::SERVICE, "@s10");
  despatch::addJobColumn(rows, "Items", &dict::INV_Record::ITEMS, "@n4B", 0, 'R');
  despatch::addJobColumn(rows, "Weight", &dict::INV_Record::WEIGHT, "@n8.1B", 0, 'R');
  despatch::addJobColumn(rows, "Cubic", &dict::INV_Record::CUBIC, "@n_7.3B", 0, 'R');
  despatch::addJobColumn(rows, "From", &dict::INV_Record::FR_LOC, "@s30");
  despatch::addJobColumn(rows, "To", &dict::INV_Record::TO_LOC, "@s30");
  if (full) {
    despatch::addJobColumn(rows, "Job Chg.", &dict::INV_Record::INV_CHG, "@n9.2", 0, 'R');
    despatch::addJobColumn(rows, "GST", &dict::INV_Record::GST_AMT, "@n9.2", 0, 'R');
    despatch::addJobColumn(rows, "Job Cost", &dict::INV_Record::INV_COST, "@n9.2", 0, 'R');
  }
  despatch::addJobColumn(rows, "Agent", &dict::INV_Record::AGENT_CODE, "@s10");
  despatch::JobComputedColumns computed;
  computed.drivers = despatch::addComputedJobColumn(rows, "Driver(s)");
  despatch::addJobColumn(rows, "Job No.", &dict::INV_Record::JOB_NO, "@n13");
  despatch::addJobColumn(rows, "POD Name", &dict::INV_Record::POD_NAME, "@s20");
  despatch::addDeliveredCreatedBilledColumns(rows);
  despatch::fillJobComputedColumns(rows, computed);
  rows.setSort(dateColumn);
  rows.setLocator(locator, &clear);

  SiteJobsList browse(full ? "BrowseINVmain_ZENTA" : "BrowseINVmain_ZENTA_short", w, rows, list, filters,
                      move);
  browse.setButtons(buttons);
  if (full) {
    browse.protect(rightNameList({"Access", "Move Job to Accounts", "Create Quote PDF", "Delete Job"}));
    browse.restrictControl(kMainSiteMoveRight, *move, true);
    browse.setForm(UpdateINVzenta);
  } else {
    browse.protect(rightNameList({"Access", "", "", "Delete Job"}));
    browse.setForm(UpdateINVzenta_short);
  }
  browse.restrictControl(kDeleteRight, *buttons.remove, true);
  browse.run();
}

}  // namespace

void BrowseINVmain_ZENTA() { runSiteJobsList(true); }
void BrowseINVmain_ZENTA_short() { runSiteJobsList(false); }
