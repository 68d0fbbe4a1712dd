/*
 * Stateless string helpers that turn values into markup, URL and element id text, plus an equality
 * test for secrets.
 */
#include "platform/web/html.h"

#include "platform/base/text_util.h"

namespace vok::web {

std::string escapeHtml(std::string_view text) { return escapeMarkup(text); }

std::string urlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so a byte above 127 shifts to an index of 8 to 15, not a negative one.
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High four bits first: a space (32) becomes %20.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string noColon(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ':')
      out += "__";
    else
      out += c;
  }
  return out;
}

std::string divisionId(std::string_view name) { return lowerAscii(noColon(name)) + "_div"; }

// The result points into the caller's text, which must outlive it.
std::string_view clipRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool sameSecret(std::string_view a, std::string_view b) {
  // Two empty secrets do not match either, so an unset one equals nothing.
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace vok::web
