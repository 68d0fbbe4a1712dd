#pragma once
// Where the desktop's copies listen for the other running copies (the refresh relay and
// the close-down server): the options set here, else those the settings name
// (loopback unless "Running Copies Listen Address" names another; listen_address.h).
#include "platform/net/net_refresh.h"

namespace vok::desktop {

void setDesktopListenOptions(const net::ListenOptions& options);
net::ListenOptions desktopListenOptions();

}  // namespace vok::desktop
