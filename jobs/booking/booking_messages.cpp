/*
 * Sends the job form's notices and questions to the current error manager's sink and keeps no
 * state of its own.
 */
#include "jobs/booking/booking_messages.h"

#include "platform/base/error_object.h"
#include "platform/base/message_sink.h"

namespace vok::booking {

namespace {
// The match is exact, so "Notification" or another unlisted caption falls through to the
// information icon.
Icon iconFor(std::string_view caption) {
  if (caption == "Warning") return Icon::Exclamation;
  if (caption == "Error") return Icon::Error;
  if (caption == "Question") return Icon::Question;
  if (caption.empty()) return Icon::None;
  return Icon::Information;
}
}  // namespace

void tell(std::string_view text, std::string_view caption) {
  ErrorManager::current()->sink().show(caption, text, iconFor(caption), Button::Ok, Button::Ok);
}

// A result other than Yes counts as No.
bool askYesNo(std::string_view text, std::string_view caption) {
  return ErrorManager::current()->sink().show(caption, text, Icon::Question, Button::Yes | Button::No,
                                              Button::Yes) == static_cast<int>(Button::Yes);
}

}  // namespace vok::booking
