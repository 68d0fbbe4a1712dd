/*
 * Starts external programs and waits for them, and builds on that to create a system user when it
 * is missing. The user name is checked first, then looked up, and only an unknown name leads to a
 * useradd run. Failures come back as false with a message in `problem`.
 */
#include "platform/base/system_user.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vok {

namespace {

std::string userAddProgram() {
  // An empty variable counts as unset.
  const char* v = std::getenv("VOK_USERADD");
  return v && *v ? v : "useradd";
}

}  // namespace

bool runProgramWaited(std::vector<std::string> all, std::string& problem) {
  // The pointers refer into the strings of `all`, which must stay unchanged until the program is
  // started. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, all[0].c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    problem = all[0] + " could not be started: " + std::strerror(rc);
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait; it is then repeated, so that the child is still collected.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      problem = all[0] + " could not be waited for";
      return false;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  problem = all[0];
  for (std::size_t i = 1; i < all.size(); ++i) problem += " " + all[i];
  problem += " failed";
  return false;
}

bool systemUserNameSafe(const std::string& name) {
  // A leading '-' would make useradd take the name for an option.
  if (name.empty() || name.size() > 32 || name[0] == '-') return false;
  for (unsigned char c : name)
    if (!(std::islower(c) || std::isdigit(c) || c == '_' || c == '-')) return false;
  return true;
}

bool ensureSystemUser(const std::string& user, std::string& problem) {
  if (!systemUserNameSafe(user)) {
    problem = "The service user name cannot be used: " + user;
    return false;
  }
  if (::getpwnam(user.c_str()) != nullptr) return true;
  const std::string program = userAddProgram();
  // Counts as success although no user is made.
  if (program == "none") return true;
  return runProgramWaited({program, "--system", "--user-group", "--no-create-home", "--home-dir",
                           "/nonexistent", "--shell", "/usr/sbin/nologin", user},
                          problem);
}

}  // namespace vok
