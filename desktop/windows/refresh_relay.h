#pragma once
// The refresh relay: joins the runtime's in-process broadcast (ThisNetRefresh) to the
// refresh notifier between running copies (service "NetRefreshvok"). A list sent in
// this copy goes out to the other copies; a list from another copy is posted to every
// thread of this copy, so its open lists refresh. A list is processed once in the
// copy that sent it.
#include <string_view>

#include "platform/net/net_refresh.h"

namespace vok::desktop {

class RefreshRelay {
 public:
  RefreshRelay() = default;
  ~RefreshRelay();
  RefreshRelay(const RefreshRelay&) = delete;
  RefreshRelay& operator=(const RefreshRelay&) = delete;

  // Starts the notifier under `service` and installs the relay; false when the
  // notifier cannot listen (the copy then refreshes only its own windows).
  bool start(std::string_view program, const net::ListenOptions& options = {},
             std::string_view service = net::kRefreshService);
  void stop();
  net::NetRefresh& notifier() { return net_; }

 private:
  net::NetRefresh net_;
  bool installed_ = false;
};

}  // namespace vok::desktop
