/*
 * Makes and checks password hashes and draws random values, all through libsodium. Functions that
 * call into the library ask sodiumReady first and give an empty, false or zero result when it
 * cannot start. The cost pair kept here applies to new hashes and to hashNeedsRehash, while
 * verifying takes the cost from the hash itself.
 */
#include "platform/security/password_hash.h"

#include <sodium.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace vok::security {

namespace {
// Interactive costs: a login waits a fraction of a second, a guessing attacker with
// the table pays the same per guess and 64 MiB of memory.
constexpr unsigned long long kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
std::atomic<unsigned long long> costPasses{kOps};
std::atomic<std::size_t> costMemory{kMem};
}  // namespace

HashCost interactiveHashCost() { return {kOps, kMem}; }

HashCost lowestHashCost() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

HashCost hashCost() { return {costPasses.load(), costMemory.load()}; }

void setHashCost(HashCost cost) {
  costPasses = cost.passes;
  costMemory = cost.memory;
}

bool sodiumReady() {
  // The static runs sodium_init once, even with several threads arriving together, and keeps the
  // result, a failure included. The library returns 1 when it was already started, so anything
  // from 0 up is good.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string hashPassword(std::string_view password) {
  if (!sodiumReady()) return {};
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), costPasses.load(), costMemory.load()) != 0)
    return {};
  // The library ends its text with a null, where the string stops. Each call draws a new salt, so
  // the same password gives a different hash every time.
  return out;
}

bool verifyPassword(std::string_view hash, std::string_view password) {
  // crypto_pwhash_STRBYTES includes the ending null, so a hash of that length or more cannot be
  // valid.
  if (!sodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  std::string h(hash);  // the library needs a terminated string
  return crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

bool hashNeedsRehash(std::string_view hash) {
  if (!sodiumReady()) return false;
  std::string h(hash);
  // The library answers 1 for other costs and -1 for text it cannot parse; both count as needing a
  // new hash.
  return crypto_pwhash_str_needs_rehash(h.c_str(), costPasses.load(), costMemory.load()) != 0;
}

bool acceptablePassword(std::string_view password) {
  return password.size() >= 8 && password.find_first_not_of(' ') != std::string_view::npos;
}

std::string randomHex(std::size_t bytes) {
  if (!sodiumReady()) return {};
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes an ending null, hence the extra place that pop_back removes: 16
  // bytes need 33 and return 32.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

std::int32_t randomHandle() {
  if (!sodiumReady()) return 0;
  // The draw is 0 to 2147483645, so adding 1 gives 1 to 2147483646 and leaves 0 to mean failure.
  return static_cast<std::int32_t>(randombytes_uniform(0x7FFFFFFFu - 1u) + 1u);
}

}  // namespace vok::security
