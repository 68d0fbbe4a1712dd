#include "platform/report/page_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace vok::report {

namespace fs = std::filesystem;

namespace {

std::string makeFolder(std::string base) {
  if (base.empty()) {
    std::error_code ec;
    base = fs::temp_directory_path(ec).string();
    if (ec) base = "/tmp";
  }
  std::string pattern = (fs::path(base) / "vokpages-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// Writes all of `data`, going on after a short write or an interrupted call.
bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

PageFolder::PageFolder(std::string base) : path_(makeFolder(std::move(base))) {
  if (!path_.empty()) fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

PageFolder::~PageFolder() {
  if (fd_ >= 0) ::close(fd_);
}

std::string PageFolder::write(const Page& page, const std::string& name) {
  if (fd_ < 0) return {};
  encodePage(page, buffer_);
  int file = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file < 0) return {};
  bool written = writeAll(file, buffer_);
  // close() reports a delayed write error on some file systems, so it counts too.
  if (::close(file) != 0) written = false;
  if (!written) {
    (void)::unlinkat(fd_, name.c_str(), 0);  // a half-written page is never left behind
    return {};
  }
  return (fs::path(path_) / name).string();
}

void PageFolder::removeAll() {
  if (path_.empty()) return;
  if (fd_ >= 0) {
    // Unlinked relative to the open folder: no path is looked up again per page.
    std::vector<std::string> names;
    if (int listFd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); listFd >= 0) {
      if (DIR* dir = ::fdopendir(listFd)) {
        while (dirent* entry = ::readdir(dir)) {
          std::string n = entry->d_name;
          if (n != "." && n != "..") names.push_back(std::move(n));
        }
        ::closedir(dir);
      } else {
        ::close(listFd);
      }
    }
    for (const std::string& n : names) (void)::unlinkat(fd_, n.c_str(), 0);  // what is left goes below
    ::close(fd_);
    fd_ = -1;
  }
  std::error_code ec;
  fs::remove_all(path_, ec);  // anything the loop could not unlink (a folder put there)
}

}  // namespace vok::report
