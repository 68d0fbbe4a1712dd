// The logged-in client home page under load, measured with wrk on loopback: requests
// per second and the 99th percentile latency at 64 connections, against the fastest
// honest bare form of the same work: a cpp-httplib handler on as many threads that reads
// the same session by its id's hash with a statement each thread prepared once (the kit
// keeps its statements prepared too; a page that changes nothing writes the session back
// only once a minute, so neither side writes) and sends a page of the same size. The two
// are run in alternating rounds so that the machine's load falls on both.
// Needs wrk (Debian). Run by hand: bench_portal [seconds per side] [rounds]
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "bench/rounds.h"

#include "dictionary/table_support.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/statement.h"
#include "platform/security/password_hash.h"
#include "platform/table/schema.h"
#include "platform/web/portal_server.h"
#include "tests/support/test_db.h"
#include "web/portal/portal_pages.h"

extern char** environ;

using namespace vok;

namespace {

struct WrkResult {
  double requestsPerSecond = 0;
  std::string p99;
  std::string output;
};

WrkResult runWrk(int port, const std::string& cookie, int seconds) {
  std::vector<std::string> args = {"/usr/bin/wrk",
                                   "-t4",
                                   "-c64",
                                   "-d" + std::to_string(seconds) + "s",
                                   "--latency",
                                   "-H",
                                   "Cookie: " + cookie,
                                   "http://127.0.0.1:" + std::to_string(port) + "/IndexPage"};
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
  close(fds[1]);
  WrkResult r;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  if (spawned) waitpid(pid, &status, 0);
  std::smatch m;
  if (std::regex_search(r.output, m, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
    r.requestsPerSecond = std::stod(m[1]);
  const auto distribution = r.output.find("Latency Distribution");
  const std::string tail = distribution == std::string::npos ? std::string() : r.output.substr(distribution);
  if (std::regex_search(tail, m, std::regex(R"(99%\s+(\S+))"))) r.p99 = m[1];
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  test::TestDatabase database("webbench");
  if (!database.ready()) {
    std::fprintf(stderr, "no database: %s\n", database.problem().c_str());
    return 1;
  }
  (void)table::createMissingTables(dict::registry(), db::Connection::forThread());
  auto& c = db::Connection::forThread();
  if (!c.execute("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
                 "COMPANY_NAME) VALUES (7, 'ACME', 'ann', ?, 'C', 'Ann', 'Acme Ltd')",
                 {security::hashPassword("Secret-1")}) ||
      !c.execute("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 1, 'B10')")) {
    std::fprintf(stderr, "cannot seed: %s\n", c.lastError().describe().c_str());
    return 1;
  }

  web::SiteSettings site = portal::clientSite();
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  site.threads = 32;
  web::PortalServer portalServer(site, portal::clientRoutes());
  if (!portalServer.start()) {
    std::fprintf(stderr, "%s\n", portalServer.problem().c_str());
    return 1;
  }

  // Log in once, as a browser does, and keep the cookie.
  httplib::Client http("127.0.0.1", portalServer.port());
  auto first = http.Get("/LoginForm");
  std::smatch m;
  const std::string firstCookie = first->get_header_value("Set-Cookie");
  std::string cookie = firstCookie.substr(0, firstCookie.find(';'));
  std::regex_search(first->body, m, std::regex("data-token=\"([0-9a-f]+)\""));
  const std::string token = m[1];
  auto login = http.Post(
      "/LoginForm", {{"Cookie", cookie}},
      httplib::Params{
          {"_token", token}, {"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}});
  const std::string loggedIn = login->get_header_value("Set-Cookie");
  cookie = loggedIn.substr(0, loggedIn.find(';'));
  const std::string sessionId = cookie.substr(cookie.find('=') + 1);
  const std::size_t pageSize = http.Get("/IndexPage", {{"Cookie", cookie}})->body.size();

  // The bare handler: the same read of the same session, a page of the same size. Each
  // worker thread prepares the read once, on its own connection, and keeps it.
  httplib::Server bare;
  bare.new_task_queue = [] { return new httplib::ThreadPool(32); };
  const std::string page(pageSize, 'x');
  bare.Get("/IndexPage", [&](const httplib::Request& req, httplib::Response& res) {
    static thread_local db::Statement read;
    if (!read.prepared())
      (void)read.prepare(
          "SELECT CSRF_TOKEN, LOGGED_IN, SESSION_VALUES FROM websession "
          "WHERE SID_HASH = ? AND PORTAL = ? AND LAST_SEEN >= UNIX_TIMESTAMP() - ?");
    const std::string header = req.get_header_value("Cookie");
    const std::string id = header.substr(header.find('=') + 1);
    if (read.execute({web::WebSessionStore::hashOf(id), "client", 7200LL}) && read.fetch())
      res.set_header("X-Values", std::to_string(read.text(3).value_or("").size()));
    read.closeCursor();
    res.set_content(page, "text/html; charset=utf-8");
  });
  const int barePort = bare.bind_to_any_port("127.0.0.1");
  std::thread bareThread([&] { bare.listen_after_bind(); });

  std::printf("logged-in home page (%zu bytes), 64 connections, %d s per side per round:\n", pageSize, seconds);
  bench::Rounds ratios("home page, bare requests/s over the kit's");
  bool figures = true;
  for (int round = 0; round < rounds && figures; ++round) {
    const WrkResult kit = runWrk(portalServer.port(), cookie, seconds);
    const WrkResult plain = runWrk(barePort, cookie, seconds);
    figures = kit.requestsPerSecond > 0 && plain.requestsPerSecond > 0;
    if (!figures) {
      std::fprintf(stderr, "wrk gave no figures:\n%s\n%s\n", kit.output.c_str(), plain.output.c_str());
      break;
    }
    std::printf("  web kit p99 %s, bare p99 %s\n", kit.p99.c_str(), plain.p99.c_str());
    ratios.add(kit.requestsPerSecond, plain.requestsPerSecond, "requests/s", true);
  }
  bare.stop();
  bareThread.join();
  portalServer.stop();
  (void)sessionId;
  if (!figures) return 1;
  ratios.report();
  return 0;
}
