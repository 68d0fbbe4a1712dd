#include "jobs/booking/windows/job_form_window.h"

#include "dictionary/tables/control.h"
#include "dictionary/tables/inv.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/booking/driver_lines.h"
#include "jobs/booking/job_cancel.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/table/row_changes.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/unsaved_windows.h"

namespace vok::booking {

using namespace vok::ui;

JobFormWindow::JobFormWindow(std::string procedure, Window& w, std::string refreshList,
                             std::string notCreated)
    : WindowManager(std::move(procedure), w),
      refreshList_(std::move(refreshList)),
      notCreated_(std::move(notCreated)) {}

int JobFormWindow::takeRequest() {
  state.request = static_cast<Request>(GLOBALREQUEST);
  setRequest(GLOBALREQUEST);
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  window().alerts.insert(ui::Key::Esc);
  if (state.request != Request::Delete) return Level::Benign;
  const auto outcome = cancelStoredJob(Get_Job_Cancellation_Reason);
  if (outcome == CancelOutcome::Cancelled) ThisNetRefresh.send(refreshList_);
  setResponse(outcome == CancelOutcome::Cancelled ? response::Completed : response::Cancelled);
  GLOBALRESPONSE = static_cast<std::uint8_t>(response());
  return Level::Notify;
}

int JobFormWindow::refuseWithoutJobNumber() {
  if (INV.JOB_NO != 0) return Level::Benign;
  tell("SQL error: could not obtain next job number. Please exit.", "Error");
  setResponse(response::Cancelled);
  GLOBALRESPONSE = response::Cancelled;
  return Level::Fatal;
}

int JobFormWindow::kill() {
  WindowManager::kill();
  GLOBALRESPONSE = static_cast<std::uint8_t>(response());
  return Level::Benign;
}

bool JobFormWindow::holdsChanges() const {
  if (!marked_ || state.closeAllowed || state.request == Request::View) return false;
  return !state.cancelAllowed || !table::changedFields(dict::INV_meta, &shown_, &INV).empty();
}

int JobFormWindow::takeCloseEvent() {
  if (state.closeAllowed) return Level::Benign;
  // The program shuts down, or closes over a form that holds nothing to lose: nothing
  // of the form is kept, and a new job's number is given back without a word. A form
  // holding changes stays open as its close box leaves it, until OK or Cancel; text the
  // form refused is the operator's change too, though the job is not.
  if (ui::closingOverChanges() || (closingWithProgram() && !holdsChanges() && !refusedEntry())) {
    state.closeAllowed = true;
    if (state.request == Request::Insert) (void)giveUpNewJob(INV.JOB_NO);
    setResponse(ui::response::Cancelled);
    return Level::Benign;
  }
  tell("Please use the \"OK\" or \"Cancel\" button.", "Information");
  return Level::Notify;
}

int JobFormWindow::takeAlertKey(ui::Key key, ui::Control* focus) {
  // Esc does what the Cancel button does, while the button may be pressed.
  if (key == ui::Key::Esc) {
    const ui::Control* button = window().find("Cancel");
    return button && button->usable() ? cancel() : Level::Notify;
  }
  return WindowManager::takeAlertKey(key, focus);
}

int JobFormWindow::cancel() {
  if (!state.cancelAllowed) return Level::Notify;
  state.closeAllowed = true;
  if (state.request == Request::Insert) {
    tell(notCreated_, "Warning");
    // A number that cannot be given back now is not handed out again: say so.
    if (const db::Outcome given = giveUpNewJob(INV.JOB_NO); !given)
      tell("Job number " + std::to_string(INV.JOB_NO) + " could not be given back for the next job.|" +
               given.message,
           given.caption);
  }
  closeWindow(response::Cancelled);
  return Level::Notify;
}

void JobFormWindow::markRequiredReference(Control& reference) {
  if (!(CONTROL.REFERENCE_REQUIRED == "Y")) return;
  reference.background = rgb(255, 255, 170);
  reference.selectedFore = rgb(255, 255, 255);
  reference.selectedBack = rgb(0, 0, 128);
}

// A form that can be saved keeps the operator's driver changes until its save; a billed
// job's lines (and a view's) are still written at once by the line form.
void JobFormWindow::driverButton(const std::string& n) {
  window().updateAll();
  const dict::INV_Record job = INV;
  int index = -1;
  if (n == "DriverAdd") {
    // Defaults only; the driver line form reports its own write.
    (void)ACCESS_INV_DRIV.tryPrimeRecord();
    GLOBALREQUEST = request::Insert;
  } else {
    const ListModel& m = window().listOf(*driverList());
    if (!m.hasSelection() || m.selected >= static_cast<int>(state.driverLines.size())) return;
    index = m.selected;
    INV_DRIV = state.driverLines[static_cast<std::size_t>(index)].line;
    GLOBALREQUEST = n == "DriverEdit" ? request::Change : request::Delete;
  }
  if (state.holdsDriverLines) {
    UpdateINV_DRIV_Held(state, index);
    INV = job;
    if (INV.STATUS.empty()) checkHeldDrivers(state);
  } else {
    UpdateINV_DRIV();
    INV = job;
    driverLineWritten();
  }
  loadDriverRows();
}

void JobFormWindow::loadDriverRows() {
  Control* list = driverList();
  if (!list) return;
  if (!state.holdsDriverLines) {
    state.driverLines.clear();
    for (const auto& line : readDriverLines(INV.JOB_NO)) state.driverLines.push_back({line, -1});
  }
  ListModel& m = window().listOf(*list);
  m.rows.clear();
  for (const auto& held : state.driverLines) {
    ListRow row;
    for (std::string& text : driverCells(held.line)) row.cells.push_back({std::move(text)});
    m.rows.push_back(std::move(row));
  }
  if (m.selected >= static_cast<int>(m.rows.size())) m.selected = static_cast<int>(m.rows.size()) - 1;
  if (m.selected < 0 && !m.rows.empty()) m.selected = 0;
  m.changed();
}

}  // namespace vok::booking
