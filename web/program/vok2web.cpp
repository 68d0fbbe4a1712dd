// vok2web: the client portal and the agent portal in one process, each on its own port.
// It runs on the service skeleton like every background program: "/iss", "/is" and
// "/rs" install (and start) or remove its systemd unit; "/exe" or no switch runs it in
// the foreground (one copy per machine) until SIGTERM or SIGINT. Each request writes one
// line to standard output (port, method, path: never a query or a form value) unless
// "/silent"; the start and the stop also go to the program's daily log. Run by hand
// on a display, it shows its window with the requests, newest first.
//
// The database: the ODBC connection string in VOK_DB_CONNECTION (kept off the command
// line), else "varno.ini" of the program's folder. Options: --client-port N,
// --agent-port N and --listen ADDRESS override the settings; the network trace switches
// are taken and ignored.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dictionary/library/vokglob.h"
#include "platform/base/clock_time.h"
#include "platform/base/picture.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/connection.h"
#include "platform/service/daily_log.h"
#include "platform/service/service_program.h"
#include "platform/service/status_window.h"
#include "platform/service/stop_signal.h"
#include "platform/service/window_host.h"
#include "platform/web/portal_server.h"
#include "services/settings/connect_to_mysql.h"
#include "web/portal/portal_pages.h"
#include "web/program/server_window.h"

namespace {

const vok::service::ServiceIdentity kIdentity{"vok2web", "vok2web", "vok2web"};

bool portArgument(const std::string& text, int& port) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end || v < 0 || v > 65535) return false;
  port = static_cast<int>(v);
  return true;
}

struct Options {
  int clientPort = -1;
  int agentPort = -1;
  std::string listen;
};

bool parseOptions(const std::vector<std::string>& args, Options& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasNext = i + 1 < args.size();
    if (a == "/netnolog" || a == "/nettalklog" || a == "/nettalklogerrors" || a == "/neterrors" ||
        a == "/netall")
      continue;
    if (a == "--client-port" && hasNext && portArgument(args[++i], options.clientPort)) continue;
    if (a == "--agent-port" && hasNext && portArgument(args[++i], options.agentPort)) continue;
    if (a == "--listen" && hasNext) {
      options.listen = args[++i];
      continue;
    }
    return false;
  }
  return true;
}

int serve(const vok::service::ServiceSwitches& switches) {
  Options options;
  if (!parseOptions(switches.others, options)) {
    std::fprintf(stderr,
                 "usage: vok2web [/iss | /is | /rs | /exe] [/silent] [--client-port N] "
                 "[--agent-port N] [--listen ADDRESS]\n");
    return 2;
  }
  // The program's folder is current here: its log lives beside it.
  std::error_code ec;
  const vok::service::DailyLog log(std::filesystem::current_path(ec).string(), "vok2web_",
                                   vok::service::LogDate::Compact, ".log");
  auto note = [&](const std::string& text) {
    log.appendLine(vok::formatTime(vok::Time::now(), "@T4") + " " + text, 1000);
    vok::service::tell(switches, text);
  };

  const char* connection = std::getenv("VOK_DB_CONNECTION");
  if (connection && *connection)
    vok::db::Connection::setDefaultConnectionString(connection);
  else
    CONNECTTOMYSQL();
  if (!vok::db::Connection::forThread().ensureConnected()) {
    note("vok2web: the database cannot be reached");
    return 1;
  }
  VOKGLOB_INIT(nullptr, nullptr);

  vok::web::SiteSettings clientSite = vok::portal::clientSite();
  vok::web::SiteSettings agentSite = vok::portal::agentSite();
  if (options.clientPort >= 0) clientSite.port = options.clientPort;
  if (options.agentPort >= 0) agentSite.port = options.agentPort;
  if (!options.listen.empty()) clientSite.listenAddress = agentSite.listenAddress = options.listen;
  if (clientSite.port != 0 && clientSite.port == agentSite.port) {
    std::fprintf(stderr, "vok2web: the client and agent portals need different ports\n");
    VOKGLOB_KILL();
    return 2;
  }

  // By hand on a display the server's window shows the requests too, newest first.
  std::unique_ptr<vok::portal::ServerWindow> window;
  if (vok::service::statusWindowWanted(switches))
    window = std::make_unique<vok::portal::ServerWindow>(
        "vok2web interface started at " + vok::formatTime(vok::Time::now(), "@T4"), kIdentity);

  std::mutex logMutex;
  auto requestLine = [&](int port, const std::string& method, const std::string& path) {
    std::lock_guard lock(logMutex);
    const std::string line = std::to_string(port) + " " + method + " " + path;
    if (!switches.silent) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
    if (window && !window->closed()) window->request(port, method + " " + path);
  };
  int result = 0;
  {
    vok::web::PortalServer client(clientSite, vok::portal::clientRoutes());
    vok::web::PortalServer agent(agentSite, vok::portal::agentRoutes());
    if (!switches.silent || window) {
      client.setLogger(requestLine);
      agent.setLogger(requestLine);
    }
    for (auto* server : {&client, &agent}) {
      if (!server->start()) {
        note("vok2web: " + server->problem());
        result = 1;
        break;
      }
      note(server->site().portal + " portal listening on " + server->site().listenAddress + " port " +
           std::to_string(server->port()) + (server->site().tls() ? " (TLS)" : ""));
    }
    // SIGTERM and SIGINT only set the stop flag; the request threads go on meanwhile.
    if (result == 0) vok::service::StopSignal::waitFor(-1);
    client.stop();
    agent.stop();
  }
  window.reset();
  if (result == 0) note("vok2web stopped");
  VOKGLOB_KILL();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  return vok::service::runShowingWindows(
      argc, argv, [&] { return vok::service::serviceMain(kIdentity, argc, argv, serve); });
}
