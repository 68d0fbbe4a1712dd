#pragma once
// Where the desktop's copies listen for the other running copies (the refresh relay and
// the close-down server): the frame's default is every address, any port.
#include "platform/net/net_refresh.h"

namespace vok::desktop {

void setDesktopListenOptions(const net::ListenOptions& options);
net::ListenOptions desktopListenOptions();

}  // namespace vok::desktop
