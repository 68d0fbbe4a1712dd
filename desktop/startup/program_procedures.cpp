/*
 * Gathers the procedure lists of the desktop and the subsystems into one sequence and hands it to
 * the window runtime's registry. Registering and listing the names both walk programLists(), so a
 * list added there reaches both. Registration also gives the booking code its quote printer as a
 * function pointer.
 */
#include "desktop/startup/program_procedures.h"

#include "accounts/documents/document_procedures.h"
#include "accounts/documents/documents.h"
#include "accounts/driverpay/driverpay_procedures.h"
#include "accounts/library/report_procedures.h"
#include "accounts/periodend/period_end_windows.h"
#include "accounts/receivables/receivables_windows.h"
#include "addons/library/addon_procedures.h"
#include "desktop/windows/desktop_windows.h"
#include "jobs/booking/windows/quote_printer.h"
#include "jobs/library/job_procedures.h"
#include "maintenance/library/maintenance_procedures.h"
#include "platform/ui/procedure_registry.h"
#include "services/windows/about_window.h"
#include "warehouse/library/warehouse_procedures.h"

namespace vok::desktop {

namespace {

// The desktop's own windows and the shared services' windows; every subsystem declares
// its own list in its folder.
const ui::ProcedureList& desktopProcedures() {
  // Built on the first call and kept until the program ends, so the address that programLists()
  // takes stays valid.
  static const ui::ProcedureList list = {
      {"CloseApp", &CloseApp},           {"SystemHaltScreen", &SystemHaltScreen},
      {"BROWSESYSUSER", &BROWSESYSUSER}, {"RUNTIMEFILEMANAGER", &RUNTIMEFILEMANAGER},
      {"ABOUTSCREEN", &ABOUTSCREEN},
  };
  return list;
}

// The vector holds pointers, not copies, and its order is the order of registration.
std::vector<const ui::ProcedureList*> programLists() {
  return {&desktopProcedures(),
          &jobs::jobProcedures(),
          &maintenance::maintenanceProcedures(),
          &pcj::receivablesProcedures(),
          &accounts::reportProcedures(),
          &wh::warehouseProcedures(),
          &periodend::backOfficeProcedures(),
          &driverpay::driverPayProcedures(),
          &documents::documentProcedures(),
          &addons::addonProcedures()};
}

}  // namespace

void registerProgramProcedures() {
  for (const auto* list : programLists()) ui::registerProcedures(*list);
  // The job lists and the job form print a quote through the documents.
  booking::setQuotePrinter(&PRINTQUOTE);
}

std::vector<std::string> programProcedureNames() {
  std::vector<std::string> names;
  // Names come out in registration order, and a name standing in two lists appears twice.
  for (const auto* list : programLists())
    for (const auto& entry : *list) names.emplace_back(entry.name);
  return names;
}

}  // namespace vok::desktop
