// BrowseDriverLogStatus: every current driver (of the branch shown, when branches are
// in use) with a mark for a log-on record on the chosen date; logs the selected driver
// on, or every driver of a number range without a record that day.
#include "dictionary/library/glo.h"
#include "dictionary/reads/drivfile.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/drivfile.h"
#include "jobs/despatch/logons/logon_records.h"
#include "jobs/despatch/logons/logon_windows.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Works on drivers, not on log-on records: the condition picks the drivers, and the row callback
// set in BrowseDriverLogStatus looks up each one's mark for `selDate`. After a change of date or a
// new log-on, the rows must be loaded again for the marks to be right.
class LogStatusBoard : public ListWindow {
 public:
  using ListWindow::ListWindow;
  // Set by BrowseDriverLogStatus once the object exists. `rows`, `branchDrop` and `date` are used
  // without a null test, so they must be in place before the window runs.
  SqlList* rows = nullptr;
  FileDrop* branches = nullptr;
  Control* branchDrop = nullptr;
  Control* date = nullptr;
  Date selDate = Date::today();
  // The time the window was opened. It does not advance by itself, so a later log-on uses it
  // unless the operator enters another.
  Time selTime = Time::now();
  std::int16_t frDriver = 0, toDriver = 0;
  std::string selBranch;

  // The condition of the listed drivers: the current ones, of the branch shown (or of
  // no branch) when branches are in use.
  void applyBranch() {
    // With branches in use and `selBranch` blank, both values of the list are blank and only
    // drivers without a branch are shown.
    if (GLO.MULTI_BRANCH == "Y")
      rows->setWhere(
          table::isNull(&dict::DRIVFILE_Record::END_DATE) &&
          table::in(&dict::DRIVFILE_Record::BRANCH, std::vector<std::string>{"", clip(selBranch)}));
    else
      rows->setWhere(table::isNull(&dict::DRIVFILE_Record::END_DATE));
  }

 protected:
  int init() override {
    // Without branches the choice has no effect on the condition, so both the field and its prompt
    // are hidden.
    if (!(GLO.MULTI_BRANCH == "Y")) {
      window().hide(*branchDrop);
      window().hide(*window().find("SEL_BRANCH:Prompt"));
    }
    const int level = ListWindow::init();
    if (branches) branches->attach(*this);
    window().display();
    return level;
  }

  int takeAccepted(Control& c) override {
    // The date is not part of the condition, but loading again runs the row callback, which reads
    // the marks for the new date.
    if (c.id == date->id || c.id == branchDrop->id) {
      applyBranch();
      rows->load();
    } else if (c.name == "CreateLogRecords") {
      // The entries are taken first, so the question and the records rest on the date, time and
      // driver range now in the fields.
      if (!takeEntries()) return Level::Notify;
      if (message("Are you sure?", "Warning", Icon::Question, Button::Yes | Button::No, Button::No) ==
          Button::Yes) {
        despatch::createLogRecords(frDriver, toDriver, selDate, selTime);
        rows->load();
      }
    } else if (c.name == "LogDriverOn") {
      if (!takeEntries()) return Level::Notify;
      // The order matters: fetchSelected fills the DRIVFILE buffer from which the driver code and
      // branch are then taken. The list is reloaded only when logDriverOn reports success.
      if (rows->hasSelection() && rows->fetchSelected() &&
          despatch::logDriverOn(DRIVFILE.DRIVER_CODE, DRIVFILE.BRANCH.clip(), selDate, selTime))
        rows->load();
    } else {
      return ListWindow::takeAccepted(c);
    }
    window().display();
    return Level::Benign;
  }
};

}  // namespace

// The controls are declared with empty bindings because the values they edit are members of the
// board, which needs the window and the list first. The bindings follow once it is built.
void BrowseDriverLogStatus() {
  Window w("Drivers Logged On for selected date", {0, 0, 520, 280});
  Control& date = ui::CriteriaFields(w).entry({"SEL_DATE:Prompt", "Log Date", "SEL_DATE", Binding(), "@d6"});
  Control& from =
      ui::CriteriaFields(w).entry({"FR_DRIVER:Prompt", "From Driver", "FR_DRIVER", Binding(), "@n_5b"});
  Control& time = ui::CriteriaFields(w).entry({"SEL_TIME:Prompt", "Log Time", "SEL_TIME", Binding(), "@t1b"});
  Control& to =
      ui::CriteriaFields(w).entry({"TO_DRIVER:Prompt", "To Driver", "TO_DRIVER", Binding(), "@n_5b"});
  w.button(
      "CreateLogRecords",
      "Create Log Records for Drivers not Logged On using date, time and driver range specified on the left");
  Control& branch = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("SEL_BRANCH:Prompt", "Branch", "SEL_BRANCH", Binding()));
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  w.button("LogDriverOn", "Log Selected Driver On");
  Control& close = w.button("Close", "Close");

  SqlList rows(w, list, ACCESS_DRIVFILE, "DRV");
  // The two computed columns must stay first: the row callback fills them as cells 0 and 1.
  rows.addComputedColumn("On", 12, 'C');
  rows.addComputedColumn("Time", 24);
  rows.addColumn("Driver",
                 rows.addSelectField(&dict::DRIVFILE_Record::DRIVER_CODE, dict::DRIVFILE_Record::DRIVER_KEY),
                 "@n_5", 24, 'R');
  rows.addColumn("B/C", rows.addSelectField(&dict::DRIVFILE_Record::BRANCH), "@s3", 18);
  rows.addColumn("Name", rows.addSelectField(&dict::DRIVFILE_Record::NAME, dict::DRIVFILE_Record::NAME_KEY),
                 "@s30", 120);
  rows.addColumn("Trade Name", rows.addSelectField(&dict::DRIVFILE_Record::TRADE_NAME), "@s35", 140);
  rows.addColumn("Rec ID",
                 rows.addSelectField(&dict::DRIVFILE_Record::REC_ID, dict::DRIVFILE_Record::PRIMARY_KEY),
                 "@n_10", 40, 'R');
  // Columns count from 0 and the computed ones are included: 0 is "On", 1 is "Time", 2 is
  // "Driver".
  rows.setSort(2);
  rows.setLocator(locator, &clear);

  LogStatusBoard board("BrowseDriverLogStatus", w, RELATE_DRIVFILE, rows, list);
  // The login branch only preselects here; the operator can still choose another in the drop list.
  if (!GLO.LOGIN_BRANCH.empty()) board.selBranch = GLO.LOGIN_BRANCH.clip();
  date.binding = Binding::local(board.selDate);
  from.binding = Binding::local(board.frDriver);
  time.binding = Binding::local(board.selTime);
  to.binding = Binding::local(board.toDriver);
  branch.binding = Binding::local(board.selBranch);
  // Each driver's mark and log-on time for the date shown, read as the row loads.
  rows.onRow = [&board](ListRow& row, const void* record) {
    const auto* driver = static_cast<const dict::DRIVFILE_Record*>(record);
    // One lookup for each row loaded. An empty result means no log-on that day and blanks both
    // cells, which also removes what an earlier date had put there.
    const auto on = despatch::loggedOnAt(driver->DRIVER_CODE, board.selDate);
    row.cells[0].text = on ? "Y" : "";
    row.cells[1].text = on ? formatTime(*on, "@t1b") : "";
  };
  FileDrop branches(branch, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  // These come before applyBranch, which already uses `rows`, and applyBranch comes before run so
  // that the first load is limited to the right drivers.
  board.rows = &rows;
  board.branches = &branches;
  board.branchDrop = &branch;
  board.date = &date;
  board.applyBranch();
  board.setButtons({.close = &close});
  board.run();
}
