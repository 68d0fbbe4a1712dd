/*
 * Keeps two separate lists of steps, one for the start of a thread and one for the start of each
 * unit of work. Both go through the same add and run functions, which guard each list with its own
 * mutex.
 */
#include "platform/base/thread_start.h"

#include <mutex>
#include <utility>
#include <vector>

namespace vok {

namespace {
struct Hooks {
  std::mutex mutex;
  std::vector<std::pair<const void*, std::function<void()>>> list;
};
// Built on first call, so hooks can be added even while other files' static objects are being set
// up.
Hooks& hooks() {
  static Hooks h;
  return h;
}
Hooks& workHooks() {
  static Hooks h;
  return h;
}

void addHook(Hooks& h, const void* key, std::function<void()> hook) {
  std::lock_guard lock(h.mutex);
  for (const auto& entry : h.list)
    if (entry.first == key) return;
  h.list.emplace_back(key, std::move(hook));
}

void runHooks(Hooks& h) {
  // The steps are copied under the lock and run after it is released, so a step may add hooks
  // itself without a deadlock; those run from the next call on.
  std::vector<std::function<void()>> steps;
  {
    std::lock_guard lock(h.mutex);
    for (const auto& entry : h.list) steps.push_back(entry.second);
  }
  for (auto& step : steps) step();
}
}  // namespace

void addWorkStartHook(const void* key, std::function<void()> hook) {
  addHook(workHooks(), key, std::move(hook));
}
void runWorkStartHooks() { runHooks(workHooks()); }

void addThreadStartHook(const void* key, std::function<void()> hook) {
  addHook(hooks(), key, std::move(hook));
}
void runThreadStartHooks() { runHooks(hooks()); }

}  // namespace vok
