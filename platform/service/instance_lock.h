#pragma once
// One running instance per service name: an exclusive lock (flock) on the file
// "<name>.lock" in the lock folder, held while the program runs. The lock goes with the
// process, so a killed program never leaves a stale lock behind. The folder is
// $VOK_LOCK_DIR, else /run/lock when writable, else the temporary folder.
#include <string>

namespace vok::service {

std::string lockFolder();

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this process now holds the lock for `name` in `folder`.
  bool acquire(const std::string& folder, const std::string& name);
  void release();
  bool held() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace vok::service
