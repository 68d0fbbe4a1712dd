#include "desktop/frame/listen_options.h"

#include <mutex>

namespace vok::desktop {

namespace {

std::mutex optionsMutex;
net::ListenOptions& listenOptions() {
  static net::ListenOptions o;
  return o;
}

}  // namespace

void setDesktopListenOptions(const net::ListenOptions& options) {
  std::lock_guard lock(optionsMutex);
  listenOptions() = options;
}

net::ListenOptions desktopListenOptions() {
  std::lock_guard lock(optionsMutex);
  return listenOptions();
}

}  // namespace vok::desktop
