/*
 * Builds file paths from the working directory, looked up afresh on each call.
 */
#include "services/settings/current_dir.h"

#include <filesystem>
#include <system_error>

namespace vok::services {

std::string currentDirectory() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  // A failed lookup answers ".", so "x.ini" then becomes "./x.ini", still a usable relative path.
  if (ec) return ".";
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir;
}

std::string fileInCurrentDirectory(std::string_view fileName) {
  std::string dir = currentDirectory();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + std::string(fileName);
}

}  // namespace vok::services
