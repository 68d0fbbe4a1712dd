// BrowseINVunallocated_STD: the despatcher's board of undespatched jobs. It re-reads its
// list on "Get Records", on a new branch, after every action and on its timer (which
// also watches the device message server); the selected job stays selected while it
// stays in the list. It does not follow the refresh notices of the forms.
#include <array>
#include <optional>
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/timezone.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/boards/board_selection.h"
#include "jobs/despatch/boards/board_windows.h"
#include "jobs/despatch/boards/unallocated_board.h"
#include "jobs/despatch/devices/device_server_watch.h"
#include "jobs/despatch/joblists/job_list_common.h"
#include "platform/db/statement.h"
#include "platform/table/open_relations.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "services/settings/company_row.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Pointers to controls declared on the window. StandardBoard copies this struct, so it must be
// filled before the board is constructed; a binding given to a control afterwards still counts,
// because the copy points to the same control.
struct BoardControls {
  despatch::AllocationButtons allocation;
  Control* branch = nullptr;
  Control* getRecords = nullptr;
};

// Adds to the shared board what the standard edition needs: the filter fields, the buttons an
// installation gets to see, and a condition rebuilt before each reload. The filters are public
// because runUnallocatedBoard binds the window's controls directly to them.
class StandardBoard : public despatch::UnallocatedBoard {
 public:
  StandardBoard(Window& w, SqlList& rows, Control& list, BoardControls controls)
      : despatch::UnallocatedBoard("BrowseINVunallocated_STD", w, rows, list, controls.allocation,
                                   "BrowseINVunallocated", jobs::DeviceServerWatch::kStandardBoardLimit),
        c_(controls) {
    openTables(tables());
  }

  despatch::UnallocatedSelection sel;
  std::string warnMe;  // "Warn Me When List Changes": kept, read by nothing
  // Not owned. Set by runUnallocatedBoard before run, because init is where it is attached.
  FileDrop* branches = nullptr;

  int init() override {
    (void)readCompanyRow();
    // Done before the opening condition is built, so the first list is already limited to the
    // login branch in a multi-branch installation.
    if (!GLO.LOGIN_BRANCH.empty()) sel.branch = GLO.LOGIN_BRANCH.clip();
    // The button for pre-allocated jobs needs both settings at Y: this line hides it without
    // MDT_SYSTEM, and the block below hides it without ALLOW_JOB_PREALLOCATION.
    window().hide(*c_.allocation.allocatePreAllocated, !(GLO.MDT_SYSTEM == "Y"));
    window().hide(*c_.branch, !multiBranch());
    if (!(GLO.ALLOW_JOB_PREALLOCATION == "Y")) {
      window().hide(*c_.allocation.preAllocate);
      window().hide(*c_.allocation.allocatePreAllocated);
    }
    // The opening condition ignores the channel, future-date and ready-time fields, which count
    // from the first reload. A job on channel 5 can therefore stand in the opening list and drop
    // out at the first refresh.
    const auto initial = despatch::initialUnallocatedCondition(sel, multiBranch(), Date::today());
    rows_.setWhere(initial);
    const int level = ListWindow::init();
    // When the start does not succeed, the branch list is not attached and the caller gets the
    // level unchanged.
    if (level != Level::Benign) return level;
    if (branches) branches->attach(*this);
    window().display();
    return level;
  }

  int takeAccepted(Control& c) override {
    if (c.id != c_.getRecords->id && c.id != c_.branch->id)
      return despatch::UnallocatedBoard::takeAccepted(c);
    // Only Get Records takes the entries first, and a refusal there leaves the list as it was. A
    // new branch goes straight to the reload.
    if (c.id == c_.getRecords->id && !takeEntries()) return Level::Notify;
    reload();
    window().display();
    return Level::Benign;
  }

  // Reads the list again on each tick without looking for changes, so the ready-time limit and the
  // overdue colours keep up with the clock.
  int takeTimer() override {
    reload();
    window().display();
    watchDevices();
    return Level::Benign;
  }

 private:
  static bool multiBranch() { return GLO.MULTI_BRANCH == "Y"; }

  // The list read again under the filters as they stand.
  void reload() override {
    // Date and time are taken anew on each call: with 2:00 in the ready field, a reload at 10:00
    // admits jobs ready up to 12:00, and one at 10:30 up to 12:30. The call may also overwrite
    // sel.branch with the login branch.
    const auto condition = despatch::unallocatedCondition(sel, multiBranch(), GLO.LOGIN_BRANCH.clip(),
                                                          Date::today(), Time::now());
    // The new condition must be set before the base class reloads, or the list would be read under
    // the previous filters.
    rows_.setWhere(condition);
    despatch::UnallocatedBoard::reload();
  }

  // Made at each call: the relation objects are the opening thread's own.
  static std::array<table::RelationAccess*, 8> tables() {
    // SERVICE, CUSTFILE and TIMEZONE serve the overdue marks, INV_FOJ the destinations and
    // BRANCHES the branch list. A table read by a new column or mark belongs here too.
    return {&RELATE_BRANCHES, &RELATE_CONTROL,  &RELATE_COUNTERS, &RELATE_CUSTFILE,
            &RELATE_SERVICE,  &RELATE_TIMEZONE, &RELATE_INV_DRIV, &RELATE_INV_FOJ};
  }

  BoardControls c_;
};

}  // namespace

namespace vok::despatch {

// The order matters: controls first, then the list and its columns, then the board that takes
// both, then the bindings to the board's filters, and run last. All of them are locals here, so
// they live exactly as long as this call.
void runUnallocatedBoard(int timerHundredths) {
  Window w("Unallocated Jobs", {0, 0, 640, 320});
  w.timer = timerHundredths;
  BoardControls c;
  Control& list = w.list("List");
  c.allocation.allocate = &w.button("Allocate", "Allocate &Job");
  // The bindings stay empty for now because the filter fields belong to the board, which does not
  // exist yet.
  Control& ch1 = w.check("CH1", "Channel 1", Binding());
  Control& ch2 = w.check("CH2", "Channel 2", Binding());
  Control& ch3 = w.check("CH3", "Channel 3", Binding());
  Control& ch4 = w.check("CH4", "Channel 4", Binding());
  c.getRecords = &declareSelectionBar(w, {.clear = ClearButton::None}).getRecords;
  // The four channels and Get Records stand in one row.
  for (Control* beside : {&ch2, &ch3, &ch4, c.getRecords}) beside->beside = true;
  Control& readyWithin = ui::CriteriaFields(w).entry(
      {"FUT_READY_TIME:Prompt", "Display if ready next", "FUT_READY_TIME", Binding(), "@t1b"});
  readyWithin.tip =
      "Display jobs whose ready time falls within the \nnext ...\nE.g. if you enter 2:00 then jobs that "
      "are\nready in the \nnext 2:00 hours will be displayed.";
  w.string("Hours", "hours").beside = true;
  Control& futureDate = w.entry("FUT_DATE", Binding(), "@d6b");
  futureDate.beside = true;
  futureDate.tip =
      "When displaying future jobs you may enter a date\nhere to display only jobs for that date.\nLeave "
      "blank to "
      "display ALL future dated jobs.";
  c.branch = &w.dropList("SEL_BRANCH", Binding());
  c.branch->picture = "@s3";
  c.branch->tip = "Select jobs for this branch, plus any jobs that do not have a branch code";
  auto [locator, clear] = despatch::declareJobLocator(w);
  Control& future = w.check("FUT_DATED_JOBS", "Display Future", Binding());
  future.tip = "Display ALL jobs dated after today";
  auto buttons = declareListButtons(w, {.add = "&Add a new job",
                                        .edit = "&Edit highlighted job",
                                        .remove = "Delete highlighted job",
                                        .close = "E&xit this window"});
  Control& warnMe = w.check("WARN_ME", "Warn Me When List Changes", Binding());
  w.string("Legend", "Red: delivery overdue (DH).  Blue: pick-up overdue (PH).");
  despatch::declarePreAllocationButtons(w, c.allocation);

  SqlList rows(w, list, ACCESS_INV, "INV");
  despatch::addChannelAndDateColumns(rows);
  // The index is kept so that the list can be sorted by ready time below.
  const int readyColumn =
      despatch::addJobColumn(rows, "Ready", &dict::INV_Record::TIME_READY, "@t1", 26, 'R');
  despatch::addJobColumn(rows, "Serv.", &dict::INV_Record::SERVICE, "@s6", 28);
  despatch::addLoadColumns(rows);
  despatch::addJobColumn(rows, "From Sub/Town", &dict::INV_Record::FR_LOC, "@s30", 70);
  const int companyColumn =
      despatch::addJobColumn(rows, "From Company", &dict::INV_Record::FR_DET1, "@s30", 108);
  // Has no field behind it; onRow fills in the text by this index.
  const int toColumn = despatch::addComputedJobColumn(rows, "To ...", 120);
  despatch::addClientAndClassColumns(rows);
  despatch::addJobColumn(rows, "Line/Dckt", &dict::INV_Record::CON_NOTE, "@s8", 39);
  const int deliveryColumn = despatch::addCreatedAndOverdueColumns(rows);
  // Hidden fields the computed columns read.
  using R = dict::INV_Record;
  // The first three feed unallocatedDestinations and the last three overdueMarks. The other job
  // fields those functions use must stay among the columns or be added here.
  rows.addSelectFields(&R::TO_LOC, &R::TO_ACTION, &R::TO_DET1, &R::TIME_DELIVERED, &R::TIME_PICKED_UP,
                       &R::KM);
  // "From Company" takes room only when the installation shows pick-up companies.
  rows.model().columns[static_cast<std::size_t>(companyColumn)].width = GLO.DISPLAY_PU_COY == "Y" ? 100 : 1;
  // Runs for a row's record and costs several reads: the job's legs, its service and, for the
  // client's clock, client and time zone. The column indexes are captured by value, so the handler
  // does not depend on these locals.
  rows.onRow = [toColumn, deliveryColumn](ListRow& row, const void* record) {
    const auto& job = *static_cast<const dict::INV_Record*>(record);
    row.cells[static_cast<std::size_t>(toColumn)].text =
        despatch::unallocatedDestinations(job, GLO.DISPLAY_DEL_COY == "Y");
    despatch::showOverdue(row, deliveryColumn, despatch::overdueMarks(job, Date::today(), Time::now()));
  };
  rows.setSort(readyColumn);
  rows.setLocator(locator, &clear);

  StandardBoard board(w, rows, list, c);
  // From here the controls write into board.sel, where the next reload finds them. Its channel
  // fields start as Y, so the four boxes open ticked.
  ch1.binding = Binding::local(board.sel.channel1);
  ch2.binding = Binding::local(board.sel.channel2);
  ch3.binding = Binding::local(board.sel.channel3);
  ch4.binding = Binding::local(board.sel.channel4);
  future.binding = Binding::local(board.sel.futureJobs);
  futureDate.binding = Binding::local(board.sel.futureDate);
  readyWithin.binding = Binding::local(board.sel.readyWithin);
  c.branch->binding = Binding::local(board.sel.branch);
  warnMe.binding = Binding::local(board.warnMe);
  // Offers the BRANCHES rows in the SEL_BRANCH list; it has to exist before run, since init
  // attaches it.
  FileDrop branches(*c.branch, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  board.branches = &branches;
  board.setButtons(buttons);
  board.setForm(UPDATEINVSTD);
  board.run();
}

}  // namespace vok::despatch

// The global entry point, which opens the board with its usual timer interval.
void BrowseINVunallocated_STD() { vok::despatch::runUnallocatedBoard(vok::despatch::kUnallocatedBoardTimer); }
