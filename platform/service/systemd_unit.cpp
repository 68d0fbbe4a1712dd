#include "platform/service/systemd_unit.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace vok::service {

namespace {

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

std::string unitFolder() {
  const char* v = std::getenv("VOK_SYSTEMD_UNIT_DIR");
  return v && *v ? v : "/etc/systemd/system";
}

std::string unitFileName(const ServiceIdentity& id) { return id.name + ".service"; }

std::string unitFileText(const ServiceIdentity& id, const std::string& executable,
                         const std::string& workingFolder) {
  if (!unitSafe(executable) || !unitSafe(workingFolder) || executable.front() != '/' ||
      workingFolder.front() != '/' || !unitSafe(id.description) || !unitSafe(id.databaseUnit))
    return {};
  std::string t;
  t += "[Unit]\n";
  t += "Description=" + id.description + "\n";
  t += "After=network.target " + id.databaseUnit + "\n";
  t += "Wants=" + id.databaseUnit + "\n";
  t += "\n[Service]\n";
  t += "Type=simple\n";
  t += "ExecStart=\"" + executable + "\" /exe /silent\n";
  t += "WorkingDirectory=" + workingFolder + "\n";
  t += "KillSignal=SIGTERM\n";
  t += "TimeoutStopSec=60\n";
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
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    problem = program + " could not be started: " + std::strerror(rc);
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      problem = program + " could not be waited for";
      return false;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  problem = program;
  for (const auto& a : args) problem += " " + a;
  problem += " failed";
  return false;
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
  const fs::path temp = fs::path(folder) / ("." + unitFileName(id) + ".new");
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f << text;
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
  if (!runSystemctl({"daemon-reload"}, problem) ||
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
