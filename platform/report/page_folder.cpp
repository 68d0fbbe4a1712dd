#include "platform/report/page_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace vok::report {

namespace fs = std::filesystem;

namespace {

// A folder on a memory file system with room for a large report: the user's runtime
// folder, else the shared memory folder. Empty when there is none.
std::string memoryFolder() {
  constexpr unsigned long long kRoomNeeded = 1ull << 30;  // some 40 000 listing pages
  std::vector<std::string> candidates;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
    candidates.emplace_back(runtime);
  candidates.emplace_back("/dev/shm");
  for (const std::string& folder : candidates) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0 || info.f_type != TMPFS_MAGIC) continue;
    if (static_cast<unsigned long long>(info.f_bavail) * static_cast<unsigned long long>(info.f_bsize) <
        kRoomNeeded)
      continue;
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return folder;
  }
  return {};
}

std::string makeFolder(std::string base) {
  if (base.empty()) base = memoryFolder();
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
  stopWriter(true);
  if (fd_ >= 0) ::close(fd_);
}

bool PageFolder::post(Page page, std::string name) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return queue_.size() < kQueuedPages || writeFailed_; });
  if (writeFailed_ || fd_ < 0) return false;
  queue_.emplace_back(std::move(page), std::move(name));
  if (!writer_.joinable()) {
    stopping_ = false;
    writer_ = std::thread([this] { writeQueued(); });
  }
  // A writer waiting for work is woken once half the queue is full, not for every page:
  // a wake-up costs more than writing a page. flush() wakes it for the rest.
  if (queue_.size() >= kWakeWriterAt) changed_.notify_all();
  return true;
}

void PageFolder::writeQueued() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    if (queue_.empty() || writeFailed_) return;  // stopping, or nothing more is written
    auto [page, name] = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    changed_.notify_all();  // room for the poster
    lock.unlock();
    std::string path = write(page, name);  // only this thread uses the buffer while it runs
    lock.lock();
    writing_ = false;
    if (path.empty()) {
      writeFailed_ = true;
      queue_.clear();
    } else {
      written_.push_back(std::move(path));
    }
    changed_.notify_all();
  }
}

void PageFolder::stopWriter(bool dropQueued) {
  {
    std::unique_lock lock(mutex_);
    if (dropQueued) queue_.clear();
    changed_.notify_all();  // the writer may be waiting for a fuller queue
    changed_.wait(lock, [&] { return queue_.empty() && !writing_; });
    stopping_ = true;
    changed_.notify_all();
  }
  if (writer_.joinable()) writer_.join();
}

bool PageFolder::flush(std::vector<std::string>& written) {
  stopWriter(false);
  std::lock_guard lock(mutex_);
  for (std::string& path : written_) written.push_back(std::move(path));
  written_.clear();
  return !writeFailed_;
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
  stopWriter(true);
  {
    std::lock_guard lock(mutex_);
    written_.clear();
  }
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
