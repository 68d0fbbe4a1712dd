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
#include "jobs/despatch/joblists/job_move.h"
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

class SiteJobsList : public ListWindow {
 public:
  SiteJobsList(const char* procedure, Window& w, SqlList& rows, Control& list, Control& client, Control* move)
      : ListWindow(procedure, w, RELATE_INV, rows, list), rows_(rows), client_(client), move_(move) {
    openTables(kTables);
  }

  despatch::MainJobsSelection sel;

 protected:
  int init() override {
    CONTROL = {};
    CONTROL.REC_NO = 1;
    (void)ACCESS_CONTROL.tryFetch(dict::CONTROL_Record::REC_NO_KEY);  // defaults without a control row
    const auto initial = despatch::initialMainJobsCondition(sel, multiBranch(), GLO.LOGIN_BRANCH.clip());
    rows_.setWhere(initial.sql, initial.params);
    return ListWindow::init();
  }

  int takeAccepted(Control& c) override {
    if (c.id == client_.id) {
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
    } else if (move_ && c.id == move_->id) {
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
    if (move_) {
      window().hide(*move_, !condition.buttons.moveShown);
      window().disable(*move_, !condition.buttons.moveShown);
      move_->text = condition.buttons.moveText;
    }
    if (condition.needsClientOrDates) {
      message("When selecting ALL or BILLED jobs you must also select a client or a date range.", "Warning",
              Icon::Exclamation);
      return;
    }
    if (condition.sql.empty()) return;
    rows_.clearWhere();
    rows_.setWhere(condition.sql, condition.params);
    rows_.loadEnd(false);
  }

  static inline const std::array<table::RelationAccess*, 7> kTables{
      &RELATE_CONTROL, &RELATE_COUNTERS, &RELATE_CUSTFILE, &RELATE_DUMMY,
      &RELATE_STMSUM,  &RELATE_INV_DRIV, &RELATE_INV_FOJ};

  SqlList& rows_;
  Control& client_;
  Control* move_;
};

void runSiteJobsList(bool full) {
  Window w("Jobs File (ZENTA)", {0, 0, 640, 320});
  w.prompt("StatusPrompt", "Select Jobs in");
  Control& status = w.dropList("SEL_STATUS", Binding(), {"Operations", "Accounts", "Billed", "All Jobs"});
  w.prompt("ClientPrompt", "Client");
  Control& client = w.entry("SEL_CLIENT", Binding(), "@s10");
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
  Control* move = nullptr;
  if (full) {
    move = &w.button("Move", "Move Job to Accounts");
    move->tip = "Move Selected Job between Operations and Accounts";
  }
  auto buttons = declareListButtons(w, {.remove = "Delete"});

  SqlList rows(w, list, ACCESS_INV, "INV");
  despatch::addJobColumn(rows, "S", "STATUS", "@s1");
  const int dateColumn = despatch::addJobColumn(rows, "Date", "JOB_DATE", "@D5-");
  despatch::addJobColumn(rows, "Client Code", "CLIENT_CODE", "@s10");
  despatch::addJobColumn(rows, "Reference", "REFERENCE", "@s20");
  despatch::addJobColumn(rows, "XREF Job", "XREF_JOB_NO", "@s10");
  despatch::addJobColumn(rows, "Serv.", "SERVICE", "@s10");
  despatch::addJobColumn(rows, "Items", "ITEMS", "@n4B", 0, 'R');
  despatch::addJobColumn(rows, "Weight", "WEIGHT", "@n8.1B", 0, 'R');
  despatch::addJobColumn(rows, "Cubic", "CUBIC", "@n_7.3B", 0, 'R');
  despatch::addJobColumn(rows, "From", "FR_LOC", "@s30");
  despatch::addJobColumn(rows, "To", "TO_LOC", "@s30");
  if (full) {
    despatch::addJobColumn(rows, "Job Chg.", "INV_CHG", "@n9.2", 0, 'R');
    despatch::addJobColumn(rows, "GST", "GST_AMT", "@n9.2", 0, 'R');
    despatch::addJobColumn(rows, "Job Cost", "INV_COST", "@n9.2", 0, 'R');
  }
  despatch::addJobColumn(rows, "Agent", "AGENT_CODE", "@s10");
  despatch::JobComputedColumns computed;
  computed.drivers = despatch::addComputedJobColumn(rows, "Driver(s)");
  despatch::addJobColumn(rows, "Job No.", "JOB_NO", "@n13");
  despatch::addJobColumn(rows, "POD Name", "POD_NAME", "@s20");
  despatch::addJobColumn(rows, "Del. Date and", "DATE_DELIVERED", "@d17");
  despatch::addJobColumn(rows, "Time", "TIME_DELIVERED", "@T1");
  despatch::addJobColumn(rows, "Created Date", "DATE_CREATED", "@D6");
  despatch::addJobColumn(rows, "Time", "TIME_CREATED", "@T1");
  despatch::addJobColumn(rows, "Billed Date and", "DATE_BILLED", "@D6");
  despatch::addJobColumn(rows, "Invoice No.", "INVOICE_BILLED", "@n_10", 0, 'R');
  despatch::fillJobComputedColumns(rows, computed);
  rows.setSort(dateColumn);
  rows.setLocator(locator, &clear);

  SiteJobsList browse(full ? "BrowseINVmain_ZENTA" : "BrowseINVmain_ZENTA_short", w, rows, list, client,
                      move);
  status.binding = Binding::local(browse.sel.status);
  client.binding = Binding::local(browse.sel.client);
  from.binding = Binding::local(browse.sel.from);
  to.binding = Binding::local(browse.sel.to);
  jobNo.binding = Binding::local(browse.sel.jobNo);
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
