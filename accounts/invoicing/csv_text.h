#pragma once
// CSV fields as RFC 4180 writes them: a field holding a comma, a double quote or a line
// break is enclosed in double quotes with its quotes doubled; `quoted` encloses it always.
#include <string>
#include <vector>

namespace vok::invoicing {

std::string csvField(const std::string& text, bool quoted = false);
std::string csvLine(const std::vector<std::string>& fields);  // fields already made, joined by commas

}  // namespace vok::invoicing
