#pragma once
// The command-line switches every background program understands: "/iss" installs and
// starts its systemd unit, "/is" installs it, "/rs" removes it; "/exe" or no switch runs
// the program in the foreground; "/silent" keeps messages off the terminal (they still
// reach the log). Switches are matched without regard to case; anything else is kept
// for the program.
#include <string>
#include <vector>

namespace vok::service {

enum class ServiceAction { Run, InstallAndStart, Install, Remove };

struct ServiceSwitches {
  ServiceAction action = ServiceAction::Run;
  bool silent = false;
  bool exe = false;                 // "/exe": run in the foreground, as the unit does
  std::vector<std::string> others;  // arguments that are not service switches
};

ServiceSwitches parseServiceSwitches(int argc, const char* const* argv);

// The number of a program's own "/name=N" switch ("/seconds=5"); `fallback` without one.
int numberSwitch(const ServiceSwitches& switches, const std::string& name, int fallback);

}  // namespace vok::service
