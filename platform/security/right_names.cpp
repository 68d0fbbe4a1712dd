/*
 * Turns a '|' separated list into 32 fixed positions and back, and finds the mask bit of a name
 * from its position.
 */
#include "platform/security/right_names.h"

#include <cctype>

#include "platform/base/same_text.h"

namespace vok::security {

namespace {
bool sameName(std::string_view a, std::string_view b) { return sameTextIgnoringCase(a, b); }

std::string trimmed(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}
}  // namespace

std::vector<std::string> splitRightNames(std::string_view list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (names.size() < kMaxRights) {
    auto bar = list.find('|', start);
    // Empty names keep their place: "Access||Change" puts Change at position 2, so its bit is 4.
    names.push_back(trimmed(list.substr(start, bar == std::string_view::npos ? list.npos : bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  names.resize(kMaxRights);
  return names;
}

std::string joinRightNames(const std::vector<std::string>& names) {
  std::string out;
  for (int i = 0; i < kMaxRights; ++i) {
    if (i) out += '|';
    if (static_cast<std::size_t>(i) < names.size()) out += trimmed(names[i]);
  }
  return out;
}

std::uint32_t rightBit(std::string_view list, std::string_view right) {
  std::string wanted = trimmed(right);
  // An empty name would otherwise match the first unused position and yield its bit.
  if (wanted.empty()) return 0;
  auto names = splitRightNames(list);
  for (int i = 0; i < kMaxRights; ++i)
    if (sameName(names[i], wanted)) return 1u << i;
  // Reached only when the list does not name the right; where a name occurs twice, the first
  // position wins.
  return sameName(wanted, "Access") ? kAccessBit : 0u;
}

}  // namespace vok::security
