#pragma once
// Joins the process's refresh notifier (`ThisNetRefresh`) to the other running desktop
// copies: lists sent in this copy go to every copy of the service "NetRefreshvok", and
// lists from the others reach every thread of this copy as refresh events. The frame
// opens it when it opens and closes it when it closes.
#include <string_view>

#include "platform/net/net_refresh.h"

namespace vok::desktop {

class RefreshLink {
 public:
  RefreshLink() = default;
  ~RefreshLink();
  RefreshLink(const RefreshLink&) = delete;
  RefreshLink& operator=(const RefreshLink&) = delete;

  bool open(std::string_view program, const net::ListenOptions& options = {},
            std::string_view service = net::kRefreshService);
  void close();
  bool isOpen() const { return notifier_.running(); }
  const net::NetRefresh& notifier() const { return notifier_; }

 private:
  net::NetRefresh notifier_;
};

// Where the desktop's copies listen (the frame's default: every address, any port).
void setDesktopListenOptions(const net::ListenOptions& options);
net::ListenOptions desktopListenOptions();

}  // namespace vok::desktop
