/*
 * Keeps two process-wide manager pointers and falls back to function-local library instances while
 * they are null. One mutex guards both pointers but is released before the caller uses the
 * returned reference. Nothing here takes ownership, so a manager handed over must outlive its use.
 */
#include "platform/base/current_managers.h"

#include <cstdlib>
#include <mutex>

#include "platform/base/error_object.h"
#include "platform/base/ini_file.h"

namespace vok {

namespace {
std::mutex managersMutex;
ErrorManager* currentErrorManager = nullptr;
IniFile* currentIniManager = nullptr;
}  // namespace

std::filesystem::path desktopIniPath() {
  if (const char* p = std::getenv("VOK_DESKTOP_INI"); p && *p) return p;
  return std::filesystem::temp_directory_path() / "voksql.ini";
}

ErrorManager& libraryErrors() {
  static ErrorManager local;
  return local;
}

IniFile& libraryIni() {
  // Built on the first call, so later changes to the environment variable do not move it.
  static IniFile local(desktopIniPath());
  return local;
}

ErrorManager& currentErrors() {
  std::lock_guard lock(managersMutex);
  return currentErrorManager ? *currentErrorManager : libraryErrors();
}

IniFile& currentIni() {
  std::lock_guard lock(managersMutex);
  return currentIniManager ? *currentIniManager : libraryIni();
}

void setCurrentManagers(ErrorManager* errors, IniFile* ini) {
  std::lock_guard lock(managersMutex);
  if (errors) currentErrorManager = errors;
  if (ini) currentIniManager = ini;
}

}  // namespace vok
