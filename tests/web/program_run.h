#pragma once
// Running a portal program as a process in a test: its own home, lock and unit folders
// (a run never meets another test's copy), the database from VOK_DB_CONNECTION, its
// standard output read line by line, and its exit status.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace vok::test::program_run {

struct Home : TempFolder {
  Home() : TempFolder("vok-portal-program") {
    std::filesystem::create_directories(path / "units");
    // nginx's workers (their own user when the test runs as root) pass through to the
    // front's folder, as through the run command's portal folder.
    std::filesystem::permissions(path, std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
  }
  std::vector<std::string> environment() const {
    return {"VOK_SERVICE_HOME=" + path.string(), "VOK_LOCK_DIR=" + path.string(),
            "VOK_SYSTEMD_UNIT_DIR=" + (path / "units").string(), "VOK_SYSTEMCTL=none",
            "VOK_FRONT_DIR=" + (path / "front").string()};
  }
};

inline std::string fileText(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Running {
  pid_t pid = 0;
  int out = -1;
};

inline bool overridden(const std::string& entry, const std::vector<std::string>& own) {
  for (const auto& o : own)
    if (entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) return true;
  return false;
}

// Starts `program` with `args` (and `extra` in its environment); pid 0 when it could not
// be started.
inline Running start(const char* program, std::vector<std::string> args, const Home& home,
                     const std::vector<std::string>& extra = {}) {
  std::vector<std::string> own = home.environment();
  own.insert(own.end(), extra.begin(), extra.end());
  own.push_back("VOK_DB_CONNECTION=" + db::Connection::defaultConnectionString());
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
    if (!overridden(*e, own)) environment.emplace_back(*e);
  environment.insert(environment.end(), own.begin(), own.end());
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  Running r;
  if (posix_spawn(&r.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) r.pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  r.out = fds[0];
  return r;
}

// Reads the program's output until `lines` lines have come (or it ends).
inline std::string readLines(int fd, int lines) {
  std::string text;
  char c;
  while (lines > 0 && read(fd, &c, 1) == 1) {
    text += c;
    if (c == '\n') --lines;
  }
  return text;
}

// Waits up to `seconds` for the program's end: its exit status; -1 when it did not exit
// by itself, -2 when it was still running (it is killed then). What it wrote and nobody
// read yet comes in `output`.
inline int finishWithin(Running& r, int seconds, std::string* output = nullptr) {
  int status = 0;
  int code = -2;
  for (int i = 0; i < seconds * 20 && code == -2; ++i) {
    if (waitpid(r.pid, &status, WNOHANG) == r.pid)
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    else
      usleep(50000);
  }
  if (code == -2) {
    kill(r.pid, SIGKILL);
    waitpid(r.pid, &status, 0);
  }
  // Only what is there: a child the program left may hold the pipe open.
  fcntl(r.out, F_SETFL, O_NONBLOCK);
  char buffer[4096];
  for (ssize_t n; (n = read(r.out, buffer, sizeof buffer)) > 0;)
    if (output) output->append(buffer, static_cast<std::size_t>(n));
  close(r.out);
  return code;
}

// Waits for the program's end: its exit status, -1 when it did not exit by itself.
inline int finish(Running& r) {
  int status = 0;
  if (waitpid(r.pid, &status, 0) != r.pid) return -1;
  close(r.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vok::test::program_run
