// Two vok2web processes on one database: sessions live in the database, so either
// process serves a session the other logged in. The logged-in client home page under wrk
// at 64 connections against one process, then 32 connections against each of two
// processes at once, in alternating rounds; each round's requests per second and the
// two processes' figure over one process's.
// Needs wrk (Debian). Run by hand on a release build:
//   build-release/bench/bench_portal_processes [seconds per side] [rounds] [path of vok2web]
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/portal_login.h"
#include "bench/rounds.h"
#include "bench/wrk_run.h"
#include "dictionary/table_support.h"
#include "platform/core/heap_tuning.h"
#include "platform/table/schema.h"
#include "tests/support/test_db.h"

using namespace vok;

namespace {

struct Portal {
  pid_t pid = 0;
  int port = 0;
};

// Starts vok2web in the foreground mode its service unit uses, with a lock folder of its
// own (one instance per lock folder), and waits until its login page answers.
Portal startPortal(const std::string& program, const std::string& connection, int port, int agentPort) {
  const std::string lockFolder = "/tmp/vok_bench_portal_" + std::to_string(port);
  std::filesystem::create_directories(lockFolder);
  std::vector<std::string> args = {program,
                                   "/exe",
                                   "/silent",
                                   "--client-port",
                                   std::to_string(port),
                                   "--agent-port",
                                   std::to_string(agentPort),
                                   "--listen",
                                   "127.0.0.1"};
  std::vector<std::string> env = {"VOK_DB_CONNECTION=" + connection, "VOK_LOCK_DIR=" + lockFolder,
                                  "PATH=/usr/bin:/bin",
                                  "HOME=" + std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp")};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  Portal p{0, port};
  if (posix_spawn(&p.pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return {};
  httplib::Client http("127.0.0.1", port);
  for (int i = 0; i < 300; ++i) {
    if (auto r = http.Get("/LoginForm"); r && r->status == 200) return p;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(p.pid, SIGTERM);
  waitpid(p.pid, nullptr, 0);
  return {};
}

void stopPortal(const Portal& p) {
  if (p.pid <= 0) return;
  kill(p.pid, SIGTERM);
  waitpid(p.pid, nullptr, 0);
}

std::string defaultProgram() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path().parent_path() / "web" / "vok2web").string();
}

// The test database's connection string with its socket as an absolute path: the
// program starts in a folder of its own.
std::string absoluteSocket(std::string connection) {
  const auto at = connection.find("Socket=");
  if (at == std::string::npos) return connection;
  const auto from = at + 7, to = connection.find(';', from);
  const std::string socket = connection.substr(from, to - from);
  return connection.replace(from, to - from, std::filesystem::absolute(socket).string());
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::string program = argc > 3 ? argv[3] : defaultProgram();
  test::TestDatabase database("webprocbench");
  if (!database.ready()) {
    std::fprintf(stderr, "no database: %s\n", database.problem().c_str());
    return 1;
  }
  if (!table::createMissingTables(dict::registry(), db::Connection::forThread()).empty() ||
      !bench::seedWebUser())
    return 1;

  const std::string connection = absoluteSocket(database.connectionString());
  const Portal first = startPortal(program, connection, 18841, 18851);
  const Portal second = startPortal(program, connection, 18842, 18852);
  if (!first.pid || !second.pid) {
    std::fprintf(stderr, "%s did not start on ports 18841 and 18842\n", program.c_str());
    stopPortal(first), stopPortal(second);
    return 1;
  }

  // Logged in on the first, served by the second: the same page.
  const std::string cookie = bench::logIn(first.port);
  httplib::Client one("127.0.0.1", first.port), two("127.0.0.1", second.port);
  auto a = one.Get("/IndexPage", {{"Cookie", cookie}});
  auto b = two.Get("/IndexPage", {{"Cookie", cookie}});
  if (cookie.empty() || !a || !b || a->body.size() != b->body.size() ||
      b->body.find("LoginForm") != std::string::npos) {
    std::fprintf(stderr, "the second process did not serve the first one's session\n");
    stopPortal(first), stopPortal(second);
    return 1;
  }

  std::printf("logged-in home page (%zu bytes), %d s per side per round\n", a->body.size(), seconds);
  bench::Rounds scaling("requests/s, two processes over one", 0, "one process", "two processes");
  for (int round = 0; round < rounds; ++round) {
    const bench::WrkResult single = bench::runWrk(first.port, cookie, seconds, 64);
    bench::WrkResult left, right;
    std::thread other([&] { right = bench::runWrk(second.port, cookie, seconds, 32); });
    left = bench::runWrk(first.port, cookie, seconds, 32);
    other.join();
    if (single.requestsPerSecond <= 0 || left.requestsPerSecond <= 0 || right.requestsPerSecond <= 0) {
      std::fprintf(stderr, "wrk gave no figures\n%s\n", single.output.c_str());
      break;
    }
    std::printf("  one process p99 %s; two processes p99 %s and %s\n", single.p99.c_str(), left.p99.c_str(),
                right.p99.c_str());
    scaling.add(single.requestsPerSecond, left.requestsPerSecond + right.requestsPerSecond, "requests/s",
                true);
  }
  stopPortal(first), stopPortal(second);
  return scaling.report() ? 0 : 1;
}
