#pragma once
// The server's named lock that keeps a second writer of the same set away (the timed
// service, another window, another machine): taken at once or not at all, for this
// database only, and released when it leaves scope or the session ends.
#include <string>

namespace vok::integration {

class TransferLock {
 public:
  // `name` is the set's ("vok.talmer." for the customer transfer set); the database's
  // name follows it.
  explicit TransferLock(std::string name);
  ~TransferLock();
  TransferLock(const TransferLock&) = delete;
  TransferLock& operator=(const TransferLock&) = delete;
  bool held() const { return held_; }

 private:
  std::string name_;
  bool held_ = false;
};

}  // namespace vok::integration
