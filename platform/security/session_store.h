#pragma once
// Login sessions (SECSESSION). A session is named by its handle (a random positive
// 32-bit number the program passes around, as the kit's callers expect) and proven by a
// random token that only the process that logged in holds: a handle read off another
// machine's screen is worth nothing without it. Sessions unseen for longer than the
// expiry are dead (the program crashed or the machine went away).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vok::security {

using LoginHandle = std::int32_t;  // 0 = nobody logged in

struct SessionRow {
  LoginHandle handle = 0;
  std::uint32_t operatorId = 0;
  std::string host;
  std::string program;
  long long pid = 0;
  long long loginAt = 0;
  long long lastSeen = 0;
  bool locked = false;
};

class SessionStore {
 public:
  // Seconds without a keep-alive after which a session is dead (default ten minutes).
  static void setExpirySeconds(long long seconds);
  static long long expirySeconds();

  // A new session for `operatorId`; 0 when it cannot be written.
  LoginHandle open(std::uint32_t operatorId, const std::string& program);
  // The live session `handle` of this process (token checked, expiry checked, and its
  // last-seen time brought forward); nullopt otherwise.
  std::optional<SessionRow> check(LoginHandle handle);
  bool setLocked(LoginHandle handle, bool locked);
  void close(LoginHandle handle);
  // Live sessions of every program, oldest login first.
  std::vector<SessionRow> live();
  // Deletes sessions dead for longer than the expiry.
  void purgeDead();

  // The tokens of this process's sessions (for the process, not for callers).
  static std::optional<std::string> tokenOf(LoginHandle handle);
  // Who opened this process's session `handle` and from which program, kept until it is
  // closed (also once it has expired, so that its operator can continue it).
  struct Opened {
    std::uint32_t operatorId = 0;
    std::string program;
  };
  static std::optional<Opened> openedHere(LoginHandle handle);

 private:
  struct Local {
    std::string token;
    Opened opened;
  };
  static std::mutex mutex_;
  static std::unordered_map<LoginHandle, Local> sessions_;
};

// The machine's name, for session and peer rows.
std::string hostName();

}  // namespace vok::security
