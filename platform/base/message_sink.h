#pragma once
// Where the error manager's messages go. The library's default writes them
// to stderr; the window runtime plugs in a sink that shows a message box.

#include <string_view>

namespace vok {

enum class Icon { None, Information, Exclamation, Question, Error };

// Buttons are bit flags so a message can offer several; show() returns the
// one chosen.
namespace Button {
inline constexpr unsigned Ok = 1;
inline constexpr unsigned Yes = 2;
inline constexpr unsigned No = 4;
inline constexpr unsigned Cancel = 8;
inline constexpr unsigned Retry = 16;
inline constexpr unsigned Abort = 32;
inline constexpr unsigned Ignore = 64;
}  // namespace Button

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // '|' in text marks a line break. May be called from any thread.
  // Returns the Button chosen.
  virtual int show(std::string_view caption, std::string_view text, Icon icon, unsigned buttons,
                   unsigned defaultButton) = 0;
};

// Writes "caption: text" (with '|' as line breaks) to stderr and answers
// with the default button, as an unattended program must.
class StderrMessageSink final : public MessageSink {
 public:
  int show(std::string_view caption, std::string_view text, Icon icon, unsigned buttons,
           unsigned defaultButton) override;
};

}  // namespace vok
