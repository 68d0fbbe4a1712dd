#pragma once
// Plain message windows of the shared services, shown through the current error
// manager's sink (a message box on the desktop, stderr in unattended programs).
#include <string_view>

#include "platform/base/message_sink.h"

namespace vok::services {

// Shows `text` with an OK button; an empty caption shows none.
void showMessage(std::string_view text, std::string_view caption = "", Icon icon = Icon::None);

}  // namespace vok::services
