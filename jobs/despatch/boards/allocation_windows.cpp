// AllocateJob, PreAllocateJob and AllocatePreAllocated: the windows that give jobs to
// drivers from the unallocated-jobs boards.
#include "jobs/despatch/boards/allocation_windows.h"

#include <string>

#include "dictionary/reads/inv.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/inv_audit.h"
#include "dictionary/tables/mdtxout.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/despatch/jobactions/entered_time.h"
#include "jobs/despatch/logons/logon_records.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

// Shown when the driver read itself fails, which is kept apart from a number that matches no
// current driver.
constexpr const char* kDriverSelectFailed =
    "SQL statement error in selecting driver record. Please notify your software developer.";

// The driver selection in select mode; the chosen driver's number, or 0 when cancelled
// (no driver the operator did not choose is taken).
std::int16_t chooseDriver() {
  // The selection window is driven through globals: the request is set before the call, and the
  // answer is read from GLOBALRESPONSE and DRIVFILE straight after it, before another window or
  // read can replace them.
  GLOBALREQUEST = request::Select;
  SELECTDRIVFILE();
  return GLOBALRESPONSE == response::Completed ? static_cast<std::int16_t>(DRIVFILE.DRIVER_CODE) : 0;
}

// The driver entry of the allocation windows: a number that is no current driver opens
// the driver selection. Notify keeps the cursor on the entry.
int acceptCurrentDriver(WindowManager& wm, Control& entry, std::int16_t& driver) {
  // Zero means no driver entered yet and is let through, so the cursor can leave an empty entry;
  // the windows using this test for 0 again before they allocate.
  if (driver == 0) return Level::Benign;
  const table::RowRead current = jobs::readCurrentDriver(driver);
  if (current.found) return Level::Benign;
  // A failed read does not show that the number is wrong, so the typed number stays and the
  // selection is not opened.
  if (current.failed) {
    message(kDriverSelectFailed, "Error", Icon::Error);
    wm.select(entry);
    return Level::Notify;
  }
  // The choice replaces the typed number even when the selection is cancelled: 77 typed and then
  // cancelled leaves 0 in the entry, with the cursor held there.
  driver = chooseDriver();
  wm.window().display(entry);
  if (driver != 0) return Level::Benign;
  wm.select(entry);
  return Level::Notify;
}

// Loads the job into the shared INV record, which the window's job lines, its proposed driver and
// the log check on the job date all read afterwards. A missing row and a failed read both give
// false.
bool readJob(std::uint32_t jobNo) { return dict::readRow(INV, jobNo).found; }

// The job lines every allocation window shows.
void declareJobLines(Window& w) {
  // The lines are bound to INV, so the job has to be in INV before the window runs.
  FormFields f(w, ACCESS_INV, INV);
  using R = dict::INV_Record;
  w.prompt("JobPrompt", "Job Number:");
  f.shown(&R::JOB_NO, "@n13");
  w.prompt("FromPrompt", "From:");
  f.shown(&R::FR_LOC, "@s20");
  w.prompt("ToPrompt", "To:");
  f.shown(&R::TO_LOC, "@s20");
}

// Gives one job to one driver. The typed values are held in members bound to the entries; on
// completion the driver's log and device are checked first, and only then does
// despatch::allocateJobToDriver open its transaction, so no job row is held while the operator
// answers a question.
class AllocateJobWindow : public WindowManager {
 public:
  AllocateJobWindow(Window& w, std::uint32_t jobNo) : WindowManager("AllocateJob", w), jobNo_(jobNo) {}

  std::int16_t driverNumber = 0;
  Date dateAllocated = Date::today();
  Time timeAllocated = Time::now();
  // Has to be declared after timeAllocated, because members are initialised in declaration order
  // and this one copies the opening value for keptSeconds to compare with later.
  const Time timeProposed = timeAllocated;  // keeps its seconds unless another is typed
  Control* driverEntry = nullptr;

 protected:
  int init() override {
    RELATE_DRIVFILE.open();
    RELATE_INV_AUDIT.open();
    RELATE_MDTXOUT.open();
    // A pre-allocated job proposes its marked driver: a mark of 42 opens the window with 42
    // entered, while an unmarked job leaves the entry at 0.
    if (INV.PRE_ALLOCATED_DRIVER != 0) driverNumber = INV.PRE_ALLOCATED_DRIVER;
    return WindowManager::init();
  }
  int kill() override {
    RELATE_MDTXOUT.close();
    RELATE_INV_AUDIT.close();
    RELATE_DRIVFILE.close();
    return WindowManager::kill();
  }
  int takeAccepted(Control& c) override {
    if (c.id == driverEntry->id) return acceptCurrentDriver(*this, c, driverNumber);
    return WindowManager::takeAccepted(c);
  }
  int takeCompleted() override {
    // With no driver, or when mayAllocate says no, nothing is written. The result of the
    // allocation is not tested because allocateJobToDriver tells the operator of a failure or
    // refusal itself.
    if (driverNumber != 0 && mayAllocate())
      despatch::allocateJobToDriver(jobNo_, driverNumber, dateAllocated,
                                    despatch::keptSeconds(timeAllocated, timeProposed));
    ThisNetRefresh.send("");  // a notice without a table list: every list refreshes
    closeWindow(response::Completed);
    return Level::Benign;
  }

 private:
  // The driver must be logged on for the job date (the operator may log the driver on
  // here); a driver whose device is not logged on gets the job only when the operator
  // agrees.
  bool mayAllocate() {
    // The log is looked up for the job's date, not the allocation date: a job for tomorrow
    // allocated today needs tomorrow's log row. The read also fills DRIVLOG, which the device test
    // below relies on.
    auto log = despatch::readDriverLog(driverNumber, INV.JOB_DATE);
    if (!log.ok) {
      message("SQL error in \"AllocateJob\": cannot SELECT driver log record. Please report this error.",
              "Error", Icon::Error);
      return false;
    }
    if (!log.found) {
      if (message("Driver is not logged on for the job date. Create driver log record now?", "Warning",
                  Icon::Information, Button::Yes | Button::No, Button::Yes) != Button::Yes)
        return false;
      // The branch comes from DRIVFILE, which is read only if the driver was found as current;
      // otherwise the log row is created with an empty branch.
      const std::string branch =
          jobs::readCurrentDriver(driverNumber) ? DRIVFILE.BRANCH.clip() : std::string();
      // The time is rebuilt from hours, minutes and seconds only, so the logon is stored without
      // the fraction in f.
      int h = 0, m = 0, s = 0, f = 0;
      Time::now().toHms(h, m, s, f);
      despatch::logDriverOn(driverNumber, branch, INV.JOB_DATE, Time::fromHms(h, m, s));
      // Reading again confirms that the row now exists and puts it in DRIVLOG, so the device test
      // sees the new row and not the earlier miss.
      log = despatch::readDriverLog(driverNumber, INV.JOB_DATE);
      if (!log.ok || !log.found) return false;
    }
    // The order of the tests matters: readCurrentDriver fills DRIVFILE before MDT_FLAG is looked
    // at, and the question is asked only for a driver flagged "Y" whose log row has no device
    // logon.
    if (jobs::readCurrentDriver(driverNumber) && DRIVFILE.MDT_FLAG == "Y" && DRIVLOG.MDT_LOG_ON.empty() &&
        message(
            "Driver has a Mobile Device but his/her device is not logged on. If you continue, the job will "
            "be allocated to the driver but his/her device will not receive the job until logged on. "
            "Continue?",
            "Warning", Icon::Information, Button::Yes | Button::No, Button::Yes) != Button::Yes)
      return false;
    return true;
  }

  std::uint32_t jobNo_;
};

// Sets, changes or clears the driver mark of the job already in INV. It writes the mark only,
// through despatch::markPreAllocation: no driver line, despatch time or device row.
class PreAllocateWindow : public WindowManager {
 public:
  explicit PreAllocateWindow(Window& w) : WindowManager("PreAllocateJob", w) {}

  // Copied from INV when the window object is built, so INV must hold the job by then.
  std::int16_t driverNumber = INV.PRE_ALLOCATED_DRIVER;
  Control* driverEntry = nullptr;

 protected:
  int takeAccepted(Control& c) override {
    if (c.id == driverEntry->id && driverNumber != 0 && !despatch::readDriverRecord(driverNumber)) {
      // Drivers who have left are found too; a number no driver has opens the selection.
      const std::int16_t chosen = chooseDriver();
      // Unlike the allocation windows, a cancelled selection leaves the typed number in place,
      // since the choice is kept apart until it is known.
      if (chosen == 0) {
        select(c);
        return Level::Notify;
      }
      driverNumber = chosen;
      window().display();
      return Level::Benign;
    }
    return WindowManager::takeAccepted(c);
  }
  int takeCompleted() override {
    // An unchanged mark is neither written nor announced. With 12 stored, leaving 12 just closes
    // the window, 15 replaces the mark and 0 clears it.
    if (driverNumber == INV.PRE_ALLOCATED_DRIVER) {
      closeWindow(response::Completed);
      return Level::Benign;
    }
    // A refusal has been told; a failed write is told here. Only a mark written is
    // announced to the other desktops.
    const despatch::DeskWrite marked = despatch::markPreAllocation(INV.JOB_NO, driverNumber);
    if (marked == despatch::DeskWrite::Failed)
      message("The job could not be pre-allocated as update failed. Please try again.", "Warning",
              Icon::Information);
    if (marked == despatch::DeskWrite::Done) ThisNetRefresh.send("");
    // The caller gets Completed only when the mark was written or left unchanged; a refusal or
    // failure closes the window too, but as Cancelled.
    closeWindow(marked == despatch::DeskWrite::Done ? response::Completed : response::Cancelled);
    return Level::Benign;
  }
};

// Despatches the jobs marked for one driver in a single run. No log check is made here, because
// despatch::allocatePreAllocatedJobs checks the log for each job's own date, and the jobs may have
// different dates.
class AllocatePreAllocatedWindow : public WindowManager {
 public:
  explicit AllocatePreAllocatedWindow(Window& w) : WindowManager("AllocatePreAllocated", w) {}

  std::int16_t driverNumber = 0;
  Time timeAllocated = Time::now();
  const Time timeProposed = timeAllocated;  // keeps its seconds unless another is typed
  Control* driverEntry = nullptr;

 protected:
  int init() override {
    RELATE_DRIVFILE.open();
    RELATE_MDTXOUT.open();
    return WindowManager::init();
  }
  int kill() override {
    RELATE_MDTXOUT.close();
    RELATE_DRIVFILE.close();
    return WindowManager::kill();
  }
  int takeAccepted(Control& c) override {
    if (c.id == driverEntry->id) return acceptCurrentDriver(*this, c, driverNumber);
    return WindowManager::takeAccepted(c);
  }
  int takeCompleted() override {
    // The run shows its own messages for skipped jobs and failures, so its result is not used
    // here.
    if (driverNumber != 0)
      despatch::allocatePreAllocatedJobs(driverNumber, despatch::keptSeconds(timeAllocated, timeProposed));
    ThisNetRefresh.send("");
    closeWindow(response::Completed);
    return Level::Benign;
  }
};

}  // namespace

// Reads the job into INV before the window is built, since the window's lines and opening driver
// come from it.
void AllocateJob(std::uint32_t jobNo) {
  if (!readJob(jobNo)) {
    message("Could not read job number " + std::to_string(jobNo) + ". Please try again.", "Warning",
            Icon::Exclamation);
    // No window runs on this path to set the response, so it is set here for the caller.
    GLOBALRESPONSE = response::Cancelled;
    return;
  }
  Window w("Allocate Job to Driver", {0, 0, 220, 120});
  AllocateJobWindow window(w, jobNo);
  declareJobLines(w);
  Control& driver = ui::CriteriaFields(w).entry(
      {"DriverPrompt", "Driver Number", "DRIVER_NUMBER", Binding::local(window.driverNumber), "@n_5b"});
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false}, [&] {
    ui::CriteriaFields(w).entry(
        {"DatePrompt", "Date Allocated", "DATE_ALLOCATED", Binding::local(window.dateAllocated), "@d6"});
  });
  ui::CriteriaFields(w).entry(
      {"TimePrompt", "Time Allocated", "TIME_ALLOCATED", Binding::local(window.timeAllocated), "@t1"});
  // takeAccepted compares each control with driverEntry, so it must be set before run.
  window.driverEntry = &driver;
  buttons.handTo(window);
  window.setFirstField(&driver);
  window.run();
}

// The job number is not used: the window works on the job in INV, which the caller must have read
// beforehand.
void PreAllocateJob(std::uint32_t /*jobNo*/) {
  Window w("Pre-Allocate Job to Driver", {0, 0, 220, 120});
  PreAllocateWindow window(w);
  declareJobLines(w);
  Control& driver = ui::CriteriaFields(w).entry(
      {"DriverPrompt", "Driver Number", "DRIVER_NUMBER", Binding::local(window.driverNumber), "@n_5b"});
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  w.string("Note1", "PRE-ALLOCATION will NOT");
  w.string("Note2", "despatch/link the job to the");
  w.string("Note3", "driver, it is simply a marker");
  window.driverEntry = &driver;
  buttons.handTo(window);
  window.setFirstField(&driver);
  window.run();
}

void AllocatePreAllocated() {
  Window w("Allocate Pre-Allocated  Jobs to Driver", {0, 0, 220, 120});
  // The window object is built before the entries because they are bound to its members, and both
  // live until run returns.
  AllocatePreAllocatedWindow window(w);
  w.string("Note1", "Allocate ALL pre-allocated jobs for the");
  w.string("Note2", "selected driver below.");
  w.string("Note3", "Jobs dated after TODAY will not be allocated");
  w.string("Note4", "for drivers with an MDT.");
  Control& driver = ui::CriteriaFields(w).entries(
      {{"DriverPrompt", "Driver Number", "DRIVER_NUMBER", Binding::local(window.driverNumber), "@n_5b"},
       {"TimePrompt", "Time Allocated", "TIME_ALLOCATED", Binding::local(window.timeAllocated), "@t1"}});
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  window.driverEntry = &driver;
  buttons.handTo(window);
  window.setFirstField(&driver);
  window.run();
}
