#pragma once
// A named lock of the server, for this company's database only (the database's name
// follows the lock's): held by this thread's connection until it leaves scope, and let
// go by the server when the connection ends, so a program that dies leaves no lock behind.
// While it is held the connection's session is not ended for idleness. A connection lost
// and made again takes it back before it goes on (see Connection); when another holds it
// by then, the lock is lost and the thread's statements fail until it leaves scope, or,
// for a lock taken with a notice, the notice is called and the work stops on its own.
// A lock taken back says nothing of the gap: what the work read before is read again.
#include <functional>
#include <optional>
#include <string>

#include "platform/db/connection.h"

namespace vok::db {

class DatabaseLock : private LostLockNotice {
 public:
  // Waits up to `waitSeconds` for another holder to let go (0: taken at once or not at all).
  // `whenLost`: see Connection::takeNamedLock.
  DatabaseLock(std::string name, int waitSeconds, std::function<void()> whenLost = {});
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;
  // Taken, and not lost since.
  bool held() const;
  // Taken, then lost with a connection to another holder: the work that relied on it has
  // failed.
  bool lost() const;
  // How often a connection made again took it back (see Connection::namedLockTakenBack).
  unsigned takenBack() const;

  // Whether some connection (this thread's included) holds the lock `name` now; empty
  // when the server could not be asked.
  static std::optional<bool> heldByAnyone(const std::string& name);

 private:
  void lockLost() override;

  Connection& connection_;
  std::function<void()> whenLost_;
  unsigned token_ = 0;  // 0: not taken
};

}  // namespace vok::db
