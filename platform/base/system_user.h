#pragma once
// The machine's own users and programs, as the services and the front server need them:
// the one maker of a system user, and a program run without a shell and waited for.
#include <string>
#include <vector>

namespace vok {

// Runs `all[0]` (found on the path) with the rest as its arguments, without a shell, and
// waits: true when it ended with 0, otherwise false with `problem`.
bool runProgramWaited(std::vector<std::string> all, std::string& problem);
// A user name as useradd takes it for a system user.
bool systemUserNameSafe(const std::string& name);
// Makes `user` a system user (its own group, no home, no login shell) with useradd
// ($VOK_USERADD, "none" skips it) when it does not exist. True when it exists after.
bool ensureSystemUser(const std::string& user, std::string& problem);

}  // namespace vok
