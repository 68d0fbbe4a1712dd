/*
 * Runs one or more portals, or the front server before them, as a background program. The entry
 * point hands the service skeleton a start and stop for the shared libraries and a factory for the
 * work object; its open() turns the options into site settings and starts either the servers or
 * the front. Requests then arrive on the servers' threads and go to the terminal and the window,
 * while messages go to the daily log. close() takes everything down again, also after a start that
 * failed halfway.
 */
#include "web/program/portal_program.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/clock_time.h"
#include "platform/base/picture.h"
#include "platform/core/heap_tuning.h"
#include "platform/service/background_program.h"
#include "platform/service/daily_log.h"
#include "platform/service/service_program.h"
#include "platform/service/status_window.h"
#include "platform/service/stop_signal.h"
#include "platform/service/window_host.h"
#include "platform/web/front_server.h"
#include "platform/web/portal_server.h"
#include "services/settings/service_database.h"
#include "web/program/window/server_window.h"

namespace vok::portal {
namespace {

// Accepts a whole decimal number from 0 to 65535 and leaves port as it was on refusal.
bool portArgument(const std::string& text, int& port) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so "80x" leaves end at the x and is
  // refused; an empty text is caught by its own test. A number too big for long comes back as the
  // largest or smallest long and fails the range test.
  if (text.empty() || !end || *end || v < 0 || v > 65535) return false;
  port = static_cast<int>(v);
  return true;
}

struct Options {
  // Same index as program.portals. 0 counts as a given port, which is why "not given" is -1.
  std::vector<int> ports;  // per portal; -1: its setting
  std::string listen;
};

// Reads the arguments the service skeleton did not take for itself. An option given twice keeps
// its last value; the first argument not understood ends the parse with false.
bool parseOptions(const PortalProgram& program, const std::vector<std::string>& args, Options& options) {
  options.ports.assign(program.portals.size(), -1);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasNext = i + 1 < args.size();
    if (a == "/netnolog" || a == "/nettalklog" || a == "/nettalklogerrors" || a == "/neterrors" ||
        a == "/netall")
      continue;
    bool taken = false;
    // The name is compared first, so i moves on to the value just for the matching option:
    // "--client-port 8080" uses up two arguments. With a bad or absent number taken stays false
    // and the parse ends in the refusal below.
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

// The program's daily log; the program's folder is current here: its log lives beside it.
service::DailyLog portalLogOf(const PortalProgram& program) {
  // The error_code form does not throw when the current folder cannot be read.
  std::error_code ec;
  return service::DailyLog(std::filesystem::current_path(ec).string(), program.name + "_",
                           service::LogDate::Compact, ".log");
}

// Puts the time of day before the text; a free function because a failed library start must log
// before any PortalWork exists.
void appendPortalLine(const service::DailyLog& log, const std::string& text) {
  log.appendLine(formatTime(Time::now(), "@T4") + " " + text, 1000);
}

// The portals' work on the background programs' body: the servers answer on their own
// threads from open() to close(); each start, refusal and the stop is a line of the daily
// log and of the terminal.
class PortalWork final : public service::BackgroundWork {
 public:
  PortalWork(const PortalProgram& program, const service::ServiceSwitches& switches)
      : program_(program), switches_(switches), log_(portalLogOf(program)) {}

  // Each return of false before a server or the front is started leaves failure_ at 2, which marks
  // bad options or set-up; a failed start sets it to 1.
  bool open() override {
    Options options;
    if (!parseOptions(program_, switches_.others, options)) {
      std::fputs(usage(program_).c_str(), stderr);
      logLine(program_.name + ": options not understood");
      return false;
    }
    std::vector<web::SiteSettings> sites;
    std::set<int> ports;
    // Given a port or an address, the portals listen there themselves (plain HTTP, by
    // hand or in tests); otherwise each on its local socket behind the front server.
    const bool direct =
        !program_.front && (!options.listen.empty() || std::any_of(options.ports.begin(), options.ports.end(),
                                                                   [](int p) { return p >= 0; }));
    std::string problem;
    // The sockets need their folder before a server can listen there, and the front needs it too;
    // direct listening uses neither.
    if (!direct && !web::makeFrontFolder(problem)) {
      note(program_.name + ": " + problem);
      return false;
    }
    for (std::size_t p = 0; p < program_.portals.size(); ++p) {
      web::SiteSettings site = program_.portals[p].site();
      // Options win over the portal's own settings. The one --listen address is given to every
      // portal of the program.
      if (options.ports[p] >= 0) site.port = options.ports[p];
      if (!options.listen.empty()) site.listenAddress = options.listen;
      if (!direct) site.socketPath = web::frontSocketPath(site.portal);
      // Two portals both given 8080 stop here, at the second insert, before anything is started.
      // Port 0 is left out of the test, so several portals may have it.
      if (site.port != 0 && !ports.insert(site.port).second) {
        std::fprintf(stderr, "%s: the portals need different ports\n", program_.name.c_str());
        logLine(program_.name + ": the portals need different ports");
        return false;
      }
      sites.push_back(std::move(site));
    }
    // The front takes the settings gathered so far and creates no page server and no window.
    if (program_.front) return openFront(sites);
    // Made before the servers, so that the window exists when their first request is logged.
    if (service::statusWindowWanted(switches_))
      window_ = std::make_unique<ServerWindow>(
          program_.windowText + " started at " + formatTime(Time::now(), "@T4"), program_.identity);
    for (std::size_t p = 0; p < sites.size(); ++p)
      servers_.push_back(std::make_unique<web::PortalServer>(sites[p], program_.portals[p].routes()));
    for (auto& server : servers_) {
      // Set before start(). A silent program still needs the logger when it has a window;
      // request() itself leaves out the printing.
      if (!switches_.silent || window_)
        server->setLogger([this](int port, const std::string& client, const std::string& method,
                                 const std::string& path) { request(port, client, method, path); });
      if (!server->start()) {
        // The problem is read before close(), which destroys the servers. close() also stops the
        // portals started earlier in this loop, so the program does not stay up with half of them.
        note(program_.name + ": " + server->problem());
        failure_ = 1;
        close();
        return false;
      }
      const web::SiteSettings& site = server->site();
      if (site.socketPath.empty())
        note(site.portal + " portal listening on " + site.listenAddress + " port " +
             std::to_string(server->port()));
      else
        note(site.portal + " portal listening on " + site.socketPath + " behind the front server");
    }
    return true;
  }
  int openFailure() const override { return failure_; }
  int runFailure() const override { return runFailure_; }
  // Also called from open(), so it must cope with a partial start. The servers stop before the
  // window goes, because their logger calls into window_.
  void close() override {
    front_.stop();
    for (auto& server : servers_) server->stop();
    servers_.clear();
    window_.reset();
  }
  // The lock is needed because lines come from more than one place, such as the front's callback
  // and the program's own start and stop.
  void logLine(const std::string& text) override {
    std::lock_guard lock(logMutex_);
    appendPortalLine(log_, text);
  }
  std::string logFileName() const override {
    return std::filesystem::path(log_.pathFor()).filename().string();
  }

 private:
  // Both are references: the program description and the switches must outlive this object.
  const PortalProgram& program_;
  const service::ServiceSwitches& switches_;
  const service::DailyLog log_;
  std::mutex logMutex_;
  std::vector<std::unique_ptr<web::PortalServer>> servers_;
  std::unique_ptr<ServerWindow> window_;
  web::FrontServer front_;
  // What openFailure() reports: 2 unless a server or the front itself failed to start.
  int failure_ = 2;
  // Atomic because the front's callback may set it while another thread reads it.
  std::atomic<int> runFailure_{0};

  // Starts the front for the sites already checked by open(). The callback is registered before
  // start(), so an early end of nginx is not missed.
  bool openFront(const std::vector<web::SiteSettings>& sites) {
    web::FrontSettings front;
    front.folder = web::frontFolder();
    for (const auto& site : sites) front.sites.push_back(web::frontSiteOf(site));
    // Without its nginx the front serves nothing: it ends as failed (a service is started
    // again by systemd).
    front_.onEnded([this](const std::string& why) {
      note(program_.name + ": " + why);
      // Set before the stop is requested, so that the program, once woken, finds the failure and
      // does not end as a normal stop.
      runFailure_ = 1;
      service::StopSignal::request();
    });
    if (!front_.start(front)) {
      note(program_.name + ": " + front_.problem());
      failure_ = 1;
      return false;
    }
    for (const auto& s : front.sites)
      note(s.name + " portal's front listening on " + s.listenAddress + " port " + std::to_string(s.port) +
           (s.certificateFile.empty() || s.keyFile.empty() ? "" : " (TLS)"));
    return true;
  }

  void note(const std::string& text) {
    logLine(text);
    service::tell(switches_, text);
  }
  // One request: port, client address, method and path (never a query or a form value).
  void request(int port, const std::string& client, const std::string& method, const std::string& path) {
    // Servers call this from their own threads; the lock keeps each printed line and its window
    // entry together, in one order for both.
    std::lock_guard lock(requestMutex_);
    if (!switches_.silent) {
      std::printf("%d %s %s %s\n", port, client.c_str(), method.c_str(), path.c_str());
      std::fflush(stdout);
    }
    // The user may close the window while the portals run on; requests are then no longer passed
    // to it.
    if (window_ && !window_->closed()) window_->request(port, method + " " + path);
  }
  std::mutex requestMutex_;
};

}  // namespace

// Returns the status of the skeleton's run. The lambdas hold program by reference, so it must live
// until this returns, as it does in each main().
int runPortalProgram(const PortalProgram& program, int argc, char** argv) {
  platform::tuneHeap();
  service::BackgroundProgram body;
  body.identity = program.identity;
  body.cycles = false;
  // Runs without a PortalWork, hence the log made on the spot. A failure reaches both that log and
  // the skeleton's tell.
  body.start = [&program](const std::function<void(const std::string&)>& tell) {
    return services::startServiceLibraries([&](const std::string& why) {
      const std::string line = program.name + ": " + why;
      appendPortalLine(portalLogOf(program), line);
      tell(line);
    });
  };
  body.stop = services::stopServiceLibraries;
  // The skeleton runs inside the window host, and the work object is built once the switches have
  // been read.
  return service::runShowingWindows(argc, argv, [&] {
    return service::runBackgroundProgram(body, argc, argv, [&](const service::ServiceSwitches& switches) {
      return std::make_unique<PortalWork>(program, switches);
    });
  });
}

}  // namespace vok::portal
