#pragma once
// Where the shared services' messages go in a background program: one line of its log
// (caption, a colon, the text; the message window's line breaks '|' as blanks), never a
// window, and the default button as the answer, so a service never waits on anyone.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/message_sink.h"

namespace vok::service {

class LogLineSink final : public MessageSink {
 public:
  explicit LogLineSink(std::function<void(const std::string&)> write) : write_(std::move(write)) {}
  int show(std::string_view caption, std::string_view text, Icon, unsigned, unsigned defaultButton) override {
    std::string line = std::string(caption) + ": " + std::string(text);
    for (char& c : line)
      if (c == '|') c = ' ';
    write_(line);
    return static_cast<int>(defaultButton ? defaultButton : Button::Ok);
  }

 private:
  std::function<void(const std::string&)> write_;
};

}  // namespace vok::service
