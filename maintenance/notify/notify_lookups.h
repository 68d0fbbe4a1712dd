#pragma once
// The client and service code checks of the notification forms: a code that names no
// row opens the selection window of codes beginning with it.
#include <string>

namespace vok::maint::notify {

// True when `code` names a client; its CUSTFILE row is then in the buffer.
bool isClient(const std::string& code);

// Looks `code` up; when it names nothing, the selection window opens with it and a
// chosen row's code replaces it. False when the selection was cancelled (`code` kept).
bool chooseClient(std::string& code);
bool chooseService(std::string& code);

}  // namespace vok::maint::notify
