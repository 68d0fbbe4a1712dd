#pragma once
// Who the work is done for: the login, its branch and its rights.
//
// The desktop has one login, made at start-up and held by every procedure thread
// (programSession(); `GLO.LOGIN_ID` and the other login globals name its fields, and
// the login kit keeps the program's login handle in it). A web request holds a session
// of its own (the web kit's request context): a portal never reads the program's login,
// and no request's login stays behind on a thread the server reuses.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/base/fixed_text.h"

namespace vok {

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The login kit's handle of an operator's login; 0 for none (web users have none).
  std::int32_t loginHandle() const { return loginHandle_; }
  void setLoginHandle(std::int32_t handle) { loginHandle_ = handle; }

  Text<12> LOGIN_ID;
  Text<30> LOGIN_NAME;
  Text<3> LOGIN_BRANCH;
  Text<60> LOGIN_EMAIL_ADDR;

  bool loggedIn() const { return loginHandle_ != 0 || !LOGIN_ID.empty(); }
  // The rights mask of this login on `procedure` (bit 0 "Access"), as the installed
  // rights look-up gives it; 0 without a login or a look-up.
  std::uint32_t allowed(std::string_view procedure) const;
  void clear();

 private:
  std::atomic<std::int32_t> loginHandle_{0};
};

// The desktop program's login.
Session& programSession();

// How a login handle's rights are found (the login kit installs it).
using RightsLookup = std::uint32_t (*)(std::int32_t loginHandle, std::string_view procedure);
void setRightsLookup(RightsLookup lookup);

}  // namespace vok
