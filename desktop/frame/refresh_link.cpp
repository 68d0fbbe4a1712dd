#include "desktop/frame/refresh_link.h"

#include <mutex>

#include "platform/ui/refresh_notifier.h"

namespace vok::desktop {

namespace {

// The notifier hands a list sent in this copy back to its listener at once, on the
// sending thread; `ThisNetRefresh` has already posted that one to this copy's threads.
thread_local bool sendingFromHere = false;

std::mutex optionsMutex;
net::ListenOptions& listenOptions() {
  static net::ListenOptions o;
  return o;
}

}  // namespace

RefreshLink::~RefreshLink() { close(); }

bool RefreshLink::open(std::string_view program, const net::ListenOptions& options,
                       std::string_view service) {
  notifier_.setListener([](const std::string& list) {
    if (!sendingFromHere) ThisNetRefresh.receive(list);
  });
  if (!notifier_.start(program, options, service)) return false;
  ThisNetRefresh.setRelay([this](const std::string& list) {
    sendingFromHere = true;
    notifier_.send(list);
    sendingFromHere = false;
  });
  return true;
}

void RefreshLink::close() {
  ThisNetRefresh.setRelay(nullptr);
  notifier_.stop();
}

void setDesktopListenOptions(const net::ListenOptions& options) {
  std::lock_guard lock(optionsMutex);
  listenOptions() = options;
}

net::ListenOptions desktopListenOptions() {
  std::lock_guard lock(optionsMutex);
  return listenOptions();
}

}  // namespace vok::desktop
