#pragma once
// The matching rule of refresh lists ("|INV|INV_FOJ|": table labels in capitals, each
// between bars, the bars shared between neighbours).
#include <string>
#include <string_view>

namespace vok::net {

inline constexpr std::size_t kMaxRefreshList = 1024;  // characters used on receipt

// True when a window watching `watched` must refresh for the received list: when either
// list is blank (a blank list stands for every table), or when one segment of the
// received list (a label with its two bars) occurs in the watch list. A received list
// that does not begin with a bar matches nothing.
bool refreshMatches(std::string_view received, std::string_view watched);

}  // namespace vok::net
