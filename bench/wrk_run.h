/*
 * Starts wrk as a child process, gathers its standard output through a pipe and picks two figures
 * out of the text. The call blocks until wrk has ended. A figure that is not found keeps its
 * default, and the raw output is returned for the caller to look at.
 */
#pragma once
// Runs wrk (Debian package) against a portal page and reads its figures.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace vok::bench {

struct WrkResult {
  double requestsPerSecond = 0;
  std::string p99;
  std::string output;
};

// wrk at `connections` connections on 4 threads for `seconds` against /IndexPage of the
// portal on `port`, with the session cookie; requests per second and the 99th percentile.
inline WrkResult runWrk(int port, const std::string& cookie, int seconds, int connections = 64) {
  std::vector<std::string> args = {"/usr/bin/wrk",
                                   "-t4",
                                   "-c" + std::to_string(connections),
                                   "-d" + std::to_string(seconds) + "s",
                                   "--latency",
                                   "-H",
                                   "Cookie: " + cookie,
                                   "http://127.0.0.1:" + std::to_string(port) + "/IndexPage"};
  // Points into the strings of `args`, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, the read loop never sees the end of the output. After a
  // failed spawn this leaves no writer, so the loop ends at once.
  close(fds[1]);
  WrkResult r;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waits only after the pipe is drained, as wrk would block on a full one. Without a child, pid 0
  // would wait for any child of the process group.
  if (spawned) waitpid(pid, &status, 0);
  std::smatch m;
  if (std::regex_search(r.output, m, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
    r.requestsPerSecond = std::stod(m[1]);
  // Skips the thread table, where "93.99%" at a line's end would match too.
  const auto distribution = r.output.find("Latency Distribution");
  const std::string tail = distribution == std::string::npos ? std::string() : r.output.substr(distribution);
  if (std::regex_search(tail, m, std::regex(R"(99%\s+(\S+))"))) r.p99 = m[1];
  return r;
}

}  // namespace vok::bench
