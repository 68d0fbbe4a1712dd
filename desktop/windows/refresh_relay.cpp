#include "desktop/windows/refresh_relay.h"

#include "platform/ui/refresh_notifier.h"

namespace vok::desktop {

namespace {
// Set while this thread hands a list of its own copy to the notifier: the notifier
// processes it locally as well, and ThisNetRefresh has already posted it here.
thread_local bool relaying = false;
}  // namespace

RefreshRelay::~RefreshRelay() { stop(); }

bool RefreshRelay::start(std::string_view program, const net::ListenOptions& options,
                         std::string_view service) {
  stop();
  net_.setListener([](const std::string& list) {
    if (!relaying) ThisNetRefresh.receive(list);
  });
  if (!net_.start(program, options, service)) return false;
  ThisNetRefresh.setRelay([this](const std::string& list) {
    relaying = true;
    net_.send(list);
    relaying = false;
  });
  installed_ = true;
  return true;
}

void RefreshRelay::stop() {
  if (installed_) ThisNetRefresh.setRelay(nullptr);
  installed_ = false;
  net_.stop();
}

}  // namespace vok::desktop
