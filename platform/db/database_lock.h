#pragma once
// A named lock of the server, for this company's database only (the database's name
// follows the lock's): held by this thread's connection until it leaves scope, and let
// go by the server when the connection ends, so a program that dies leaves no lock behind.
// A connection lost and made again takes it back before it goes on (see Connection);
// when another holds it by then, the lock is lost and the thread's statements fail until
// it leaves scope.
#include <optional>
#include <string>

namespace vok::db {

class Connection;

class DatabaseLock {
 public:
  // Waits up to `waitSeconds` for another holder to let go (0: taken at once or not at all).
  DatabaseLock(std::string name, int waitSeconds);
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;
  // Taken, and not lost since.
  bool held() const;
  // Taken, then lost with a connection to another holder: the work that relied on it has
  // failed.
  bool lost() const;

  // Whether some connection (this thread's included) holds the lock `name` now; empty
  // when the server could not be asked.
  static std::optional<bool> heldByAnyone(const std::string& name);

 private:
  Connection& connection_;
  unsigned token_ = 0;  // 0: not taken
};

}  // namespace vok::db
