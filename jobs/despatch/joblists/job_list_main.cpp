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
#include "jobs/despatch/joblists/job_move.h"
#include "platform/base/text_util.h"
#include "platform/table/open_relations.h"
#include "platform/ui/message_window.h"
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

constexpr int kMoveRight = 1;   // "Move Job to Accounts": the Move button
constexpr int kQuoteRight = 2;  // "Create Quote PDF": the quote button

struct MainListControls {
  Control* branchPrompt = nullptr;
  Control* branch = nullptr;
  Control* client = nullptr;
  Control* quote = nullptr;
  Control* move = nullptr;
};

class MainJobsList : public ListWindow {
 public:
  MainJobsList(Window& w, SqlList& rows, Control& list, MainListControls controls)
      : ListWindow("BrowseINVmain_STD", w, RELATE_INV, rows, list), rows_(rows), c_(controls) {
    openTables(kTables);
    protect(rightNameList({"Access", "Move Job to Accounts", "Create Quote PDF"}));
    restrictControl(kMoveRight, *c_.move, true);
    restrictControl(kQuoteRight, *c_.quote, true);
  }

  despatch::MainJobsSelection sel;
  despatch::JobComputedColumns computed;
  FileDrop* branches = nullptr;

 protected:
  int init() override {
    CONTROL = {};
    CONTROL.REC_NO = 1;
    // Without a control row the list works from the cleared buffer's defaults.
    (void)ACCESS_CONTROL.tryFetch(dict::CONTROL_Record::REC_NO_KEY);
    despatch::shapeDocumentColumns(rows_, computed);
    if (!multiBranch()) {
      window().hide(*c_.branchPrompt);
      window().hide(*c_.branch);
    }
    window().hide(*c_.quote);
    window().disable(*c_.quote);
    const auto initial = despatch::initialMainJobsCondition(sel, multiBranch(), GLO.LOGIN_BRANCH.clip());
    rows_.setWhere(initial.sql, initial.params);
    const int level = ListWindow::init();
    if (level != Level::Benign) return level;
    if (branches) branches->attach(*this);
    window().display();
    return level;
  }

  int takeAccepted(Control& c) override {
    if (c.id == c_.client->id) {
      if (!despatch::lookUpClientCode(sel.client)) {
        select(c);
        window().display();
        return Level::Notify;
      }
    } else if (c.name == "GetRecords") {
      getRecords();
    } else if (c.name == "ClearSelection") {
      sel.status = "Operations";
      sel.client.clear();
      sel.from = {};
      sel.to = {};
      sel.jobNo = 0;
    } else if (c.id == c_.quote->id) {
      if (rows_.hasSelection()) despatch::printQuoteOf(INV.JOB_NO, INV.STATUS.clip());
    } else if (c.id == c_.move->id) {
      if (rows_.hasSelection() && despatch::moveJobBetweenOpsAndAccts(INV.JOB_NO)) rows_.load();
    } else {
      return ListWindow::takeAccepted(c);
    }
    window().display();
    return Level::Benign;
  }

 private:
  static bool multiBranch() { return GLO.MULTI_BRANCH == "Y"; }

  void getRecords() {
    const auto condition = despatch::mainJobsCondition(sel, multiBranch(), GLO.LOGIN_BRANCH.clip());
    // The buttons follow the status chosen; one whose right is missing stays hidden.
    const auto& b = condition.buttons;
    window().hide(*c_.move, !b.moveShown);
    window().disable(*c_.move, !b.moveShown);
    c_.move->text = b.moveText;
    window().hide(*c_.quote, !b.quoteShown);
    window().disable(*c_.quote, !b.quoteShown || despatch::quotePrinter() == nullptr);
    if (condition.needsClientOrDates) {
      message("When selecting ALL or BILLED jobs you must also select a client or a date range.", "Warning",
              Icon::Exclamation);
      return;
    }
    if (condition.sql.empty()) return;
    rows_.clearWhere();
    rows_.setWhere(condition.sql, condition.params);
    rows_.loadEnd(false);  // from the first row
  }

  static inline const std::array<table::RelationAccess*, 9> kTables{
      &RELATE_BRANCHES, &RELATE_CONTROL, &RELATE_COUNTERS, &RELATE_CUSTFILE, &RELATE_DUMMY,
      &RELATE_INV_MISC, &RELATE_STMSUM,  &RELATE_INV_DRIV, &RELATE_INV_FOJ};

  SqlList& rows_;
  MainListControls c_;
};

}  // namespace

void BrowseINVmain_STD() {
  Window w("Jobs File", {0, 0, 640, 320});
  MainListControls c;
  c.branchPrompt = &w.prompt("BranchPrompt", "Branch code");
  c.branch = &w.dropList("SEL_BRANCH", Binding());
  c.branch->picture = "@s3";
  w.prompt("StatusPrompt", "Select Jobs in");
  Control& status =
      w.dropList("SEL_STATUS", Binding(), {"Operations", "Accounts", "Billed", "All Jobs", "Quotes"});
  w.prompt("ClientPrompt", "Client code");
  c.client = &w.entry("SEL_CLIENT", Binding(), "@s10");
  w.prompt("FromPrompt", "From Date");
  Control& from = w.entry("FR_DATE", Binding(), "@d6");
  w.prompt("ToPrompt", "To Date");
  Control& to = w.entry("TO_DATE", Binding(), "@D6");
  w.prompt("JobPrompt", "Job#");
  Control& jobNo = w.entry("SEL_JOB_NO", Binding(), "@n_10B");
  w.button("GetRecords", "&Get Records");
  w.button("ClearSelection", "");
  Control& list = w.list("List");
  auto [locator, clear] = despatch::declareJobLocator(w);
  c.quote = &w.button("Quote", "Create PDF for Quote");
  c.move = &w.button("Move", "Move Job to Accounts");
  c.move->tip = "Move Selected Job between Operations and Accounts";
  auto buttons = declareListButtons(w, {.remove = "Delete"});

  SqlList rows(w, list, ACCESS_INV, "INV");
  const auto columns = despatch::addJobListColumns(rows, {"@s20", "Line/CN", "POD Name"});
  despatch::addJobColumn(rows, "Del. Date and", "DATE_DELIVERED", "@d17");
  despatch::addJobColumn(rows, "Time", "TIME_DELIVERED", "@T1");
  despatch::addJobColumn(rows, "Created Date", "DATE_CREATED", "@D6");
  despatch::addJobColumn(rows, "Time", "TIME_CREATED", "@T1");
  despatch::addJobColumn(rows, "Billed Date and", "DATE_BILLED", "@D6");
  despatch::addJobColumn(rows, "Invoice No.", "INVOICE_BILLED", "@n_10", 0, 'R');
  rows.setSort(columns.date);
  rows.setLocator(locator, &clear);

  MainJobsList browse(w, rows, list, c);
  browse.computed = columns.computed;
  c.branch->binding = Binding::local(browse.sel.branch);
  status.binding = Binding::local(browse.sel.status);
  c.client->binding = Binding::local(browse.sel.client);
  from.binding = Binding::local(browse.sel.from);
  to.binding = Binding::local(browse.sel.to);
  jobNo.binding = Binding::local(browse.sel.jobNo);
  FileDrop branches(*c.branch, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  browse.branches = &branches;
  browse.setButtons(buttons);
  browse.setForm(UPDATEINVSTD);
  browse.run();
}
