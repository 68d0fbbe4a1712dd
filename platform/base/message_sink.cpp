#include "platform/base/message_sink.h"

#include <cstdio>
#include <string>

namespace vok {

int StderrMessageSink::show(std::string_view caption, std::string_view text, Icon, unsigned,
                            unsigned defaultButton) {
  std::string line(caption);
  line += ": ";
  for (const char c : text) line += c == '|' ? '\n' : c;
  line += '\n';
  // One write per message so messages from several threads do not interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return static_cast<int>(defaultButton);
}

}  // namespace vok
