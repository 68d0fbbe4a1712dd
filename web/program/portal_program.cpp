#include "web/program/portal_program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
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
#include "web/program/server_window.h"

namespace vok::portal {
namespace {

bool portArgument(const std::string& text, int& port) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end || v < 0 || v > 65535) return false;
  port = static_cast<int>(v);
  return true;
}

struct Options {
  std::vector<int> ports;  // per portal; -1: its setting
  std::string listen;
};

bool parseOptions(const PortalProgram& program, const std::vector<std::string>& args, Options& options) {
  options.ports.assign(program.portals.size(), -1);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasNext = i + 1 < args.size();
    if (a == "/netnolog" || a == "/nettalklog" || a == "/nettalklogerrors" || a == "/neterrors" ||
        a == "/netall")
      continue;
    bool taken = false;
    for (std::size_t p = 0; p < program.portals.size() && !taken; ++p)
      taken = a == program.portals[p].portOption && hasNext && portArgument(args[++i], options.ports[p]);
    if (taken) continue;
    if (a == "--listen" && hasNext) {
      options.listen = args[++i];
      continue;
    }
    return false;
  }
  return true;
}

std::string usage(const PortalProgram& program) {
  std::string text = "usage: " + program.name + " [/iss | /is | /rs | /exe] [/silent]";
  for (const auto& p : program.portals) text += " [" + p.portOption + " N]";
  return text + " [--listen ADDRESS]\n";
}

int serve(const PortalProgram& program, const service::ServiceSwitches& switches) {
  Options options;
  if (!parseOptions(program, switches.others, options)) {
    std::fputs(usage(program).c_str(), stderr);
    return 2;
  }
  // The program's folder is current here: its log lives beside it.
  std::error_code ec;
  const service::DailyLog log(std::filesystem::current_path(ec).string(), program.name + "_",
                              service::LogDate::Compact, ".log");
  auto note = [&](const std::string& text) {
    log.appendLine(formatTime(Time::now(), "@T4") + " " + text, 1000);
    service::tell(switches, text);
  };

  const char* connection = std::getenv("VOK_DB_CONNECTION");
  if (connection && *connection)
    db::Connection::setDefaultConnectionString(connection);
  else
    CONNECTTOMYSQL();
  if (!db::Connection::forThread().ensureConnected()) {
    note(program.name + ": the database cannot be reached");
    return 1;
  }
  VOKGLOB_INIT(nullptr, nullptr);

  std::vector<web::SiteSettings> sites;
  std::set<int> ports;
  for (std::size_t p = 0; p < program.portals.size(); ++p) {
    web::SiteSettings site = program.portals[p].site();
    if (options.ports[p] >= 0) site.port = options.ports[p];
    if (!options.listen.empty()) site.listenAddress = options.listen;
    if (site.port != 0 && !ports.insert(site.port).second) {
      std::fprintf(stderr, "%s: the portals need different ports\n", program.name.c_str());
      VOKGLOB_KILL();
      return 2;
    }
    sites.push_back(std::move(site));
  }

  std::unique_ptr<ServerWindow> window;
  if (service::statusWindowWanted(switches))
    window = std::make_unique<ServerWindow>(
        program.windowText + " started at " + formatTime(Time::now(), "@T4"), program.identity);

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
    std::vector<std::unique_ptr<web::PortalServer>> servers;
    for (std::size_t p = 0; p < sites.size(); ++p)
      servers.push_back(std::make_unique<web::PortalServer>(sites[p], program.portals[p].routes()));
    for (auto& server : servers) {
      if (!switches.silent || window) server->setLogger(requestLine);
      if (!server->start()) {
        note(program.name + ": " + server->problem());
        result = 1;
        break;
      }
      note(server->site().portal + " portal listening on " + server->site().listenAddress + " port " +
           std::to_string(server->port()) + (server->site().tls() ? " (TLS)" : ""));
    }
    // SIGTERM and SIGINT only set the stop flag; the request threads go on meanwhile.
    if (result == 0) service::StopSignal::waitFor(-1);
    for (auto& server : servers) server->stop();
  }
  window.reset();
  if (result == 0) note(program.name + " stopped");
  VOKGLOB_KILL();
  return result;
}

}  // namespace

int runPortalProgram(const PortalProgram& program, int argc, char** argv) {
  platform::tuneHeap();
  return service::runShowingWindows(argc, argv, [&] {
    return service::serviceMain(program.identity, argc, argv, [&](const service::ServiceSwitches& switches) {
      return serve(program, switches);
    });
  });
}

}  // namespace vok::portal
