#pragma once
// Looking for a piece of a page's text, shared by the web tests (one definition, so the
// unity build may put any two of them in one batch).
#include <string>

inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
