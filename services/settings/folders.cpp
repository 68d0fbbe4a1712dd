#include "services/settings/folders.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "dictionary/tables/systable.h"
#include "platform/base/text_util.h"
#include "services/settings/current_dir.h"
#include "services/settings/user_message.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The levels to make, shortest first: every prefix that ends before a separator, and
// the whole path. A root ("/", "\\") or a drive ("D:") is never a level of its own.
std::vector<std::string> levelsOf(const std::string& path) {
  std::vector<std::string> levels;
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (!isSeparator(path[i])) continue;
    std::string prefix = path.substr(0, i);
    bool driveOnly = prefix.size() == 2 && prefix[1] == ':';
    if (prefix.empty() || driveOnly || isSeparator(prefix.back())) continue;
    levels.push_back(prefix);
  }
  if (!path.empty() && !isSeparator(path.back())) levels.push_back(path);
  return levels;
}

void reportLevel(const std::string& level, const std::error_code& ec) {
  using vok::services::showMessage;
  if (ec == std::errc::no_such_file_or_directory)
    showMessage("Path \"" + level + "\" Not Found");
  else if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
    showMessage("Access Denied to path \"" + level + "\"");
  else
    showMessage("Directory \"" + level + "\" Not Created");
}

}  // namespace

std::string GET_FOLDER_NAME(std::string_view settingName) {
  std::string value;
  if (ACCESS_SYSTABLE.open() == vok::Level::Benign) {
    SYSTABLE.VARIABLENAME = settingName;
    if (ACCESS_SYSTABLE.fetch(vok::dict::SYSTABLE_Record::VARIABLENAMEKEY) == vok::Level::Benign) {
      value = vok::clip(SYSTABLE.VARIABLEVALUE.view());
    } else if (ACCESS_SYSTABLE.errorCode() == vok::table::errcode::NoRecord) {
      // A folder setting used for the first time names the current directory.
      value = vok::services::currentDirectory();
      SYSTABLE.VARIABLENAME = settingName;
      SYSTABLE.VARIABLEVALUE = value;
      // A refused write has shown the error object's message; the folder still
      // answers with the current directory, and the row is made on a later use.
      (void)ACCESS_SYSTABLE.add();
    }
    ACCESS_SYSTABLE.close();
  }
  // An empty setting (or one that could not be read) answers with the current
  // directory; the row itself stays as it is.
  if (value.empty()) value = vok::services::currentDirectory();
  if (value.size() > 1 && isSeparator(value.back())) value.pop_back();
  return value;
}

std::uint8_t CHECK_DIRECTORY_EXISTENCE(std::string_view folderPath) {
  namespace fs = std::filesystem;
  const std::string path = vok::clip(folderPath);
  std::error_code ec;
  if (!path.empty() && fs::is_directory(path, ec)) return 1;

  bool made = !path.empty();
  for (const std::string& level : levelsOf(path)) {
    ec.clear();
    if (fs::create_directory(level, ec) || !ec) continue;
    if (ec == std::errc::file_exists && fs::is_directory(level)) continue;
    // Something other than a folder in the way is a failure to make this level.
    if (ec == std::errc::file_exists) ec = std::make_error_code(std::errc::not_a_directory);
    reportLevel(level, ec);
    made = false;
  }
  // The answer is what is on disk, not merely that no call complained.
  return made && fs::is_directory(path, ec) ? 1 : 0;
}
