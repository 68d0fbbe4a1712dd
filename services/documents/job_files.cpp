/*
 * Picks out a job's files by name: listJobFiles walks one folder without descending, passes the
 * name of each regular file through isJobFile and sorts what is left. Folder errors come back as
 * error codes, so a walk that fails part-way returns the names read so far.
 */
#include "services/documents/job_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace vok::documents {

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string lowered(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Name order without case, ties (names differing only in case) by their bytes.
bool lessNoCase(const std::string& a, const std::string& b) {
  const std::string la = lowered(a), lb = lowered(b);
  return la != lb ? la < lb : a < b;
}

}  // namespace

bool isJobFile(std::string_view name, std::uint32_t jobNo, std::string_view extension) {
  const std::string number = std::to_string(jobNo);
  if (name.substr(0, number.size()) != number) return false;
  // A digit after the number makes it another job's number (job 12 against 120).
  if (name.size() > number.size() && std::isdigit(static_cast<unsigned char>(name[number.size()])))
    return false;
  if (extension.empty()) return true;
  // The length check keeps the extension from overlapping the number and the subtraction from
  // wrapping: job 12 with ".jpg" needs 6 characters, which "12.jpg" just has.
  return name.size() >= number.size() + extension.size() &&
         equalNoCase(name.substr(name.size() - extension.size()), extension);
}

std::vector<std::string> listJobFiles(const std::string& folder, std::uint32_t jobNo,
                                      std::string_view extension) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // An entry whose type cannot be read counts as not regular and is passed over; the walk goes
    // on.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    if (isJobFile(name, jobNo, extension)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), lessNoCase);
  return names;
}

}  // namespace vok::documents
