#pragma once
// Names shared by the close-down server and its client.
#include <optional>
#include <string>

namespace vok::net {

inline constexpr const char* kCloseDownService = "NetCloseAppvok";
// The SYSTABLE setting that holds the shared secret of close-down and warning requests.
// It is created empty; while it is empty every request is refused.
inline constexpr const char* kCloseDownSecretSetting = "Remote Close Down Secret";

// The secret with trailing blanks cut; nullopt when the setting cannot be read.
std::optional<std::string> closeDownSecret();

// The database server's clock, seconds since 1970.
long long serverClock();

}  // namespace vok::net
