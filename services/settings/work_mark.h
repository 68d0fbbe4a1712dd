#pragma once
// A mark row (`WORK_MARK`) that a unit of work writes with its changes, so that a COMMIT
// whose answer was lost with the connection can be told: found afterwards, the server
// committed the work; not found, it undid it.
#include <string>

#include "platform/db/work.h"

namespace vok::services {

class WorkMark {
 public:
  // Writes a new mark as a step of `work` and gives the work the probe that looks for
  // it after a lost COMMIT. False when the write failed (the work has stopped).
  bool write(db::Work& work);
  // After the work was done: the mark has served and is removed. A mark left behind
  // (the removal failed) does no harm.
  void remove();
  const std::string& text() const { return mark_; }

 private:
  std::string mark_;
};

}  // namespace vok::services
