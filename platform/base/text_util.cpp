/*
 * Byte-based helpers for trimming, slicing, searching, comparing and escaping text, with a group
 * that steps through UTF-8. The UTF-8 functions all rest on characterBytes: validUtf8 stops at the
 * first malformed byte, while the counting and cutting functions take such a byte as one character
 * and go on. No function keeps state between calls.
 */
#include "platform/base/text_util.h"

#include <algorithm>

namespace vok {

std::string clip(std::string_view text) {
  // Only blanks are trimmed; a tab or line break at the end stays.
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string left(std::string_view text) { return left(text, text.size()); }

std::string left(std::string_view text, std::size_t width) {
  const auto first = text.find_first_not_of(' ');
  std::string out(first == std::string_view::npos ? std::string_view() : text.substr(first));
  // Both cuts and pads: "  ab" at width 4 becomes "ab  ", at width 1 it becomes "a". Text of
  // blanks alone gives `width` blanks.
  out.resize(width, ' ');
  return out;
}

std::string sub(std::string_view text, long long start, long long length) {
  const auto size = static_cast<long long>(text.size());
  // With 5 characters, -1 becomes 5 and -7 becomes -1, which the next step handles.
  if (start < 0) start = size + start + 1;
  if (start < 1) {
    // Positions before the text do not exist: keep only the overlapping part.
    length -= 1 - start;
    start = 1;
  }
  if (length <= 0 || start > size) return {};
  const long long from = start - 1;
  // Limits the count by what is left of the text, without adding `from` and `length`, whose sum
  // could overflow.
  const long long count = std::min(length, size - from);
  return std::string(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count)));
}

std::size_t instring(std::string_view needle, std::string_view haystack, std::size_t step,
                     std::size_t start) {
  if (needle.empty()) return 0;
  step = std::max<std::size_t>(step, 1);
  // Runs only while the whole needle still fits, which also keeps compare inside the haystack. A
  // match between two steps is passed over: "ANF" in "JANFEB" with step 3 gives 0, as only
  // positions 1 and 4 are tried.
  for (std::size_t position = std::max<std::size_t>(start, 1);
       position + needle.size() - 1 <= haystack.size(); position += step) {
    if (haystack.compare(position - 1, needle.size(), needle) == 0) return (position - 1) / step + 1;
  }
  return 0;
}

namespace {

// Bytes of the well-formed character at the front of `text`, 0 when there is none.
std::size_t characterBytes(std::string_view text) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t size = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    // A continuation byte, 0xC0, 0xC1 or anything above 0xF4 cannot start a character.
    return 0;
  }
  // The size test comes first, so a character cut off at the end is refused before its missing
  // bytes are read.
  if (text.size() < size || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < size; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return size;
}

}  // namespace

bool validUtf8(std::string_view text) noexcept {
  while (!text.empty()) {
    const std::size_t n = characterBytes(text);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

std::size_t utf8Length(std::string_view text) noexcept {
  std::size_t count = 0;
  while (!text.empty()) {
    // Taking at least one byte keeps the loop moving on malformed text. The two bytes E2 82, the
    // start of an unfinished three-byte character, count as two.
    text.remove_prefix(std::max<std::size_t>(characterBytes(text), 1));
    ++count;
  }
  return count;
}

std::size_t utf8PrefixBytes(std::string_view text, std::size_t chars) noexcept {
  std::size_t bytes = 0;
  // Stops at whichever runs out first: for C3 A9 61, one character takes 2 bytes and five
  // characters take all 3.
  for (; chars > 0 && bytes < text.size(); --chars)
    bytes += std::max<std::size_t>(characterBytes(text.substr(bytes)), 1);
  return bytes;
}

std::string_view utf8Cut(std::string_view text, std::size_t chars) noexcept {
  return text.substr(0, utf8PrefixBytes(text, chars));
}

std::weak_ordering comparePadded(std::string_view a, std::string_view b) noexcept {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  // The rest of the longer text is compared against blanks.
  const std::string_view rest = a.size() > b.size() ? a.substr(common) : b.substr(common);
  // Tells which side owns the rest. For equal lengths the rest is empty and the value has no
  // effect.
  const int direction = a.size() > b.size() ? 1 : -1;
  for (const char c : rest) {
    const auto x = static_cast<unsigned char>(c);
    // The first non-blank byte decides, and it may sort below a blank: "ABC" is greater than "AB",
    // but "AB" followed by a tab is less than "AB".
    if (x != ' ')
      return (x > ' ') == (direction > 0) ? std::weak_ordering::greater : std::weak_ordering::less;
  }
  return std::weak_ordering::equivalent;
}

std::string escapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  // A single pass over the input, so the '&' of an entity just written is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string quoteCsv(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // The text a"b comes out as "a""b"; commas and line breaks need no change inside the quotes.
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace vok
