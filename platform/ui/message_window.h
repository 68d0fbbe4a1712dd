#pragma once
// Message windows: a caption, an icon, a text whose '|' breaks the line, buttons and
// the default one; the answer is the button chosen. They are shown by the calling
// thread's event source. The error object's messages come here through
// WindowMessageSink.
#include <string_view>

#include "platform/base/message_sink.h"

namespace vok {
class ErrorManager;
}

namespace vok::ui {

unsigned message(std::string_view text, std::string_view caption = {}, Icon icon = Icon::None,
                 unsigned buttons = Button::Ok, unsigned defaultButton = 0);

// Shows the error object's messages as message windows of the calling thread.
class WindowMessageSink final : public MessageSink {
 public:
  int show(std::string_view caption, std::string_view text, Icon icon, unsigned buttons,
           unsigned defaultButton) override;
};

// Plugs message windows into `errors`; returns the sink it replaced, so that a caller
// can put it back. Without a manager it plugs them into both the process's current
// error manager and the dictionary's (currentErrors(), whose messages the access
// layer shows on procedure threads) and returns the sink the former had.
MessageSink* installMessageWindows(ErrorManager* errors = nullptr);

}  // namespace vok::ui
