/*
 * Turns a message name into caption, text and icon, and shows it with a single Ok button through
 * the current error manager's sink; an unknown name becomes the text itself.
 */
#include "platform/security/kit_messages.h"

#include "platform/base/error_object.h"

namespace vok::security {

int showKitMessage(std::string_view id) {
  MessageSink& sink = ErrorManager::current()->sink();
  if (id == "AccessRestricted")
    return sink.show(kAccessRestrictedCaption, kAccessRestrictedText, Icon::Exclamation, Button::Ok,
                     Button::Ok);
  if (id == "NotLoggedIn")
    return sink.show("Login", "You are not logged in.", Icon::Exclamation, Button::Ok, Button::Ok);
  return sink.show("Login", id, Icon::Information, Button::Ok, Button::Ok);
}

}  // namespace vok::security
