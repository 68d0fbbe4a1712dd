#include "utilities/frame/utility_program.h"

#include "dictionary/library/vokglob.h"
#include "platform/base/error_object.h"
#include "platform/base/ini_file.h"
#include "platform/security/secwin_api.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/program_scope.h"
#include "services/settings/current_dir.h"
#include "services/windows/service_windows.h"
#include "services/windows/settings_windows.h"
#include "utilities/frame/utility_frame.h"
#include "utilities/grid/grid_import.h"
#include "utilities/jobs/company_jobs_windows.h"
#include "utilities/settings/settings_editors.h"

namespace vok::utilities {

void registerUtilityProcedures() {
  static const ui::ProcedureList list = {
      {"BROWSESYSTABLE", &BrowseSYSTABLE}, {"BROWSECONFIG", &BrowseCONFIG},
      {"BROWSECOUNTERS", &BROWSECOUNTERS}, {"PRINTJOBSTOFROMCOYSEL", &PrintJobsToFromCoySel},
      {"IMPORTCSV_GRID", &ImportCSV_grid},
  };
  ui::registerProcedures(list);
}

int runUtilities(const ui::SourceFactory& sources) {
  // They live as long as the process: the global library keeps references to them.
  static ErrorManager globalErrors;
  static IniFile iniMgr(services::fileInCurrentDirectory("vokutil.INI"));
  ui::ProgramScope scope(globalErrors, sources);
  // The connection window asks for the database when "varno.ini" cannot connect alone.
  windows::installServiceWindows();
  registerUtilityProcedures();

  ds_SetPath("", "", "", 1, 1, 1);
  ds_CreSec();
  ds_SetDefaultFont("Ms Sans Serif", 8, 400, 0);
  VOKGLOB_INIT(&globalErrors, &iniMgr);
  runUtilityFrame();
  // The INI object writes every change straight through: nothing is left to flush.
  VOKGLOB_KILL();
  ds_CloseTables();
  return 0;
}

}  // namespace vok::utilities
