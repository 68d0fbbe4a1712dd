#pragma once
// The headers every reply of a portal carries, whoever sends it (the portal, or the front
// server for a file of the web folder): a strict content security policy (scripts only
// from the site's own files, no framing), no type guessing, no framing, no referrer to
// other sites.
#include <utility>

namespace vok::web {

inline constexpr std::pair<const char*, const char*> kSecurityHeaders[] = {
    {"Content-Security-Policy",
     "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
     "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "same-origin"},
};

}  // namespace vok::web
