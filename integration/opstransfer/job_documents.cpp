#include "integration/opstransfer/job_documents.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace vok::integration {

namespace fs = std::filesystem;

namespace {

// A name read from a folder listing, joined to `folder`: never a separator, never "."
// or "..", so the copy stays inside the folder.
bool safeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool syncFile(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

bool copyOne(const fs::path& from, const fs::path& to, std::string& problem) {
  const fs::path part = to.parent_path() / ("." + to.filename().string() + ".part");
  std::error_code ec;
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) {
    // The copy is checked against its source before it takes the document's name.
    const auto copied = fs::file_size(part, ec);
    if (!ec && copied != fs::file_size(from, ec) && !ec) ec = std::make_error_code(std::errc::io_error);
  }
  if (!ec && !syncFile(part)) ec = std::error_code(errno, std::generic_category());
  if (!ec) fs::rename(part, to, ec);
  if (!ec) return true;
  problem = "the document " + from.filename().string() + " cannot be copied: " + ec.message();
  std::error_code ignored;
  fs::remove(part, ignored);
  return false;
}

}  // namespace

DocumentCopy copyJobDocuments(const std::string& documentFolder, std::uint32_t jobNo, const fs::path& into) {
  DocumentCopy r;
  if (documentFolder.find_first_not_of(' ') == std::string::npos) return r;
  const std::string prefix = std::to_string(jobNo);
  std::error_code ec;
  std::vector<fs::path> documents;
  for (fs::directory_iterator it(documentFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The whole number: 123456_X.PDF is job 123456's, not job 12345's.
    const bool ofThisJob =
        name.rfind(prefix, 0) == 0 &&
        (name.size() == prefix.size() || !std::isdigit(static_cast<unsigned char>(name[prefix.size()])));
    if (!ofThisJob || !safeName(name)) continue;
    // Only ordinary files: a link could lead out of the client's folder.
    std::error_code kind;
    if (!fs::is_regular_file(it->symlink_status(kind)) || kind) continue;
    documents.push_back(it->path());
  }
  if (ec) {
    r.ok = false;
    r.problem = "the document folder " + documentFolder + " cannot be read: " + ec.message();
    return r;
  }
  std::sort(documents.begin(), documents.end());
  if (documents.empty()) return r;
  fs::create_directories(into, ec);
  for (const fs::path& d : documents) {
    const fs::path target = into / d.filename();
    if (!copyOne(d, target, r.problem)) {
      r.ok = false;
      for (const fs::path& made : r.copied) fs::remove(made, ec);
      r.copied.clear();
      return r;
    }
    r.copied.push_back(target);
  }
  return r;
}

}  // namespace vok::integration
