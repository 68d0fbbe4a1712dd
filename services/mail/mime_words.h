#pragma once
// Small encoders for message headers.
#include <string>
#include <string_view>

namespace vok::mail {

std::string base64(std::string_view bytes);

// A header text as it may stand in a header: plain when it is printable ASCII,
// otherwise one or more RFC 2047 encoded words (UTF-8, base64). Line breaks and other
// control characters become blanks first, so a text can never begin a header of its own.
std::string headerText(std::string_view text);

}  // namespace vok::mail
