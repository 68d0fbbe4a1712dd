/*
 * Builds and checks signed requests. signRequest() joins the fields with a separator byte behind a
 * fixed prefix and appends the HMAC of that whole text in hex. checkRequest() takes it apart and
 * tests in a fixed order: secret, form, proof, time window, nonce. The nonce comes last, so a
 * payload without a valid proof never enters the guard's memory.
 */
#include "platform/net/request_proof.h"

#include <sodium.h>

#include <vector>

#include "platform/security/password_hash.h"

namespace vok::net {

namespace {

constexpr char kPrefix[] = "CLOSEDOWN\n";
constexpr char kSep = '\x1f';

// A separator inside a field would shift the fields after it when the receiver splits them, so it
// becomes a space before signing.
std::string fieldText(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == kSep) c = ' ';
  return out;
}

std::string macHex(std::string_view body, std::string_view secret) {
  unsigned char key[crypto_auth_hmacsha256_KEYBYTES];
  // Hashing turns a secret of whatever length into the fixed key size the HMAC takes; macMatches()
  // must derive the key in the same way.
  crypto_hash_sha256(key, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(body.data()), body.size(), key);
  sodium_memzero(key, sizeof key);
  char hex[crypto_auth_hmacsha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
  return hex;
}

bool macMatches(std::string_view body, std::string_view secret, std::string_view hex) {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  std::size_t len = 0;
  // Only exactly 64 hex digits, the 32 bytes of the MAC, get as far as the comparison.
  if (hex.size() != sizeof mac * 2 ||
      sodium_hex2bin(mac, sizeof mac, hex.data(), hex.size(), nullptr, &len, nullptr) != 0 ||
      len != sizeof mac)
    return false;
  unsigned char key[crypto_auth_hmacsha256_KEYBYTES];
  crypto_hash_sha256(key, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
  // The library compares in constant time, so the duration does not tell how many bytes were
  // right.
  bool ok = crypto_auth_hmacsha256_verify(mac, reinterpret_cast<const unsigned char*>(body.data()),
                                          body.size(), key) == 0;
  sodium_memzero(key, sizeof key);
  return ok;
}

// Empty fields are kept, so a request with an empty target still splits into its full number of
// parts.
std::vector<std::string_view> split(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    auto at = s.find(kSep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? s.npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

const char* proofText(ProofResult r) {
  switch (r) {
    case ProofResult::Ok:
      return "accepted";
    case ProofResult::NoSecret:
      return "no shared secret is set (SYSTABLE setting), so no request can be trusted";
    case ProofResult::Malformed:
      return "malformed request";
    case ProofResult::BadProof:
      return "the proof of the shared secret is wrong";
    case ProofResult::Stale:
      return "the request is outside the time window";
    case ProofResult::Replayed:
      return "the request was received before (replay)";
  }
  return "";
}

std::string signRequest(CloseRequest r, std::string_view secret) {
  security::sodiumReady();
  if (r.nonce.empty()) r.nonce = security::randomHex(16);
  std::string body = kPrefix + fieldText(r.kind) + kSep + fieldText(r.service) + kSep + fieldText(r.target) +
                     kSep + std::to_string(r.timestamp) + kSep + fieldText(r.nonce) + kSep +
                     fieldText(r.text);
  return body + kSep + macHex(body, secret);
}

bool ReplayGuard::fresh(const std::string& nonce, long long timestamp, long long now) {
  std::lock_guard lock(mutex_);
  // An entry is dropped once its timestamp is more than 60 seconds old; checkRequest() already
  // refuses a request as stale after 30, so the nonce is no longer needed by then.
  for (auto it = seen_.begin(); it != seen_.end();)
    it = it->second < now - 2 * kProofWindowSeconds ? seen_.erase(it) : std::next(it);
  // emplace() leaves an existing entry alone and reports false, which is the replay case.
  return seen_.emplace(nonce, timestamp).second;
}

ProofResult checkRequest(std::string_view payload, std::string_view secret, long long now, ReplayGuard& guard,
                         CloseRequest& out) {
  if (secret.empty()) return ProofResult::NoSecret;
  if (payload.rfind(kPrefix, 0) != 0) return ProofResult::Malformed;
  // The hex proof contains no separator, so the last one marks where the signed body ends.
  auto lastSep = payload.rfind(kSep);
  if (lastSep == std::string_view::npos) return ProofResult::Malformed;
  std::string_view body = payload.substr(0, lastSep);
  auto parts = split(body.substr(sizeof kPrefix - 1));
  // The parts are kind, service, target, timestamp, nonce and text, in the order signRequest()
  // writes them.
  if (parts.size() != 6) return ProofResult::Malformed;
  if (!security::sodiumReady() || !macMatches(body, secret, payload.substr(lastSep + 1)))
    return ProofResult::BadProof;
  long long ts = 0;
  // stoll throws when the text does not start with a number or the number does not fit.
  try {
    ts = std::stoll(std::string(parts[3]));
  } catch (...) {
    return ProofResult::Malformed;
  }
  // With now at 1000, timestamps from 970 to 1030 pass, which leaves room for a sender slightly
  // ahead.
  if (ts < now - kProofWindowSeconds || ts > now + kProofWindowSeconds) return ProofResult::Stale;
  // The request is filled in before the nonce is checked, so callers may use it only when the
  // result is Ok.
  out = {std::string(parts[0]), std::string(parts[1]), std::string(parts[2]), std::string(parts[5]), ts,
         std::string(parts[4])};
  if (out.nonce.size() < 16 || !guard.fresh(out.nonce, ts, now)) return ProofResult::Replayed;
  return ProofResult::Ok;
}

}  // namespace vok::net
