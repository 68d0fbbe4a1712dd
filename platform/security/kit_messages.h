#pragma once
// The kit's own messages, shown through the error manager's message sink.
#include <string_view>

namespace vok::security {

// Shows the message named `id` ("AccessRestricted", "NotLoggedIn"); an unknown name
// shows the name itself. Returns the button chosen.
int showKitMessage(std::string_view id);

inline constexpr const char* kAccessRestrictedCaption = "Access Restricted";
inline constexpr const char* kAccessRestrictedText =
    "You do not have access to this part of the program.|Please see your system administrator.";

}  // namespace vok::security
