#pragma once
// Password hashing with Argon2id (libsodium's string format, which carries the salt and
// the cost parameters, so a hash made today still verifies after the costs are raised).
#include <string>
#include <string_view>

namespace vok::security {

// The hash of `password`; empty when hashing failed (out of memory).
std::string hashPassword(std::string_view password);

// True when `password` matches `hash`. An empty or malformed hash never matches.
bool verifyPassword(std::string_view hash, std::string_view password);

// True when `hash` was made with other costs than today's and should be made again.
bool hashNeedsRehash(std::string_view hash);

// The rule for new passwords: at least 8 characters, not only blanks.
bool acceptablePassword(std::string_view password);

// Random bytes as lower-case hex (2 * bytes characters).
std::string randomHex(std::size_t bytes);

// A random number in 1 .. 2^31-1.
std::int32_t randomHandle();

// Starts libsodium once per process; false when it cannot start.
bool sodiumReady();

}  // namespace vok::security
