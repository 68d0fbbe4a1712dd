// The names of an FTP transfer: download patterns and local paths.
#include <fnmatch.h>

#include <string>

#include "jobs/despatch/ftp/ftp_transfer.h"

namespace vok::jobs {

bool ftpNameMatches(const std::string& pattern, const std::string& name) {
  if (pattern.empty() || pattern == "*.*" || pattern == ".") return true;
  if (pattern.find_first_of("*?") == std::string::npos) return pattern == name;
  if (pattern.find('*') == std::string::npos) {
    if (pattern.size() != name.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
      if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
  }
  // A conventional wildcard match; "[" in a name is an ordinary character.
  std::string escaped;
  for (char c : pattern) {
    if (c == '[' || c == ']' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return ::fnmatch(escaped.c_str(), name.c_str(), 0) == 0;
}

void splitLocalPath(const std::string& path, std::string& folder, std::string& name) {
  const auto slash = path.find_last_of("/\\");
  if (slash == std::string::npos) {
    folder.clear();
    name = path;
    return;
  }
  folder = slash == 0 ? std::string() : path.substr(0, slash);
  name = path.substr(slash + 1);
}

}  // namespace vok::jobs
