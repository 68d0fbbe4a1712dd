/*
 * Completes the upper end in place, counting empty or all-space text as blank and never changing
 * the lower.
 */
#include "platform/report/client_range.h"

namespace vok::report {

namespace {
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
}  // namespace

void normaliseClientRange(std::string& from, std::string& to) {
  if (!blank(to)) return;
  to = blank(from) ? std::string("zzzzzzzzzz") : from;
}

}  // namespace vok::report
