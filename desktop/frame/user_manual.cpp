/*
 * Picks the manual's path, the INI setting before the current directory, and opens it only if it
 * is a regular file.
 */
#include "desktop/frame/user_manual.h"

#include "dictionary/library/vokglob.h"
#include "platform/base/ini_file.h"
#include "platform/ui/document_opener.h"
#include "services/settings/current_dir.h"

namespace vok::desktop {

std::filesystem::path userManualPath() {
  std::string configured = dict::currentIni().fetch(kManualSection, kManualKey);
  if (!configured.empty()) return configured;
  return services::fileInCurrentDirectory(kManualFile);
}

bool openUserManual() {
  std::filesystem::path path = userManualPath();
  // With an error code, a failed lookup gives false instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  return ui::openDocument(path);
}

}  // namespace vok::desktop
