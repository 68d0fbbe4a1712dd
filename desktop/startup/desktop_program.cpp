#include "desktop/startup/desktop_program.h"

#include "desktop/frame/app_name.h"
#include "desktop/frame/main_frame.h"
#include "desktop/startup/library_start.h"
#include "desktop/startup/program_procedures.h"
#include "desktop/windows/desktop_windows.h"
#include "dictionary/library/vokglob.h"
#include "platform/base/error_object.h"
#include "platform/base/ini_file.h"
#include "platform/base/text_util.h"
#include "platform/net/net_log.h"
#include "platform/security/secwin_api.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/program_scope.h"
#include "services/windows/service_windows.h"

namespace vok::desktop {

namespace {

bool contains(const std::vector<std::string>& line, const char* word) {
  for (const std::string& arg : line)
    if (arg.find(word) != std::string::npos) return true;
  return false;
}

std::string programCommand(const std::vector<std::string>& line) {
  return line.empty() ? std::string() : lower(clip(line.front()));
}

void traceBanner(const std::vector<std::string>& line, const char* what) {
  if (!netTraceWanted(line)) return;
  net::netLog(std::string("voksql network trace: ") + what + " " + programCommand(line));
}

}  // namespace

bool netTraceWanted(const std::vector<std::string>& line) {
  if (contains(line, "/netnolog")) return false;
  for (const char* word : {"/nettalklog", "/nettalklogerrors", "/neterrors", "/netall"})
    if (contains(line, word)) return true;
  return false;
}

int runDesktop(const std::vector<std::string>& commandLine, const ui::SourceFactory& sources) {
  // The process-wide objects: the error manager first, then the INI object. They live
  // as long as the process, since the libraries keep references to them.
  static ErrorManager globalErrors;
  static IniFile iniMgr(dict::desktopIniPath());
  ui::ProgramScope scope(globalErrors, sources);
  // The program's windows: the login kit's windows and rights, the shared services'
  // windows, and every procedure the menu can start.
  installDesktopWindows();
  windows::installServiceWindows();
  registerProgramProcedures();

  traceBanner(commandLine, "starting");

  // A damaged local file recorded earlier opens the file maintenance window first.
  if (!clip(iniMgr.fetch(kBadFileSection, kBadFileKey)).empty()) {
    if (ui::Procedure fileManager = ui::findProcedure("RUNTIMEFILEMANAGER"))
      fileManager({});
    else
      net::netLog(
          "voksql: a damaged local file is recorded, but this program has no file maintenance window");
  }

  ds_SetPath("", "", "", 1, 1, 1);
  ds_CreSec();
  AppNameDesc = "VOKSQL";
  ds_SetDefaultFont("Ms Sans Serif", 8, 400, 0);

  startLibraries(&globalErrors, &iniMgr);
  Main();
  // The INI object writes every change straight through: nothing is left to flush.
  stopLibraries();
  traceBanner(commandLine, "closing down");
  ds_CloseTables();

  uninstallDesktopWindows();
  return 0;
}

}  // namespace vok::desktop
