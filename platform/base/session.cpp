/*
 * Keeps the one program-wide session, built on first use, and answers rights questions through a
 * look-up function that is installed at run time.
 */
#include "platform/base/session.h"

namespace vok {

namespace {
std::atomic<RightsLookup> rightsLookup{nullptr};
}  // namespace

Session& programSession() {
  static Session session;
  return session;
}

void setRightsLookup(RightsLookup lookup) { rightsLookup = lookup; }

std::uint32_t Session::allowed(std::string_view procedure) const {
  // Each atomic is read once into a local, so the test and the call below use the same values even
  // if another thread changes them in between.
  const RightsLookup lookup = rightsLookup;
  const std::int32_t handle = loginHandle_;
  return lookup && handle != 0 ? lookup(handle, procedure) : 0;
}

void Session::clear() {
  loginHandle_ = 0;
  LOGIN_ID = "";
  LOGIN_NAME = "";
  LOGIN_BRANCH = "";
  LOGIN_EMAIL_ADDR = "";
}

}  // namespace vok
