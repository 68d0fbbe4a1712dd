// kalt2web: the booking portal, on the service skeleton like every background program:
// "/iss", "/is" and "/rs" install (and start) or remove its systemd unit; "/exe" or no
// switch runs it in the foreground (one copy per machine) until SIGTERM or SIGINT. Each
// request writes one line to standard output (port, method, path: never a query or a
// form value) unless "/silent"; the start, the stop and a port that cannot be opened go
// to the program's daily log. Run by hand on a display, it shows its window with the
// requests, newest first.
//
// The database: the ODBC connection string in VOK_DB_CONNECTION (kept off the command
// line), else "varno.ini" of the program's folder. Options: --port N and --listen
// ADDRESS override the settings; the network trace switches are taken and ignored.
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
#include "web/booking/booking_pages.h"
#include "web/program/server_window.h"

namespace {

// Its own unit and lock, so that it runs beside vok2web on one machine.
const vok::service::ServiceIdentity kBookingIdentity{"kalt2web", "kalt2web", "VarnoVok2web booking portal"};

bool bookingPortArgument(const std::string& text, int& port) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end || v < 0 || v > 65535) return false;
  port = static_cast<int>(v);
  return true;
}

struct BookingOptions {
  int port = -1;
  std::string listen;
};

bool parseBookingOptions(const std::vector<std::string>& args, BookingOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasNext = i + 1 < args.size();
    if (a == "/netnolog" || a == "/nettalklog" || a == "/nettalklogerrors" || a == "/neterrors" ||
        a == "/netall")
      continue;
    if (a == "--port" && hasNext && bookingPortArgument(args[++i], options.port)) continue;
    if (a == "--listen" && hasNext) {
      options.listen = args[++i];
      continue;
    }
    return false;
  }
  return true;
}

int serveBookings(const vok::service::ServiceSwitches& switches) {
  BookingOptions options;
  if (!parseBookingOptions(switches.others, options)) {
    std::fprintf(stderr,
                 "usage: kalt2web [/iss | /is | /rs | /exe] [/silent] [--port N] [--listen ADDRESS]\n");
    return 2;
  }
  std::error_code ec;
  const vok::service::DailyLog log(std::filesystem::current_path(ec).string(), "kalt2web_",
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
    note("kalt2web: the database cannot be reached");
    return 1;
  }
  VOKGLOB_INIT(nullptr, nullptr);

  vok::web::SiteSettings site = vok::booking::bookingSite();
  if (options.port >= 0) site.port = options.port;
  if (!options.listen.empty()) site.listenAddress = options.listen;

  std::unique_ptr<vok::portal::ServerWindow> window;
  if (vok::service::statusWindowWanted(switches))
    window = std::make_unique<vok::portal::ServerWindow>(
        "kalt Web Server interface started at " + vok::formatTime(vok::Time::now(), "@T4"), kBookingIdentity);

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
    vok::web::PortalServer server(site, vok::booking::bookingRoutes());
    if (!switches.silent || window) server.setLogger(requestLine);
    if (!server.start()) {
      // A port in use or not allowed ends the program: a portal nobody can reach is no use.
      note("kalt2web: " + server.problem());
      result = 1;
    } else {
      note("booking portal listening on " + site.listenAddress + " port " + std::to_string(server.port()) +
           (site.tls() ? " (TLS)" : ""));
      vok::service::StopSignal::waitFor(-1);
    }
    server.stop();
  }
  window.reset();
  if (result == 0) note("kalt2web stopped");
  VOKGLOB_KILL();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  return vok::service::runShowingWindows(
      argc, argv, [&] { return vok::service::serviceMain(kBookingIdentity, argc, argv, serveBookings); });
}
