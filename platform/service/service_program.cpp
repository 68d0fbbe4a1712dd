/*
 * Turns a command line into either a change of the systemd unit or one guarded run of the
 * program's body. serviceMain() handles the unit switches first and returns, without taking the
 * lock, so they also work while another copy runs. A run takes the lock before it changes the
 * folder or the signal handling, so a refused copy ends with neither touched.
 */
#include "platform/service/service_program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/service/instance_lock.h"
#include "platform/service/stop_signal.h"
#include "platform/service/systemd_unit.h"

namespace vok::service {

std::string programPath() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string programFolder() {
  if (const char* v = std::getenv("VOK_SERVICE_HOME"); v && *v) return v;
  return std::filesystem::path(programPath()).parent_path().string();
}

void tell(const ServiceSwitches& switches, const std::string& text) {
  if (switches.silent) return;
  std::fprintf(stdout, "%s\n", text.c_str());
  std::fflush(stdout);
}

UnitResult changeUnit(const ServiceIdentity& id, ServiceAction action) {
  if (action == ServiceAction::Remove) return removeUnit(id, unitFolder());
  return installUnit(id, programPath(), programFolder(), unitFolder(),
                     action == ServiceAction::InstallAndStart);
}

int serviceMain(const ServiceIdentity& id, int argc, const char* const* argv,
                const std::function<int(const ServiceSwitches&)>& body) {
  const ServiceSwitches switches = parseServiceSwitches(argc, argv);
  switch (switches.action) {
    case ServiceAction::InstallAndStart:
    case ServiceAction::Install:
    case ServiceAction::Remove: {
      const UnitResult r = changeUnit(id, switches.action);
      tell(switches, r.message);
      return r.ok ? 0 : 1;
    }
    case ServiceAction::Run:
      break;
  }
  // A local of serviceMain(), so the lock is held until the body has returned.
  InstanceLock lock;
  if (!lock.acquire(lockFolder(), id.name)) {
    tell(switches, id.displayName + " is already running (lock " + lock.path() + ").");
    return 3;
  }
  std::error_code ec;
  // With an error code a folder that cannot be entered does not throw; the run goes on in the
  // folder it was started from.
  std::filesystem::current_path(programFolder(), ec);
  StopSignal::install();
  return body(switches);
}

}  // namespace vok::service
