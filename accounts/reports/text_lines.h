#pragma once
// Text laid out as lines of at most a number of characters: broken at line ends and
// between words (a word longer than a line is cut), trailing blanks dropped.
#include <cstddef>
#include <string>
#include <vector>

namespace vok::accounts {

std::vector<std::string> wrapText(const std::string& text, std::size_t width);

}  // namespace vok::accounts
