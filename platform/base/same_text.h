#pragma once
// Names compared as the database compares codes and column names: the same letters
// in any case (ASCII), nothing else ignored.
#include <cctype>
#include <string_view>

namespace vok {

inline bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace vok
