/*
 * Ties the lock to one open descriptor: acquire() opens and locks the file, and release() or the
 * destructor closes it.
 */
#include "platform/service/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vok::service {

std::string lockFolder() {
  if (const char* v = std::getenv("VOK_LOCK_DIR"); v && *v) return v;
  if (access("/run/lock", W_OK) == 0) return "/run/lock";
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  return ec ? std::string("/tmp") : temp.string();
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire(const std::string& folder, const std::string& name) {
  release();
  // The name becomes part of a path, so a slash or ".." is refused before a file is created.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    return false;
  path_ = (std::filesystem::path(folder) / (name + ".lock")).string();
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  // LOCK_NB makes a second copy fail at once instead of waiting here for the first to end.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  // The holder's process number, for the operator who wonders which copy runs.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied only once the lock is held, so a refused copy leaves the holder's number in place.
  if (::ftruncate(fd, 0) == 0) (void)!::write(fd, pid.data(), pid.size());
  fd_ = fd;
  return true;
}

void InstanceLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing drops the lock
  fd_ = -1;
}

}  // namespace vok::service
