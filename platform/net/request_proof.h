#pragma once
// Proof that a warning or close-down request comes from someone who knows the shared
// secret: an HMAC-SHA256 (key: SHA-256 of the secret) over the whole request, which
// carries the service, the target copy, the sending time and a random nonce. A request
// older or newer than the window, or one whose nonce was seen before, is refused, so a
// recorded request cannot be played again.
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vok::net {

inline constexpr long long kProofWindowSeconds = 30;

struct CloseRequest {
  std::string kind;         // "WARN" or "CLOSE"
  std::string service;      // e.g. NetCloseAppvok
  std::string target;       // the copy's net name; empty for every copy
  std::string text;         // the message to show
  long long timestamp = 0;  // seconds since 1970, the database server's clock
  std::string nonce;        // 32 hex characters
};

enum class ProofResult { Ok, NoSecret, Malformed, BadProof, Stale, Replayed };
const char* proofText(ProofResult r);

// The request as sent, proof included. A fresh nonce is drawn when `r.nonce` is empty.
std::string signRequest(CloseRequest r, std::string_view secret);

// Remembers the nonces of the accepted requests of the last window.
class ReplayGuard {
 public:
  // False when `nonce` was seen within the window; otherwise remembers it.
  bool fresh(const std::string& nonce, long long timestamp, long long now);

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, long long> seen_;
};

// Checks `payload` against `secret` at time `now`; on Ok the request is in `out`.
ProofResult checkRequest(std::string_view payload, std::string_view secret, long long now, ReplayGuard& guard,
                         CloseRequest& out);

}  // namespace vok::net
