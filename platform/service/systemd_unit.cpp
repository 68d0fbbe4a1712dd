/*
 * Composes a systemd unit's text, places it in a folder and drives systemctl to load, start, stop
 * and forget it. An install validates the text, writes a temporary file, renames it, reloads
 * systemd, makes the service user and at last enables the unit; a removal stops the unit before
 * its file goes. Both report through a UnitResult, whose message tells how far the work came. The
 * environment settings are read again at each use, so nothing is cached between calls.
 */
#include "platform/service/systemd_unit.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/base/system_user.h"

namespace vok::service {

namespace {

// Refuses empty text and characters that could end the line, close the quoted ExecStart path or
// begin a systemd specifier ('%'). Blanks pass, and so do bytes from 0x80 up, as in UTF-8 paths;
// as plain signed chars those would be negative and fall under the 0x20 test.
bool unitSafe(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '%' || c == '\'') return false;
  return true;
}

std::string systemctlProgram() {
  const char* v = std::getenv("VOK_SYSTEMCTL");
  return v && *v ? v : "systemctl";
}

}  // namespace

std::string serviceUser() {
  const char* v = std::getenv("VOK_SERVICE_USER");
  return v && *v ? v : "vok";
}

std::string unitFolder() {
  const char* v = std::getenv("VOK_SYSTEMD_UNIT_DIR");
  return v && *v ? v : "/etc/systemd/system";
}

std::string unitFileName(const ServiceIdentity& id) { return id.name + ".service"; }

std::string unitFileText(const ServiceIdentity& id, const std::string& executable,
                         const std::string& workingFolder) {
  const std::string user = serviceUser();
  // unitSafe() refuses empty text, so it has to stand before front(), which needs at least one
  // character. Of the identity's texts checked here, afterUnits alone may be empty.
  if (!unitSafe(executable) || !unitSafe(workingFolder) || executable.front() != '/' ||
      workingFolder.front() != '/' || !unitSafe(id.description) || !unitSafe(id.databaseUnit) ||
      (!id.afterUnits.empty() && !unitSafe(id.afterUnits)) || !systemUserNameSafe(user))
    return {};
  std::string t;
  t += "[Unit]\n";
  t += "Description=" + id.description + "\n";
  const std::string others = id.afterUnits.empty() ? "" : " " + id.afterUnits;
  // After= only orders the start, while Wants= also pulls the units in, hence both lines. With
  // databaseUnit "db.service" and afterUnits "a.service" this gives "After=network.target
  // db.service a.service".
  t += "After=network.target " + id.databaseUnit + others + "\n";
  t += "Wants=" + id.databaseUnit + others + "\n";
  t += "\n[Service]\n";
  t += "Type=simple\n";
  // Never root: the service's own system user, which owns only the folders it writes.
  t += "User=" + user + "\n";
  t += "Group=" + user + "\n";
  if (id.bindsLowPorts) {
    // Ports 80 and 443 without root, and no other privilege.
    t += "AmbientCapabilities=CAP_NET_BIND_SERVICE\n";
    t += "CapabilityBoundingSet=CAP_NET_BIND_SERVICE\n";
  }
  // The quotes keep a path with blanks together as one word of the command line.
  t += "ExecStart=\"" + executable + "\" /exe /silent\n";
  t += "WorkingDirectory=" + workingFolder + "\n";
  t += "KillSignal=SIGTERM\n";
  t += "TimeoutStopSec=60\n";
  // An exit with code 0 after a stop is no failure and brings no restart; a crash or another exit
  // code does, ten seconds later.
  t += "Restart=on-failure\n";
  t += "RestartSec=10\n";
  t += "\n[Install]\n";
  t += "WantedBy=multi-user.target\n";
  return t;
}

bool runSystemctl(const std::vector<std::string>& args, std::string& problem) {
  const std::string program = systemctlProgram();
  if (program == "none") return true;
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  return runProgramWaited(std::move(all), problem);
}

UnitResult installUnit(const ServiceIdentity& id, const std::string& executable,
                       const std::string& workingFolder, const std::string& folder, bool start) {
  namespace fs = std::filesystem;
  UnitResult out;
  const std::string text = unitFileText(id, executable, workingFolder);
  if (text.empty()) {
    out.message = "The program's path cannot be written into a unit file: " + executable;
    return out;
  }
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    out.message = "The unit folder does not exist: " + folder;
    return out;
  }
  const fs::path target = fs::path(folder) / unitFileName(id);
  // In the same folder as the target, so that the rename stays within one file system and replaces
  // an older unit in one step. The ".new" ending is no unit type, so systemd does not load the
  // file.
  const fs::path temp = fs::path(folder) / ("." + unitFileName(id) + ".new");
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f << text;
    // Pushes the buffered text out, so that a full disk shows in the stream's state before the
    // test below; a file that could not be opened ends there too.
    f.flush();
    if (!f) {
      fs::remove(temp, ec);
      out.message = "The unit file could not be written: " + target.string();
      return out;
    }
  }
  fs::permissions(
      temp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
      ec);
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    out.message = "The unit file could not be written: " + target.string();
    return out;
  }
  std::string problem;
  // The user is made only for a unit systemd reads (not for a folder of tests).
  const bool realInstall = systemctlProgram() != "none";
  // The first step that fails skips the rest and leaves its reason in `problem`. The user comes
  // before "enable --now", because the started unit runs under that name. The unit file stays in
  // place on a failure here, though `ok` remains false.
  if (!runSystemctl({"daemon-reload"}, problem) ||
      (realInstall && !ensureSystemUser(serviceUser(), problem)) ||
      (start && !runSystemctl({"enable", "--now", unitFileName(id)}, problem))) {
    out.message = "The service " + id.displayName + " was installed (" + target.string() + ") but " + problem;
    return out;
  }
  out.ok = true;
  out.message = "The service " + id.displayName +
                (start ? " was installed and started: " : " was installed: ") + target.string();
  return out;
}

UnitResult removeUnit(const ServiceIdentity& id, const std::string& folder) {
  namespace fs = std::filesystem;
  UnitResult out;
  const fs::path target = fs::path(folder) / unitFileName(id);
  std::error_code ec;
  if (!fs::exists(target, ec)) {
    out.message = "The service " + id.displayName + " is not installed in " + folder;
    return out;
  }
  std::string problem;
  // A unit that is not running cannot be stopped; its removal goes on all the same.
  (void)runSystemctl({"disable", "--now", unitFileName(id)}, problem);
  // remove() also gives false, without an error code, when the file has gone since the check
  // above; that counts as a failure as well.
  if (!fs::remove(target, ec) || ec) {
    out.message = "The unit file could not be removed: " + target.string();
    return out;
  }
  (void)runSystemctl({"daemon-reload"}, problem);
  out.ok = true;
  out.message = "The service " + id.displayName + " was removed.";
  return out;
}

}  // namespace vok::service
