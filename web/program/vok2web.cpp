// vok2web: the client portal and the agent portal in one process, each on its own port.
// It runs in the foreground until SIGINT or SIGTERM and writes one line per request to
// standard output (port, method, path: never a query or a form value).
//
// The database: the ODBC connection string in VOK_DB_CONNECTION (kept off the command
// line), else "varno.ini" of the current folder. Options: --client-port N, --agent-port N
// and --listen ADDRESS override the settings. The service switches: "/exe" runs in the
// foreground (as without it), "/silent" writes no request lines; "/iss", "/is" and
// "/rs" (install, start, remove a service) are refused until the service skeleton
// installs programs; the network trace switches are taken and ignored.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "dictionary/library/vokglob.h"
#include "platform/db/connection.h"
#include "platform/web/portal_server.h"
#include "services/settings/connect_to_mysql.h"
#include "web/portal/portal_pages.h"

namespace {

bool portArgument(const char* text, int& port) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 0 || v > 65535) return false;
  port = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int clientPort = -1;
  int agentPort = -1;
  std::string listen;
  bool silent = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasNext = i + 1 < argc;
    if (a == "/exe" || a == "/netnolog" || a == "/nettalklog" || a == "/nettalklogerrors" ||
        a == "/neterrors" || a == "/netall")
      continue;
    if (a == "/silent") {
      silent = true;
      continue;
    }
    if (a == "/iss" || a == "/is" || a == "/rs") {
      std::fprintf(stderr,
                   "vok2web: %s: running as a service is not available yet; run it in the foreground\n",
                   a.c_str());
      return 2;
    }
    if (a == "--client-port" && hasNext && portArgument(argv[++i], clientPort)) continue;
    if (a == "--agent-port" && hasNext && portArgument(argv[++i], agentPort)) continue;
    if (a == "--listen" && hasNext) {
      listen = argv[++i];
      continue;
    }
    std::fprintf(stderr, "usage: vok2web [--client-port N] [--agent-port N] [--listen ADDRESS]\n");
    return 2;
  }

  // SIGINT and SIGTERM end the run; they are taken by sigwait below, on this thread.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  const char* connection = std::getenv("VOK_DB_CONNECTION");
  if (connection && *connection)
    vok::db::Connection::setDefaultConnectionString(connection);
  else
    CONNECTTOMYSQL();
  if (!vok::db::Connection::forThread().ensureConnected()) {
    std::fprintf(stderr, "vok2web: the database cannot be reached\n");
    return 1;
  }
  VOKGLOB_INIT(nullptr, nullptr);

  vok::web::SiteSettings clientSite = vok::portal::clientSite();
  vok::web::SiteSettings agentSite = vok::portal::agentSite();
  if (clientPort >= 0) clientSite.port = clientPort;
  if (agentPort >= 0) agentSite.port = agentPort;
  if (!listen.empty()) clientSite.listenAddress = agentSite.listenAddress = listen;
  if (clientSite.port != 0 && clientSite.port == agentSite.port) {
    std::fprintf(stderr, "vok2web: the client and agent portals need different ports\n");
    return 2;
  }

  std::mutex logMutex;
  auto log = [&logMutex](int port, const std::string& method, const std::string& path) {
    std::lock_guard lock(logMutex);
    std::printf("%d %s %s\n", port, method.c_str(), path.c_str());
    std::fflush(stdout);
  };
  vok::web::PortalServer client(clientSite, vok::portal::clientRoutes());
  vok::web::PortalServer agent(agentSite, vok::portal::agentRoutes());
  if (!silent) {
    client.setLogger(log);
    agent.setLogger(log);
  }
  for (auto* server : {&client, &agent}) {
    if (!server->start()) {
      std::fprintf(stderr, "vok2web: %s\n", server->problem().c_str());
      return 1;
    }
    std::printf("%s portal listening on %s port %d%s\n", server->site().portal.c_str(),
                server->site().listenAddress.c_str(), server->port(), server->site().tls() ? " (TLS)" : "");
  }
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  client.stop();
  agent.stop();
  VOKGLOB_KILL();
  return 0;
}
