// BrowseServiceStats: the services with their share of the client charges and jobs of
// a date range (service_statistics.h), with the totals, the range and the branch.
#include <array>
#include <string>

#include "accounts/periodend/period_end_windows.h"
#include "accounts/periodend/service_statistics.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/service_stats.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/service_stats.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::periodend;

namespace {

// The variables behind the window's controls, shared by the declarations in BrowseServiceStats and
// the window class, which writes the results back into them.
struct StatsFields {
  Date from, to;
  std::string branch;
  Dec<11, 2> totalCharge;
  long long totalJobs = 0, totalLegs = 0;
};

// Runs the statistics when the button is pressed and shows the stored rows and totals. It also
// holds an operator with a login branch to that branch, whatever is picked in the list. It owns
// none of the objects passed in, so they must outlive it.
class ServiceStatsWindow : public ListWindow {
 public:
  ServiceStatsWindow(Window& w, RowSource& rows, Control& list, StatsFields& f, Control& get,
                     Control& branchList, FileDrop& branches)
      : ListWindow("BrowseServiceStats", w, RELATE_SERVICE_STATS, rows, list),
        f_(f),
        get_(get),
        branchList_(branchList),
        branches_(branches),
        loginBranch_(GLO.LOGIN_BRANCH.clip()) {}

 protected:
  int init() override {
    (void)clearServiceStatistics();  // a failed clear leaves this thread's last figures; nothing to undo
    // Without MULTI_BRANCH the branch choice is hidden and the field is left as it is here; a
    // login branch is still applied when the button is pressed.
    if (!(GLO.MULTI_BRANCH == "Y")) {
      window().hide(*window().find("SEL_BRANCH:Prompt"));
      window().hide(branchList_);
    } else if (!loginBranch_.empty()) {
      f_.branch = loginBranch_;
    }
    const int level = ListWindow::init();
    // The branch list is attached once the base class has finished its own set-up, whose level is
    // what the caller gets back.
    branches_.attach(*this);
    return level;
  }

  int takeAccepted(Control& c) override {
    if (c.id == branchList_.id && !loginBranch_.empty()) {
      f_.branch = loginBranch_;  // an operator tied to a branch sees that branch only
      window().display();
      return Level::Benign;
    }
    if (c.id != get_.id) return ListWindow::takeAccepted(c);
    if (!takeEntries()) return Level::Notify;
    // Set once more just before the run, which also covers the window whose branch list is hidden
    // and whose field init left blank.
    if (!loginBranch_.empty()) f_.branch = loginBranch_;
    const ServiceStatistics s = computeServiceStatistics(f_.from, f_.to, f_.branch);
    // computeServiceStatistics fills in blank dates on its own copies, so the same defaults are
    // repeated here to show the range that was used. They must stay in step: a start of 1 March
    // with no end shows 1 March in both fields.
    if (f_.from.empty()) f_.from = Date::today();
    if (f_.to.empty()) f_.to = f_.from;
    if (!s.done) message(s.message, "Error", Icon::Error);
    // After a failure the result carries zero totals, so the figures of an earlier run do not stay
    // on display.
    f_.totalCharge = s.totalCharge;
    f_.totalJobs = s.totalJobs;
    f_.totalLegs = s.totalLegs;
    // The rows were replaced by SQL behind the list, so it has to be read again.
    reset(true);
    window().display();
    return Level::Notify;
  }

 private:
  StatsFields& f_;
  Control& get_;
  Control& branchList_;
  FileDrop& branches_;
  // Read once when the window is made; blank means the operator is not tied to a branch.
  std::string loginBranch_;
};

}  // namespace

// The fields, window, list rows and branch list are declared before the window object that refers
// to them, so they are destroyed after it.
void BrowseServiceStats() {
  StatsFields f;
  Window w("Service Statistics", {0, 0, 460, 260});
  Control& list = w.list("List");
  // The figures of this window's own runs (service_statistics.h).
  SqlList rows(w, list, ACCESS_SERVICE_STATS, "SST");
  rows.addColumn(
      "Service",
      rows.addSelectField(&dict::SERVICE_STATS_Record::SERVICE, dict::SERVICE_STATS_Record::BY_SERVICE),
      "@s10");
  rows.addColumn("Description", rows.addSelectField(&dict::SERVICE_STATS_Record::DESCR), "@s25");
  // The four TEMP_VAL columns get their meaning from the INSERT in computeServiceStatistics:
  // charge, its percentage, jobs, their percentage. A change of order there must be made here too.
  rows.addColumn("Client Charge", rows.addSelectField(&dict::SERVICE_STATS_Record::TEMP_VAL1), "@n-15.2", 0,
                 'R');
  rows.addColumn("% of Total", rows.addSelectField(&dict::SERVICE_STATS_Record::TEMP_VAL2), "@n-15.2", 0,
                 'R');
  rows.addColumn("# of Jobs", rows.addSelectField(&dict::SERVICE_STATS_Record::TEMP_VAL3), "@n9", 0, 'R');
  rows.addColumn("% of Total", rows.addSelectField(&dict::SERVICE_STATS_Record::TEMP_VAL4), "@n-15.2", 0,
                 'R');
  using SST = dict::SERVICE_STATS_Record;
  // Either figure is enough: a service with 30.00 from legs and no jobs is listed, as is one with
  // four jobs and no charge, while one with neither is left out.
  rows.setWhere(table::anyOf({table::gt(&SST::TEMP_VAL1, 0), table::gt(&SST::TEMP_VAL3, 0)}));
  ui::CriteriaFields(w).entries({ui::Criterion::shown("TotalCharge:Prompt", "Total Charge", "TotalCharge",
                                                      Binding::local(f.totalCharge), "@n-13.2"),
                                 ui::Criterion::shown("TotalJobs:Prompt", "Total Jobs", "TotalJobs",
                                                      Binding::local(f.totalJobs), "@n9"),
                                 ui::Criterion::shown("TotalLegs:Prompt", "Total Legs", "TotalLegs",
                                                      Binding::local(f.totalLegs), "@n9"),
                                 {"FromDate:Prompt", "From Date", "FromDate", Binding::local(f.from), "@d6"},
                                 {"ToDate:Prompt", "To Date", "ToDate", Binding::local(f.to), "@d6"}});
  Control& branchList = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("SEL_BRANCH:Prompt", "Branch", "SEL_BRANCH", Binding::local(f.branch, 3)));
  branchList.picture = "@s3";
  Control& get = w.button("GetStatistics", "&Get Statistics");
  Control& close = w.button("Close", "Close");
  // Fills the drop list from the BRANCHES table in COMPANY_KEY order; the window attaches it
  // during init.
  FileDrop branches(branchList, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  ServiceStatsWindow window(w, rows, list, f, get, branchList, branches);
  window.setButtons({.close = &close});
  std::array<table::RelationAccess*, 2> tables{&RELATE_BRANCHES, &RELATE_INV};
  window.openTables(tables);
  // Looking at the figures takes only the "Access" right, where the rate tools also name "Update".
  window.protect(rightNameList({"Access"}));
  window.run();
}
