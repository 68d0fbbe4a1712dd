// The logged-in client home page under load, measured with wrk on loopback through the
// front server (nginx) as the run command serves it: requests per second and the 99th
// percentile latency at 64 connections, against the fastest honest bare form of the same
// work behind the same nginx: a cpp-httplib handler on as many threads that reads
// the same session by its id's hash and checks that the login still holds for its
// account, with statements each thread prepared once (the kit keeps its statements
// prepared too; a page that changes nothing writes the session back only once a minute,
// so neither side writes), and sends a page of the same size. The two
// are run in alternating rounds so that the machine's load falls on both.
// Needs wrk and nginx (Debian). Run by hand: bench_portal [seconds per side] [rounds]
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/portal_login.h"
#include "bench/rounds.h"
#include "bench/wrk_run.h"
#include "dictionary/table_support.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/statement.h"
#include "platform/table/schema.h"
#include "platform/web/front_server.h"
#include "platform/web/local_http_server.h"
#include "platform/web/portal_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_db.h"
#include "tests/web/front_run.h"
#include "web/portal/portal_pages.h"

using namespace vok;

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
  if (!bench::seedWebUser()) return 1;

  // The portal on its socket and the bare handler on another, one nginx before both.
  test::TempFolder folder("vok-bench-front");
  std::string folderProblem;
  if (!web::makeFrontFolder(folder.path.string(), folderProblem)) {
    std::fprintf(stderr, "%s\n", folderProblem.c_str());
    return 1;
  }
  web::SiteSettings site = portal::clientSite();
  site.listenAddress = "127.0.0.1";
  site.port = test::freeLoopbackPort();
  site.socketPath = (folder.path / "client.sock").string();
  site.threads = 32;
  web::PortalServer portalServer(site, portal::clientRoutes());
  if (!portalServer.start()) {
    std::fprintf(stderr, "%s\n", portalServer.problem().c_str());
    return 1;
  }
  web::FrontSettings frontSettings;
  frontSettings.folder = folder.path.string();
  frontSettings.sites.push_back(web::frontSiteOf(site));
  web::FrontSite bareSite = web::frontSiteOf(site);
  bareSite.name = "bare";
  bareSite.port = test::freeLoopbackPort();
  bareSite.socketPath = (folder.path / "bare.sock").string();
  frontSettings.sites.push_back(bareSite);

  web::FrontServer front;
  if (!front.start(frontSettings)) {
    std::fprintf(stderr, "%s\n", front.problem().c_str());
    return 1;
  }

  // Log in once, as a browser does, and keep the cookie.
  const std::string cookie = bench::logIn(portalServer.port());
  if (cookie.empty()) {
    std::fprintf(stderr, "the login failed\n");
    return 1;
  }
  httplib::Client http("127.0.0.1", portalServer.port());
  const std::size_t pageSize = http.Get("/IndexPage", {{"Cookie", cookie}})->body.size();

  // The bare handler: the same read of the same session, a page of the same size. Each
  // worker thread prepares the read once, on its own connection, and keeps it.
  web::LocalHttpServer bare;
  bare.new_task_queue = [] { return new httplib::ThreadPool(32); };
  bare.set_tcp_nodelay(true);  // as the kit: no reply waits for a delayed acknowledgement
  const std::string page(pageSize, 'x');
  bare.Get("/IndexPage", [&](const httplib::Request& req, httplib::Response& res) {
    static thread_local db::Statement read, login;
    if (!read.prepared())
      (void)read.prepare(
          "SELECT CSRF_TOKEN, LOGGED_IN, SESSION_VALUES FROM websession "
          "WHERE SID_HASH = ? AND PORTAL = ? AND LAST_SEEN >= UNIX_TIMESTAMP() - ?");
    if (!login.prepared())
      (void)login.prepare(
          "SELECT COUNT(*), (SELECT COUNT(*) FROM webusera a WHERE a.USER_ID = u.USER_ID AND a.CLIENT_CODE = "
          "?) "
          "FROM webuser u WHERE u.USER_ID = ? AND u.LOGIN_ID = ? AND u.LOGIN_TYPE = ?");
    const std::string header = req.get_header_value("Cookie");
    const std::string id = header.substr(header.find('=') + 1);
    if (read.execute({web::WebSessionStore::hashOf(id), "client", 7200LL}) && read.fetch())
      res.set_header("X-Values", std::to_string(read.text(3).value_or("").size()));
    read.closeCursor();
    // The kit checks at every request that the login still holds and may see its account.
    if (login.execute({"B10", 7, "ann", "C"}) && login.fetch())
      res.set_header("X-Login", login.text(1).value_or("") + login.text(2).value_or(""));
    login.closeCursor();
    res.set_content(page, "text/html; charset=utf-8");
  });
  if (!bare.bindLocal(bareSite.socketPath)) {
    std::fprintf(stderr, "the bare handler cannot listen on %s\n", bareSite.socketPath.c_str());
    return 1;
  }
  std::thread bareThread([&] { bare.listen_after_bind(); });
  const int barePort = bareSite.port;

  std::printf("logged-in home page (%zu bytes), 64 connections, %d s per side per round:\n", pageSize,
              seconds);
  bench::Rounds ratios("home page, bare requests/s over the kit's");
  bool figures = true;
  for (int round = 0; round < rounds && figures; ++round) {
    const bench::WrkResult kit = bench::runWrk(portalServer.port(), cookie, seconds);
    const bench::WrkResult plain = bench::runWrk(barePort, cookie, seconds);
    figures = kit.requestsPerSecond > 0 && plain.requestsPerSecond > 0;
    if (!figures) {
      std::fprintf(stderr, "wrk gave no figures:\n%s\n%s\n", kit.output.c_str(), plain.output.c_str());
      break;
    }
    std::printf("  web kit p99 %s, bare p99 %s\n", kit.p99.c_str(), plain.p99.c_str());
    ratios.add(kit.requestsPerSecond, plain.requestsPerSecond, "requests/s", true);
  }
  front.stop();
  bare.stop();
  bareThread.join();
  portalServer.stop();
  if (!figures) return 1;
  ratios.report();
  return 0;
}
