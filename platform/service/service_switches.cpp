/*
 * Sorts the arguments into the shared switches and the rest, which keep their order and spelling
 * for numberSwitch() and the program.
 */
#include "platform/service/service_switches.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace vok::service {

namespace {
std::string lowered(std::string text) {
  // Taken as unsigned char because tolower() is undefined for negative values other than EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}
}  // namespace

ServiceSwitches parseServiceSwitches(int argc, const char* const* argv) {
  ServiceSwitches out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    const std::string word = lowered(arg);
    // The last action given wins: "/is /rs" removes the unit. "/exe" sets a flag and leaves the
    // action alone.
    if (word == "/iss")
      out.action = ServiceAction::InstallAndStart;
    else if (word == "/is")
      out.action = ServiceAction::Install;
    else if (word == "/rs")
      out.action = ServiceAction::Remove;
    else if (word == "/silent")
      out.silent = true;
    else if (word == "/exe")
      out.exe = true;
    else
      out.others.push_back(arg);
  }
  return out;
}

int numberSwitch(const ServiceSwitches& switches, const std::string& name, int fallback) {
  const std::string prefix = "/" + name + "=";
  // The first match counts, in exact case; "/seconds=5" gives 5 and "/seconds=" gives 0, not the
  // fallback.
  for (const auto& o : switches.others)
    if (o.rfind(prefix, 0) == 0) return std::atoi(o.c_str() + prefix.size());
  return fallback;
}

}  // namespace vok::service
