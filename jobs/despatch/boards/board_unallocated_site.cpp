// BrowseINVunallocated_ZENTA: the site edition's board of jobs in operations not yet
// despatched, picked up or delivered. Built like the standard board (allocation,
// pre-allocation, overdue colours, the device server watch), with its own filters and
// columns and the site job form; its timer re-reads the list only when the set of
// matching jobs changed, and can say so. Deleting a job needs the "Delete Job" right.
#include <array>
#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/timezone.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/boards/board_windows.h"
#include "jobs/despatch/boards/site_board_selection.h"
#include "jobs/despatch/boards/unallocated_board.h"
#include "jobs/despatch/devices/device_server_watch.h"
#include "jobs/despatch/joblists/job_list_common.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/rights.h"
#include "services/settings/company_row.h"

using namespace vok;
using namespace vok::ui;

namespace {

// " " + each leg's town, cut at 120 characters.
std::string otherLegs(std::uint32_t jobNo) {
  // The legs come from a statement of their own, so the INV_FOJ buffer is left alone. Legs to
  // Ballarat and Geelong give " Ballarat Geelong", with the leading space kept.
  db::Statement st;
  std::string text;
  // A failed query gives an empty text, which looks the same as a job without legs.
  if (!st.run("SELECT TO_LOC FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION", {jobNo})) return text;
  while (st.fetch()) text += " " + clip(db::textOf(st, "TO_LOC").value_or(""));
  // The cut comes after all legs are read, so a long list of legs is fetched in full.
  return std::string(utf8Cut(text, 120));
}

// Adds to the shared board the site's filters and a timer that compares job numbers before it
// reloads. The same condition() serves the list and the comparison, so a new filter belongs in
// siteUnallocatedCondition, where both pick it up.
class SiteBoard : public despatch::UnallocatedBoard {
 public:
  // The Get Records button is passed separately because the shared board takes only the allocation
  // buttons.
  SiteBoard(Window& w, SqlList& rows, Control& list, despatch::AllocationButtons buttons, Control& getRecords)
      : despatch::UnallocatedBoard("BrowseINVunallocated_ZENTA", w, rows, list, buttons,
                                   "BrowseINVunallocated_ZENTA", jobs::DeviceServerWatch::kSiteBoardLimit),
        getRecords_(getRecords) {
    openTables(tables());
  }

  // Public so that runSiteUnallocatedBoard can bind the window's controls to it.
  despatch::SiteUnallocatedSelection sel;

 protected:
  int init() override {
    (void)readCompanyRow();
    // The list opens on today's and earlier undespatched jobs.
    rows_.setWhere(condition());
    // Records the jobs that match at opening, so that the first tick has something to compare with
    // and does not report the whole list as new.
    snapshot(current_);
    previous_ = current_;
    return ListWindow::init();
  }

  int takeAccepted(Control& c) override {
    if (c.id != getRecords_.id) return despatch::UnallocatedBoard::takeAccepted(c);
    // When the entries are refused, the condition and the list both stay as they were.
    if (!takeEntries()) return Level::Notify;
    // This class does not rebuild the condition in reload, so it has to be set here before the
    // list is read again.
    rows_.setWhere(condition());
    reload();
    window().display();
    return Level::Benign;
  }

  // The list is read again only when the jobs that match have changed.
  int takeTimer() override {
    // INV is the thread's job buffer, and a reload may put another job in it. The number is kept
    // here and put back below; the other fields are not restored.
    const auto jobNo = INV.JOB_NO;
    std::vector<std::uint32_t> now;
    // A failed read changes nothing: the list stays, and the next tick compares with the last good
    // read.
    if (snapshot(now)) {
      previous_ = std::move(current_);
      current_ = std::move(now);
      // Compares job numbers, not counts: 101, 104 followed by 101, 107 is a change although both
      // hold two jobs. An edit to a job that still matches, such as a new ready time, does not
      // trigger a reload.
      if (previous_ != current_) {
        // The operator answers this message before the list is read again.
        if (sel.warnMe == "Y") message("Unallocated Jobs List has changed", "Information", Icon::Information);
        reload();
      }
    }
    INV.JOB_NO = jobNo;
    window().display();
    // The device server is watched on each tick, whether or not the list changed.
    watchDevices();
    return Level::Benign;
  }

 private:
  table::Where<dict::INV_Record> condition() {
    // Built anew on each call, so the date and the filters are those of the moment.
    return despatch::siteUnallocatedCondition(sel, Date::today(), GLO.LOGIN_BRANCH.clip());
  }

  // The job numbers that match the filters as they stand; false when the read failed.
  bool snapshot(std::vector<std::uint32_t>& jobs) {
    std::vector<db::Param> params;
    // conditionSql returns the text and fills params with the values to bind, so it must run
    // before the statement that uses both.
    const std::string where = table::conditionSql(ACCESS_INV.meta(), condition().conditions(), params);
    db::Statement st;
    // Returns before the clear below, so the caller's vector keeps its contents when the query
    // cannot start.
    if (!st.run("SELECT JOB_NO FROM inv WHERE " + where, params)) return false;
    jobs.clear();
    while (st.fetch()) jobs.push_back(static_cast<std::uint32_t>(db::integerOf(st, "JOB_NO").value_or(0)));
    // A read that breaks off midway also returns false, but by then the vector holds part of the
    // jobs. This is why takeTimer reads into a local and replaces current_ only on success.
    return !st.failed();
  }

  // Made at each call: the relation objects are the opening thread's own.
  static std::array<table::RelationAccess*, 6> tables() {
    // No BRANCHES here, unlike the standard board, because this window has no branch list.
    return {&RELATE_CONTROL,  &RELATE_CUSTFILE, &RELATE_SERVICE,
            &RELATE_TIMEZONE, &RELATE_INV_DRIV, &RELATE_INV_FOJ};
  }

  Control& getRecords_;
  // The matching job numbers of the last two good reads; current_ is what the next tick is
  // compared with.
  std::vector<std::uint32_t> previous_, current_;
};

}  // namespace

namespace vok::despatch {

// Works in the same order as the standard board: controls, list and columns, board, bindings,
// rights, then run. The board keeps references to the window, the list and the button, so it is
// declared after them and destroyed before them.
void runSiteUnallocatedBoard(int timerHundredths) {
  Window w("Unallocated Jobs (ZENTA)", {0, 0, 640, 320});
  w.timer = timerHundredths;
  despatch::AllocationButtons c;
  Control& list = w.list("List");
  c.allocate = &w.button("Allocate", "Allocate &Job");
  // The empty bindings here and below are replaced once the board and its filter fields exist.
  Control& jobClass = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("SEL_JOB_CLASS:Prompt", "Job Class", "SEL_JOB_CLASS", Binding(),
                              {"All", "Local", "Import", "Export", "Transit"}));
  Control& notAllocated = w.check("SEL_NOT_ALLOCATED", "Jobs NOT Allocated", Binding());
  Control& today = w.check("SEL_TODAY", "Jobs Dated Today or Earlier", Binding());
  Control& jobType = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("SEL_JOB_TYPE:Prompt", "Type", "SEL_JOB_TYPE", Binding(),
                              {"All", "LCL", "FCL", "LTL", "FTL", "LD", "OTH"}));
  w.string("Or", "OR");
  Control& notDelivered = w.check("SEL_NOT_DELIVERED", "Jobs NOT Delivered", Binding());
  Control& from = ui::CriteriaFields(w).entry({"FR_DATE:Prompt", "From Date", "FR_DATE", Binding(), "@d6b"});
  Control& to = ui::CriteriaFields(w).entry({"TO_DATE:Prompt", "To Date", "TO_DATE", Binding(), "@d6b"});
  Control& getRecords = declareSelectionBar(w, {.clear = ClearButton::None}).getRecords;
  Control& notPickedUp = w.check("SEL_NOT_PICKED_UP", "Jobs NOT Picked Up", Binding());
  auto [locator, clear] = despatch::declareJobLocator(w);
  auto buttons =
      declareListButtons(w, {.add = "&Add", .edit = "&Edit", .remove = "Delete", .close = "&Close"});
  Control& warnMe = w.check("WARN_ME", "Warn Me When List Changes", Binding());
  despatch::declarePreAllocationButtons(w, c);

  SqlList rows(w, list, ACCESS_INV, "INV");
  despatch::addChannelAndDateColumns(rows);
  const int readyColumn =
      despatch::addJobColumn(rows, "Ready", &dict::INV_Record::TIME_READY, "@t1", 25, 'R');
  // These three times are columns here because this list can also hold jobs already despatched or
  // picked up. The last two are also what overdueMarks tests.
  despatch::addJobColumn(rows, "Desp.", &dict::INV_Record::TIME_DESPATCHED, "@t1b", 23, 'R');
  despatch::addJobColumn(rows, "P/Up", &dict::INV_Record::TIME_PICKED_UP, "@t1b", 23, 'R');
  despatch::addJobColumn(rows, "Del.", &dict::INV_Record::TIME_DELIVERED, "@t1b", 23, 'R');
  despatch::addJobColumn(rows, "Serv.", &dict::INV_Record::SERVICE, "@s10", 31);
  despatch::addLoadColumns(rows);
  despatch::addJobColumn(rows, "From", &dict::INV_Record::FR_LOC, "@s30", 70);
  despatch::addJobColumn(rows, "To", &dict::INV_Record::TO_LOC, "@s30", 70);
  // Without a field of its own; onRow writes the legs' towns into it.
  const int legsColumn = despatch::addComputedJobColumn(rows, "Other Legs", 50);
  despatch::addClientAndClassColumns(rows);
  despatch::addJobColumn(rows, "XREF Job", &dict::INV_Record::XREF_JOB_NO, "@s10", 40);
  const int deliveryColumn = despatch::addCreatedAndOverdueColumns(rows);
  // KM is needed for the per-kilometre part of the delivery limit. The pick-up and delivery times
  // need no entry here, being columns already.
  rows.addSelectFields(&dict::INV_Record::TO_ACTION, &dict::INV_Record::TO_DET1, &dict::INV_Record::KM);
  // Each row it handles costs a query for the legs and a read of the job's service.
  rows.onRow = [legsColumn, deliveryColumn](ListRow& row, const void* record) {
    const auto& job = *static_cast<const dict::INV_Record*>(record);
    row.cells[static_cast<std::size_t>(legsColumn)].text = otherLegs(job.JOB_NO);
    // Overdue by the plain clock: the client's branch time zone plays no part here.
    despatch::showOverdue(
        row, deliveryColumn,
        despatch::overdueMarks(job, Date::today(), Time::now(), despatch::OverdueClock::Plain));
  };
  // Opens the list in order of ready time.
  rows.setSort(readyColumn);
  rows.setLocator(locator, &clear);

  SiteBoard board(w, rows, list, c, getRecords);
  // The filters must be bound before run, or what the operator enters would not reach board.sel
  // and the condition.
  jobClass.binding = Binding::local(board.sel.jobClass);
  jobType.binding = Binding::local(board.sel.jobType);
  notAllocated.binding = Binding::local(board.sel.notAllocated);
  notPickedUp.binding = Binding::local(board.sel.notPickedUp);
  notDelivered.binding = Binding::local(board.sel.notDelivered);
  today.binding = Binding::local(board.sel.todayOrEarlier);
  from.binding = Binding::local(board.sel.from);
  to.binding = Binding::local(board.sel.to);
  warnMe.binding = Binding::local(board.sel.warnMe);
  board.setButtons(buttons);
  board.setForm(UpdateINVzenta);
  // Deleting (cancelling) a job from the board needs its own right.
  board.protect(rightNameList({"Access", "Delete Job"}));
  // Relies on the list of rights given to protect just above, where "Delete Job" stands at
  // position 1 counted from 0. Reordering that list would tie the Delete button to another right.
  board.restrictControl(1, *buttons.remove, false);
  board.run();
}

}  // namespace vok::despatch

// The global entry point, which opens the site board with its own timer interval.
void BrowseINVunallocated_ZENTA() {
  vok::despatch::runSiteUnallocatedBoard(vok::despatch::kSiteUnallocatedBoardTimer);
}
