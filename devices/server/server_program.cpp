#include "devices/server/server_program.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "devices/fleet/fleet_server.h"
#include "devices/server/device_server.h"
#include "devices/server/operator_panel.h"
#include "devices/server/reply_handlers.h"
#include "dictionary/library/glo.h"
#include "dictionary/library/vokglob.h"
#include "platform/base/current_managers.h"
#include "platform/base/error_object.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/service/service_cycle.h"
#include "platform/service/service_program.h"
#include "platform/service/status_window.h"
#include "platform/service/stop_signal.h"
#include "services/settings/connect_to_mysql.h"

namespace vok::devices {

namespace {

// Where the shared services' messages go in a service: the log, never a window.
class LogSink final : public MessageSink {
 public:
  explicit LogSink(DeviceServer& server) : server_(server) {}
  int show(std::string_view caption, std::string_view text, Icon, unsigned, unsigned defaultButton) override {
    std::string line = std::string(caption) + ": " + std::string(text);
    for (char& c : line)
      if (c == '|') c = ' ';
    server_.warn(line);
    return static_cast<int>(defaultButton ? defaultButton : Button::Ok);
  }

 private:
  DeviceServer& server_;
};

int optionSeconds(const service::ServiceSwitches& switches, int fallback) {
  for (const auto& o : switches.others)
    if (o.rfind("/seconds=", 0) == 0) return std::atoi(o.c_str() + 9);
  return fallback;
}

bool connect(const service::ServiceSwitches& switches) {
  std::string connection;
  if (const char* env = std::getenv("VOK_DB_CONNECTION"); env && *env) {
    connection = env;
  } else {
    CONNECTTOMYSQL();
    connection = services::currentConnectionString();
  }
  if (connection.empty()) {
    service::tell(switches, "No database connection is set up (varno.ini, section \"vok\").");
    return false;
  }
  db::Connection::setDefaultConnectionString(connection);
  auto& c = db::Connection::forThread();
  if (!c.connect(connection)) {
    service::tell(switches, "The database cannot be reached: " + c.lastError().describe());
    return false;
  }
  return true;
}

// Test and operator trace of the cycle's steps: $VOK_SERVICE_STEP_TRACE names a file.
service::CycleSteps::Observer stepTrace() {
  const char* path = std::getenv("VOK_SERVICE_STEP_TRACE");
  if (!path || !*path) return {};
  std::string file = path;
  return [file](std::string_view event, std::string_view step) {
    std::ofstream f(file, std::ios::app);
    f << event << ' ' << step << '\n';
  };
}

}  // namespace

int runDeviceServerProgram(Variant variant, int argc, const char* const* argv) {
  const VariantTraits& traits = traitsOf(variant);
  return service::serviceMain(traits.identity, argc, argv, [&](const service::ServiceSwitches& switches) {
    if (!connect(switches)) return 1;
    VOKGLOB_INIT(nullptr, nullptr);
    DeviceServer server(variant);
    LogSink sink(server);
    MessageSink* previous = currentErrors().setSink(&sink);
    server.timerSeconds = optionSeconds(switches, 5);
    server.open();
    std::unique_ptr<FleetLink> fleet;
    if (variant == Variant::Tarn) fleet = std::make_unique<FleetLink>(server);

    service::ServiceStatus status;
    status.caption = traits.captionPrefix + hms(Time::now());
    status.timerSeconds = server.timerSeconds;
    status.logFileName = server.logFileName();
    server.logLine(service::statusLine(status));
    service::tell(switches, service::statusLine(status));
    // By hand on a display the status shows in its window too; the cycle only hands it
    // the display text after each pass.
    std::unique_ptr<service::StatusWindow> window;
    if (service::statusWindowWanted(switches)) {
      status.traffic = server.displayText();
      if (fleet) showSocketButtons(*fleet, status);
      window = std::make_unique<service::StatusWindow>(status, nullptr, operatorPanelOf(variant));
    }
    // The operator's requests are carried out between two steps, on this thread.
    auto operatorWork = [&] {
      if (!window) return;
      const auto commands = window->takeCommands();
      if (commands.empty()) return;
      carryOut(commands, server, fleet.get(), status);
      status.traffic = server.displayText();
      window->update(status);
      status.panelValues.clear();
    };

    service::ServiceTimer timer(server.timerSeconds);
    timer.setObserver(stepTrace());
    timer.setBetweenCycles(operatorWork);
    const std::string last = timer.run([&](service::CycleSteps& steps) {
      operatorWork();
      if (fleet) {
        fleet->cycle(steps);
      } else {
        steps.run("heartbeat", [&] { server.writeHeartbeat(); });
        steps.run("read replies", [&] { readDeviceMessages(server); });
        steps.run("send", [&] { server.sendPending(); });
        steps.run("purge", [&] { server.purgeIfDue(); });
        if (variant == Variant::Msglane) steps.run("time zones", [&] { server.checkTimeZonesIfDue(); });
      }
      if (window && !window->closed()) {
        status.traffic = server.displayText();
        if (fleet) showSocketButtons(*fleet, status);
        window->update(status);
      }
    });
    window.reset();
    fleet.reset();
    const std::string ended = traits.identity.displayName + " stopped after the step \"" + last +
                              "\" of cycle " + std::to_string(timer.cycles());
    server.logLine(ended);
    service::tell(switches, ended);
    currentErrors().setSink(previous);
    VOKGLOB_KILL();
    return 0;
  });
}

}  // namespace vok::devices
