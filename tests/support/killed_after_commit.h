#pragma once
// A program stopped between a commit and what follows it: `body` runs in a child process
// of the test, which ends at once (_exit, nothing after it is done, as SIGKILL would) right
// after the first commit of a unit of work once `decided` holds on the committed data.
// The caller then runs the road again in the test's own process, as the program started
// again would. The child makes its own connection: the test's own is closed first.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/db/connection.h"
#include "platform/db/work.h"

namespace vok::test {

// True when the child was stopped at such a commit; false when it ended otherwise (the
// commit never came, or it crashed).
inline bool killedAfterCommit(const std::function<void()>& body, const std::function<bool()>& decided) {
  db::Connection::forThread().disconnect();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    db::setCommitWatchForTests([&decided](db::Connection&, bool sent) {
      if (sent && decided()) ::_exit(0);
      return false;
    });
    body();
    ::_exit(3);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vok::test
