/*
 * Runs one device server variant as a service: it connects to the database, starts the global
 * library, opens the server and repeats a cycle of named steps until the timer's run ends. The
 * fleet link supplies the steps for the Tarn variant, the server itself for the others. One status
 * record feeds the first log line, the optional window and the operator's requests. At the end the
 * window and the link go first, then the closing line is written, and the earlier error sink comes
 * back last but for the library's stop.
 */
#include "devices/server/server_program.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "devices/fleet/fleet_panel.h"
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
#include "platform/service/log_sink.h"
#include "platform/service/service_cycle.h"
#include "platform/service/service_program.h"
#include "platform/service/status_window.h"
#include "platform/service/stop_signal.h"
#include "services/settings/service_database.h"

namespace vok::devices {

int runDeviceServerProgram(Variant variant, int argc, const char* const* argv) {
  const VariantTraits& traits = traitsOf(variant);
  return service::serviceMain(traits.identity, argc, argv, [&](const service::ServiceSwitches& switches) {
    if (!services::connectServiceDatabase([&](const std::string& why) { service::tell(switches, why); }))
      return 1;
    VOKGLOB_INIT(nullptr, nullptr);
    DeviceServer server(variant);
    service::LogLineSink sink([&server](const std::string& line) { server.warn(line); });
    // The sink refers to the local server, so the earlier sink is kept and put back before both go
    // out of scope.
    MessageSink* previous = currentErrors().setSink(&sink);
    server.timerSeconds = service::numberSwitch(switches, "seconds", 5);
    server.open();
    std::unique_ptr<FleetLink> fleet;
    // Stays null for the other variants; the tests on `fleet` below choose the cycle by it.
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
      if (fleet) {
        showSocketButtons(*fleet, status);
        status.panelValues = fleetPanelValues(server, *fleet);  // the settings, shown once
      }
      service::OperatorPanel panel = operatorPanelOf(variant);
      panel.unit = traits.identity;
      window = std::make_unique<service::StatusWindow>(status, nullptr, std::move(panel));
      status.panelValues.clear();
    }
    // The operator's requests are carried out between two steps, on this thread.
    service::ServiceTimer timer(server.timerSeconds);
    // Runs at the start of each cycle and, through the timer, between cycles. Without a window or
    // waiting commands it does nothing.
    auto operatorWork = [&] {
      if (!window) return;
      const auto commands = window->takeCommands();
      if (commands.empty()) return;
      // The timer is local to this function, so a new interval is applied here; the whole list,
      // this command included, then goes to carryOut().
      for (const auto& c : commands)
        if (c.action == "TIMER_SECONDS") {
          // The next cycle comes after the new number of seconds (0 stops the timer).
          status.timerSeconds = std::atoi(c.values.at("TIMER_SECONDS").c_str());
          server.timerSeconds = status.timerSeconds;
          timer.setSeconds(status.timerSeconds);
        }
      carryOut(commands, server, fleet.get(), status);
      status.traffic = server.displayText();
      window->update(status);
      status.panelValues.clear();
    };

    timer.setObserver(service::stepTraceFromEnvironment());
    timer.setBetweenCycles(operatorWork);
    // Operator requests come first, so that the steps of this pass already work with the changed
    // settings. The run gives back the name of the last step for the closing line.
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
      // Once the operator has closed the window the cycles go on without it.
      if (window && !window->closed()) {
        status.traffic = server.displayText();
        if (fleet) {
          showSocketButtons(*fleet, status);
          // Of the panel values only the address is set on each pass; the list is cleared after
          // every update so that nothing is handed over twice.
          status.panelValues["LOCALIP"] = fleet->localAddress();
        }
        window->update(status);
        status.panelValues.clear();
      }
    });
    // Both end while the server and its log still exist, and before the closing line is written.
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
