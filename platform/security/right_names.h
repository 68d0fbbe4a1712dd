#pragma once
// A procedure's right names: up to 32, joined by '|' ("Access||Change|||...").
// The name at position n (0-based) is bit n of the rights mask; the first is "Access".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok::security {

inline constexpr int kMaxRights = 32;
inline constexpr std::uint32_t kAccessBit = 1u;
inline constexpr std::uint32_t kEveryRight = 0xFFFFFFFFu;

// The 32 names of a list (missing ones empty, names beyond 32 dropped, blanks cut).
std::vector<std::string> splitRightNames(std::string_view list);

// The list of 32 names: the names given, then empty ones (31 separators in all).
std::string joinRightNames(const std::vector<std::string>& names);

// The bit of `right` in `list` (names compare without case); 0 when it is not named.
// "Access" is bit 0 even when the list is empty.
std::uint32_t rightBit(std::string_view list, std::string_view right);

}  // namespace vok::security
