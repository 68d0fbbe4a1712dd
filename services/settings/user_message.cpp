/*
 * Hands a message to the current error manager's sink, with OK for both button arguments.
 */
#include "services/settings/user_message.h"

#include "platform/base/error_object.h"

namespace vok::services {

void showMessage(std::string_view text, std::string_view caption, Icon icon) {
  ErrorManager::current()->sink().show(caption, text, icon, Button::Ok, Button::Ok);
}

}  // namespace vok::services
