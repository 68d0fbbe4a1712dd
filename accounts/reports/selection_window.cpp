/*
 * Runs a report's selection window with Print and Cancel buttons on top of WindowManager. A report
 * plugs in its own steps as callbacks, and those that are not set are skipped.
 */
#include "accounts/reports/selection_window.h"

#include "accounts/reports/report_support.h"
#include "platform/ui/keys.h"
#include "platform/ui/rights.h"

namespace vok::accounts {

namespace {
// Called in the constructor's initializer list, so both buttons exist before the base class
// receives the window.
ui::Window& withButtons(ui::Window& w) {
  w.button("Print", "&Print");
  w.button("Cancel", "&Cancel");
  return w;
}
}  // namespace

ReportSelection::ReportSelection(std::string procedure, ui::Window& w, bool protectedByRights)
    : WindowManager(std::move(procedure), withButtons(w)) {
  setOkControl(&w["Print"]);
  setCancelControl(&w["Cancel"]);
  w.alerts.insert(ui::Key::Esc);
  if (protectedByRights) protect(ui::rightNameList({"Access"}));
}

int ReportSelection::init() {
  readCompany();
  // Defaults are set before the base class initialises the window; `opened` runs after that and
  // before the display, so its changes are shown too.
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
  // When `print` answers false, Notify is returned and the base class does not complete the
  // window.
  if (print && !print()) return Level::Notify;
  return WindowManager::takeCompleted();
}

}  // namespace vok::accounts
