/*
 * Tells whether a regular file lies directly in a folder by comparing canonical paths; an empty
 * folder or a path that cannot be resolved gives false.
 */
#include "jobs/booking/folder_check.h"

#include <system_error>

namespace vok::booking {

namespace fs = std::filesystem;

bool fileDirectlyIn(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_regular_file(file, ec)) return false;
  const fs::path real = fs::canonical(file, ec);
  if (ec) return false;
  const fs::path where = fs::canonical(folder, ec);
  if (ec) return false;
  return real.parent_path() == where;
}

}  // namespace vok::booking
