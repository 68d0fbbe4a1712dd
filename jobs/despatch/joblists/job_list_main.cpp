// BrowseINVmain_STD: the office's main list of jobs. The operator chooses which jobs to
// see, opens the job form on a row, prints a quote and moves a job between operations
// and accounts. The list re-reads on "Get Records", after a move and when resized; it
// does not follow the refresh notices of the forms.
#include <array>
#include <optional>
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/dummy.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/inv_misc.h"
#include "dictionary/tables/stmsum.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/joblists/job_list_common.h"
#include "jobs/despatch/joblists/job_list_selection.h"
#include "jobs/despatch/joblists/job_list_windows.h"
#include "jobs/despatch/joblists/main_jobs_list.h"
#include "platform/base/text_util.h"
#include "platform/table/open_relations.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

// These numbers are positions in the rightNameList of the constructor, where "Access" is 0.
// Reordering that list without changing them would tie the buttons to the wrong rights.
constexpr int kMoveRight = 1;   // "Move Job to Accounts": the Move button
constexpr int kQuoteRight = 2;  // "Create Quote PDF": the quote button

class StandardJobsList : public despatch::MainJobsList {
 public:
  // The branch entry is declared before this object exists, so it starts without a binding and is
  // bound to the selection's branch here. Both buttons are dereferenced and must not be null.
  StandardJobsList(Window& w, SqlList& rows, Control& list, const despatch::MainJobsFilters& filters,
                   despatch::MainJobsButtons buttons, Control& branchPrompt, Control& branch)
      : despatch::MainJobsList("BrowseINVmain_STD", w, rows, list, filters, buttons),
        branchPrompt_(branchPrompt),
        branch_(branch) {
    openTables(tables());
    protect(rightNameList({"Access", "Move Job to Accounts", "Create Quote PDF"}));
    restrictControl(kMoveRight, *buttons.move, true);
    restrictControl(kQuoteRight, *buttons.quote, true);
    branch.binding = Binding::local(sel.branch);
  }

  // To be set before run(), because init() reads it. With the default of -1 the document columns
  // would keep their width even without the device system.
  despatch::JobComputedColumns computed;
  // Not owned: the drop list lives in BrowseINVmain_STD and must last until run() returns.
  FileDrop* branches = nullptr;

 protected:
  // Column widths and the hidden branch controls are settled before the base class starts the
  // list, so the first display already has the final layout. If the base does not return Benign,
  // neither the drop list is attached nor the window displayed.
  int init() override {
    despatch::shapeDocumentColumns(rows_, computed);
    if (!multiBranch()) {
      window().hide(branchPrompt_);
      window().hide(branch_);
    }
    const int level = despatch::MainJobsList::init();
    if (level != Level::Benign) return level;
    if (branches) branches->attach(*this);
    window().display();
    return level;
  }

 private:
  // Made at each call: the relation objects are the opening thread's own.
  static std::array<table::RelationAccess*, 9> tables() {
    // The array size must be kept in step with this list: an extra entry does not compile, but a
    // missing one leaves a null pointer at the end.
    return {&RELATE_BRANCHES, &RELATE_CONTROL, &RELATE_COUNTERS, &RELATE_CUSTFILE, &RELATE_DUMMY,
            &RELATE_INV_MISC, &RELATE_STMSUM,  &RELATE_INV_DRIV, &RELATE_INV_FOJ};
  }

  Control& branchPrompt_;
  Control& branch_;
};

}  // namespace

void BrowseINVmain_STD() {
  Window w("Jobs File", {0, 0, 640, 320});
  // The binding is left empty because the variable it belongs to is a member of the list object
  // made further down.
  Control& branch = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("BranchPrompt", "Branch code", "SEL_BRANCH", Binding(), {}, "@s3"));
  Control& branchPrompt = ui::CriteriaFields(w).promptOf(branch);
  const auto filters = despatch::declareMainJobsFilters(
      w, {"Operations", "Accounts", "Billed", "All Jobs", "Quotes"}, "Client code");
  Control& list = w.list("List");
  auto [locator, clear] = despatch::declareJobLocator(w);
  despatch::MainJobsButtons c;
  c.quote = &w.button("Quote", "Create PDF for Quote");
  c.move = &w.button("Move", "Move Job to Accounts");
  c.move->tip = "Move Selected Job between Operations and Accounts";
  auto buttons = declareListButtons(w, {.remove = "Delete"});

  SqlList rows(w, list, ACCESS_INV, "INV");
  const auto columns = despatch::addJobListColumns(rows, {"@s20", "Line/CN", "POD Name"});
  // Added after the shared columns, so the numbers already held in `columns` stay right.
  despatch::addDeliveredCreatedBilledColumns(rows);
  // jobSortKey has no entry for JOB_DATE, so the date column is fetched without a key of its own.
  rows.setSort(columns.date);
  rows.setLocator(locator, &clear);

  // The list object keeps references to the window and its controls, so those are declared first.
  // Everything set on it from here on must be in place before run().
  StandardJobsList browse(w, rows, list, filters, c, branchPrompt, branch);
  browse.computed = columns.computed;
  FileDrop branches(branch, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  browse.branches = &branches;
  browse.setButtons(buttons);
  browse.setForm(UPDATEINVSTD);
  browse.run();
}
