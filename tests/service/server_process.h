#pragma once
// A device server started as its own process, as systemd starts it: the built program
// with "/exe", its connection in VOK_DB_CONNECTION, its folder, lock folder and step
// trace in a temporary folder of the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/connection.h"

extern char** environ;

namespace vok::test {

// Waits until `done` holds, looking every few milliseconds, at most `seconds`.
inline bool waitUntil(const std::function<bool()>& done, int seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

class ServerProcess {
 public:
  ServerProcess(std::string program, std::filesystem::path home, std::vector<std::string> args,
                std::vector<std::string> extraEnv = {})
      : program_(std::move(program)),
        home_(std::move(home)),
        args_(std::move(args)),
        env_(std::move(extraEnv)) {}
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }

  bool start() {
    std::vector<std::string> env = {"VOK_DB_CONNECTION=" + db::Connection::defaultConnectionString(),
                                    "VOK_SERVICE_HOME=" + home_.string(), "VOK_LOCK_DIR=" + home_.string(),
                                    "VOK_SERVICE_STEP_TRACE=" + (home_ / "trace").string()};
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("ASAN_OPTIONS=", 0) == 0 || v.rfind("UBSAN_OPTIONS=", 0) == 0 || v.rfind("PATH=", 0) == 0 ||
          v.rfind("HOME=", 0) == 0 || v.rfind("ODBC", 0) == 0)
        env.push_back(v);
    }
    env.insert(env.end(), env_.begin(), env_.end());
    std::vector<std::string> argv = {program_};
    argv.insert(argv.end(), args_.begin(), args_.end());
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (home_ / "stdout").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int rc = posix_spawn(&pid_, program_.c_str(), &actions, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
  }

  // Only ever the child this object started (never -1 or 0, which reach other processes).
  void signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
  }

  // The exit code, or -signal; waits at most `seconds`.
  int wait(int seconds = 60) {
    int status = 0;
    const bool ended = waitUntil(
        [&] {
          const pid_t r = ::waitpid(pid_, &status, WNOHANG);
          return r == pid_;
        },
        seconds);
    if (!ended) return 999;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

 private:
  std::string program_;
  std::filesystem::path home_;
  std::vector<std::string> args_;
  std::vector<std::string> env_;
  pid_t pid_ = -1;
};

}  // namespace vok::test
