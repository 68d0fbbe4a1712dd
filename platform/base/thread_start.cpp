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
Hooks& hooks() {
  static Hooks h;
  return h;
}
}  // namespace

void addThreadStartHook(const void* key, std::function<void()> hook) {
  auto& h = hooks();
  std::lock_guard lock(h.mutex);
  for (const auto& entry : h.list)
    if (entry.first == key) return;
  h.list.emplace_back(key, std::move(hook));
}

void runThreadStartHooks() {
  std::vector<std::function<void()>> steps;
  {
    auto& h = hooks();
    std::lock_guard lock(h.mutex);
    for (const auto& entry : h.list) steps.push_back(entry.second);
  }
  for (auto& step : steps) step();
}

}  // namespace vok
