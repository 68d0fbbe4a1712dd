/*
 * Tells one listener about operator activity, at most once per interval across all threads; the
 * mutex guards the listener, the interval and the last time told.
 */
#include "platform/ui/operator_activity.h"

#include <memory>
#include <mutex>
#include <optional>

namespace vok::ui {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex mutex;
std::shared_ptr<const std::function<void()>> activityListener;
Clock::duration every{};
std::optional<Clock::time_point> lastTold;

}  // namespace

void setOperatorActivityListener(std::function<void()> listener, Clock::duration interval) {
  std::lock_guard lock(mutex);
  activityListener = listener ? std::make_shared<const std::function<void()>>(std::move(listener)) : nullptr;
  every = interval;
  // Lets a new listener hear of the very next activity.
  lastTold.reset();
}

void noteOperatorActivity() {
  std::shared_ptr<const std::function<void()>> listener;
  {
    std::lock_guard lock(mutex);
    if (!activityListener) return;
    auto now = Clock::now();
    if (lastTold && now - *lastTold < every) return;
    lastTold = now;
    // This shared copy keeps the function alive if the listener is replaced during the call.
    listener = activityListener;
  }
  (*listener)();  // outside the lock: it may take as long as a database round trip
}

}  // namespace vok::ui
