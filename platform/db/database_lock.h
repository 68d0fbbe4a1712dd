#pragma once
// A named lock of the server, for this company's database only (the database's name
// follows the lock's): held by this thread's connection until it leaves scope, and let go
// by the server when the connection ends, so a program that dies leaves no lock behind.
#include <optional>
#include <string>

namespace vok::db {

class DatabaseLock {
 public:
  // Waits up to `waitSeconds` for another holder to let go (0: taken at once or not at all).
  DatabaseLock(std::string name, int waitSeconds);
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;
  bool held() const { return held_; }

  // Whether some connection (this thread's included) holds the lock `name` now; empty
  // when the server could not be asked.
  static std::optional<bool> heldByAnyone(const std::string& name);

 private:
  std::string name_;
  bool held_ = false;
};

}  // namespace vok::db
