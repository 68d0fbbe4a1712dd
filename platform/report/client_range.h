#pragma once
// The client-code range of a selection window: both ends blank select every client
// (the upper end becomes "zzzzzzzzzz"); a blank upper end selects the lower code alone.
#include <string>

namespace vok::report {

void normaliseClientRange(std::string& from, std::string& to);

}  // namespace vok::report
