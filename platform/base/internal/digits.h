#pragma once
// Small helpers for writing and reading fixed-width digit fields, shared by
// the date, time and picture code. Not part of the public API.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vok::internal {

// Appends value (>= 0) zero-padded to at least width digits.
inline void appendDigits(std::string& out, long long value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width)
    out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  out += digits;
}

inline std::string padded(long long value, int width) {
  std::string out;
  appendDigits(out, value, width);
  return out;
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Value of a run of digits (all characters must be digits, at most 9).
inline std::optional<int> digitsValue(std::string_view s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : s) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

inline std::string_view trimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

}  // namespace vok::internal
