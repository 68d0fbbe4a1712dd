/*
 * Runs a report's criteria window by calling the report's hooks at each window event. init() reads
 * the company row before the defaults, so they can draw on it, and takeCompleted() lets the base
 * class finish only after the date range check and print have both passed. Hooks left empty are
 * skipped, and an empty print does not hold the window open.
 */
#include "services/reporting/report_selection.h"

#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/rights.h"
#include "services/settings/company_row.h"

namespace vok::report {

namespace {
// Print is the form's OK; Enter does not print.
const ui::OkCancel kSelectionPrintCancel{.ok = "&Print", .okIsDefault = false, .okName = "Print"};

// Called while the base class is being constructed, so the buttons are declared before
// WindowManager receives the window.
ui::Window& withSelectionButtons(ui::Window& w) {
  ui::declareFormButtons(w, kSelectionPrintCancel);
  return w;
}
}  // namespace

ReportSelection::ReportSelection(std::string procedure, ui::Window& w, bool protectedByRights)
    : WindowManager(std::move(procedure), withSelectionButtons(w)) {
  ui::FormButtons{w["Print"], w["Cancel"]}.handTo(*this);
  if (protectedByRights) protect(ui::rightNameList({"Access"}));
}

int ReportSelection::init() {
  (void)readCompanyRow();
  if (defaults) defaults();
  const int level = WindowManager::init();
  if (opened) opened();
  window().display();
  return level;
}

int ReportSelection::takeAccepted(ui::Control& c) {
  if (fieldAccepted && &c != okControl() && &c != cancelControl()) fieldAccepted(c);
  return WindowManager::takeAccepted(c);
}

int ReportSelection::takeFieldEvent(const ui::Event& e) {
  const int level = WindowManager::takeFieldEvent(e);
  if (fieldEvent && e.control > 0) fieldEvent(e);
  return level;
}

int ReportSelection::takeCompleted() {
  if (ui::refuseReversedDateRange(*this)) return Level::Notify;
  if (print && !print()) return Level::Notify;
  return WindowManager::takeCompleted();
}

}  // namespace vok::report
