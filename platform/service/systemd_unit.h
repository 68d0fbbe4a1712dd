#pragma once
// The systemd unit of a background program: written into a unit folder by "/is" and
// "/iss", removed by "/rs". The unit runs the program as a plain foreground process
// ("/exe") under the services' own system user (made by the install when missing),
// after and wanting the database's unit, stops it with SIGTERM (the program ends its
// cycle after the current step) and restarts it when it fails.
//
// The unit folder is $VOK_SYSTEMD_UNIT_DIR, else /etc/systemd/system; systemctl is
// $VOK_SYSTEMCTL, else "systemctl" on the path, and "none" skips it (a folder that no
// systemd reads, as in tests).
#include <string>
#include <vector>

#include "platform/service/service_identity.h"

namespace vok::service {

std::string unitFolder();

// The system user every unit runs as: $VOK_SERVICE_USER, else "vok". It owns only the
// folders the services write (logs, import, processed, error and output folders); the
// programs and their settings stay root's. An install makes it when it is missing
// (ensureSystemUser, platform/base/system_user.h).
std::string serviceUser();
std::string unitFileName(const ServiceIdentity& id);

// The unit's text for the program at `executable` (an absolute path) running in
// `workingFolder`. Empty when either path holds a character a unit file cannot carry
// (line breaks, quotes, backslashes, '%').
std::string unitFileText(const ServiceIdentity& id, const std::string& executable,
                         const std::string& workingFolder);

struct UnitResult {
  bool ok = false;
  std::string message;  // what was done, or why not
};

// Writes the unit file into `folder` (beside its name, then renamed, so systemd never
// reads half a file) and asks systemd to reload; with `start` it also enables and
// starts it.
UnitResult installUnit(const ServiceIdentity& id, const std::string& executable,
                       const std::string& workingFolder, const std::string& folder, bool start);
// Stops and disables the unit (when systemctl is in use) and deletes its file.
UnitResult removeUnit(const ServiceIdentity& id, const std::string& folder);

// Runs systemctl with `args` (no shell), waiting for it. True when it ended with 0, or
// when systemctl is switched off ("none").
bool runSystemctl(const std::vector<std::string>& args, std::string& problem);

}  // namespace vok::service
