/*
 * Makes texts fit for mail headers: headerText blanks control characters, returns pure ASCII as it
 * is and passes the rest in slices through base64.
 */
#include "services/mail/mime_words.h"

namespace vok::mail {

std::string base64(std::string_view bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
  }
  // One or two bytes left over are padded with '=' to four digits: "Hi" gives "SGk=".
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v =
        (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
  }
  return out;
}

std::string headerText(std::string_view text) {
  std::string flat;
  bool plain = true;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      // A run of control characters, such as CR LF, leaves a single blank.
      if (flat.empty() || flat.back() != ' ') flat += ' ';
      continue;
    }
    if (c >= 0x80) plain = false;
    flat += static_cast<char>(c);
  }
  if (plain) return flat;
  // Encoded words of at most 45 bytes each (60 base64 characters) on one line, cut only between
  // UTF-8 characters so that each word decodes on its own.
  std::string out;
  std::size_t start = 0;
  while (start < flat.size()) {
    std::size_t end = std::min(flat.size(), start + 45);
    // Steps back off UTF-8 continuation bytes: after 44 ASCII letters a two-byte character moves
    // the cut from 45 to 44. Stopping at start + 1 keeps the loop advancing on malformed text.
    while (end < flat.size() && end > start + 1 && (static_cast<unsigned char>(flat[end]) & 0xC0) == 0x80)
      --end;
    // Decoders drop the blank between neighbouring encoded words.
    if (!out.empty()) out += " ";
    out += "=?UTF-8?B?" + base64(std::string_view(flat).substr(start, end - start)) + "?=";
    start = end;
  }
  return out;
}

}  // namespace vok::mail
