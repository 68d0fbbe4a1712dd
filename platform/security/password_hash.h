#pragma once
// Password hashing with Argon2id (libsodium's string format, which carries the salt and
// the cost parameters, so a hash made today still verifies after the costs are raised).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vok::security {

// The hash of `password`; empty when hashing failed (out of memory).
std::string hashPassword(std::string_view password);

// True when `password` matches `hash`. An empty or malformed hash never matches.
bool verifyPassword(std::string_view hash, std::string_view password);

// True when `hash` was made with other costs than today's and should be made again.
bool hashNeedsRehash(std::string_view hash);

// What a new hash costs: Argon2id passes and memory in bytes. Programs keep the
// interactive costs; a test that is not about the cost lowers them for its own process,
// since many logins at 64 MiB each make a slow test under the sanitizers.
struct HashCost {
  unsigned long long passes = 0;
  std::size_t memory = 0;
};
HashCost interactiveHashCost();
HashCost lowestHashCost();
HashCost hashCost();
void setHashCost(HashCost cost);

// The rule for new passwords: at least 8 characters, not only blanks.
bool acceptablePassword(std::string_view password);

// Random bytes as lower-case hex (2 * bytes characters).
std::string randomHex(std::size_t bytes);

// A random number in 1 .. 2^31-1.
std::int32_t randomHandle();

// Starts libsodium once per process; false when it cannot start.
bool sodiumReady();

}  // namespace vok::security
