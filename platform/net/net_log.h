#pragma once
// Where the network parts write what they refused and why (standard error until the
// program plugs in its log). Secrets and proofs are never written.
#include <functional>
#include <string_view>

namespace vok::net {

void setNetLog(std::function<void(std::string_view)> log);
void netLog(std::string_view line);

}  // namespace vok::net
