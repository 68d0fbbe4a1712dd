#pragma once
// What the headless Chromium tests share: whether the browser and its driver are there,
// and running a test script under /usr/bin/python3 (no shell) to its end.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace vok::test {

// The first program the browser tests need that is missing; empty when all are there.
inline std::string missingBrowserProgram() {
  for (const char* needed : {"/usr/bin/chromium", "/usr/bin/chromedriver", "/usr/bin/python3"})
    if (!std::filesystem::exists(needed)) return needed;
  return {};
}

// Runs the program with its arguments; its exit status (-1 when it could not run).
inline int runProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vok::test
