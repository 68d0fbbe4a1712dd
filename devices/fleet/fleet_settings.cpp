/*
 * Moves the connection settings between the ini file and a FleetSettings, in which the numeric and
 * switch keys fall back to defaults when unreadable. Reading also decides whether the stored
 * password may be used; that decision travels in passwordRefused, which writing consults later.
 * The struct from a read should therefore be the one edited and written back.
 */
#include "devices/fleet/fleet_settings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <exception>

#include "platform/base/ini_file.h"
#include "platform/base/text_util.h"

namespace vok::devices {

namespace {
constexpr const char* kSection = "NetSimpleClient";

// Accepts only a whole decimal number once clipped: "400" gives 400, while "400x" or blank text
// gives the fallback.
int number(const std::string& text, int fallback) {
  const std::string t = clip(text);
  if (t.empty()) return fallback;
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  return end && *end == '\0' ? static_cast<int>(v) : fallback;
}
}  // namespace

bool FleetSettings::complete() const {
  return !clip(server).empty() && portNumber() > 0 && !clip(loginId).empty() && !clip(loginPassword).empty();
}

// Returns 0 for anything outside 1 to 65535, so "70000" or "abc" makes complete() false.
int FleetSettings::portNumber() const {
  const int p = number(port, 0);
  return p > 0 && p < 65536 ? p : 0;
}

std::string fleetSettingsPath() { return "netdemo.ini"; }

FleetSettings readFleetSettings(const std::string& path) {
  FleetSettings s;
  IniFile ini(path);
  s.server = clip(ini.fetch(kSection, "Server", ""));
  s.port = clip(ini.fetch(kSection, "Port", "0"));
  s.autoAddCrLf = number(ini.fetch(kSection, "AutoAddCRLF", "1"), 1) != 0;
  s.asynchronousOpen = number(ini.fetch(kSection, "AsynchronousOpen", "1"), 1) != 0;
  s.asynchronousTimeOut = number(ini.fetch(kSection, "AsynchronousTimeOut", "400"), 400);
  s.inActiveTimeOut = number(ini.fetch(kSection, "InActiveTimeOut", "9000"), 9000);
  s.useSsl = number(ini.fetch(kSection, "UseSSL", "0"), 0) != 0;
  s.loginId = clip(ini.fetch(kSection, "LoginID", ""));
  const std::string password = clip(ini.fetch(kSection, "LoginPassword", ""));
  struct stat st {};
  if (!password.empty()) {
    // No group or other permission bit may be set: mode 0600 passes, 0640 leaves 040 and is
    // refused. A failed stat refuses too, and the empty password then keeps complete() false.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) == 0)
      s.loginPassword = password;
    else
      s.passwordRefused = true;
  }
  return s;
}

// The handler covers the whole body, so an exception from the ini file becomes false.
bool writeFleetSettings(const std::string& path, const FleetSettings& s) try {
  IniFile ini(path);
  ini.setOwnerOnly(true);
  ini.update(kSection, "Server", s.server);
  ini.update(kSection, "Port", s.port);
  ini.update(kSection, "AutoAddCRLF", s.autoAddCrLf ? "1" : "0");
  ini.update(kSection, "AsynchronousOpen", s.asynchronousOpen ? "1" : "0");
  ini.update(kSection, "AsynchronousTimeOut", std::to_string(s.asynchronousTimeOut));
  ini.update(kSection, "InActiveTimeOut", std::to_string(s.inActiveTimeOut));
  ini.update(kSection, "UseSSL", s.useSsl ? "1" : "0");
  ini.update(kSection, "LoginID", s.loginId);
  // A refused password stays in the file as it was; only a taken one is written back.
  if (!s.passwordRefused) ini.update(kSection, "LoginPassword", s.loginPassword);
  return true;
} catch (const std::exception&) {
  return false;
}

}  // namespace vok::devices
