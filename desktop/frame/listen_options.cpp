/*
 * Holds one optional override of the listen options behind a mutex; the getter returns a copy of
 * it, or asks the settings again on each call while none is set.
 */
#include "desktop/frame/listen_options.h"

#include <mutex>
#include <optional>

#include "platform/net/listen_address.h"

namespace vok::desktop {

namespace {

std::mutex optionsMutex;
std::optional<net::ListenOptions>& listenOptions() {
  static std::optional<net::ListenOptions> o;
  return o;
}

}  // namespace

void setDesktopListenOptions(const net::ListenOptions& options) {
  std::lock_guard lock(optionsMutex);
  listenOptions() = options;
}

net::ListenOptions desktopListenOptions() {
  {
    std::lock_guard lock(optionsMutex);
    // Copied while the lock is held.
    if (listenOptions()) return *listenOptions();
  }
  return net::listenOptionsFromSettings();
}

}  // namespace vok::desktop
