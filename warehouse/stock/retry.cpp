/*
 * Reruns a transaction body after a deadlock, five attempts at most, and returns the last outcome.
 */
#include "warehouse/stock/retry.h"

namespace vok::wh {

Outcome withDeadlockRetry(const std::function<Outcome(bool& deadlocked)>& body) {
  Outcome last;
  for (int attempt = 0; attempt < 5; ++attempt) {
    bool deadlocked = false;
    last = body(deadlocked);
    if (last.done || !deadlocked) return last;
  }
  return last;
}

}  // namespace vok::wh
