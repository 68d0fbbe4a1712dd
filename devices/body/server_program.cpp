/*
 * Runs a device server as a background program. runDeviceServerProgram() fills in the program's
 * body and hands over a factory for DeviceServerWork, whose methods the background program calls
 * to open, cycle, show and close. The work owns one DeviceServer and, for Variant::Tarn only, a
 * FleetLink; where fleet_ is set, cycles, display and operator commands go through the link as
 * well.
 */
#include "devices/body/server_program.h"

#include <memory>
#include <string>

#include "devices/body/operator_panel.h"
#include "devices/fleet/fleet_panel.h"
#include "devices/fleet/fleet_server.h"
#include "devices/server/device_server.h"
#include "devices/server/reply_handlers.h"
#include "platform/base/text_util.h"
#include "platform/service/background_program.h"
#include "services/settings/service_database.h"

namespace vok::devices {

namespace {

// A device server's work over the background programs' body: its cycle (or the fleet
// link's), its display and operator panel, and the operator's requests.
class DeviceServerWork final : public service::BackgroundWork {
 public:
  DeviceServerWork(Variant variant, int seconds) : variant_(variant), server_(variant) {
    server_.timerSeconds = seconds;
  }

  bool open() override {
    server_.open();
    // The link comes after server_.open(): its constructor may warn through the server and sets
    // server_.deliver to send over the link.
    if (variant_ == Variant::Tarn) fleet_ = std::make_unique<FleetLink>(server_);
    return true;
  }
  void cycle(service::CycleSteps& steps) override {
    if (fleet_) {
      // The link's cycle has its own heartbeat, send and purge steps, so those below must not run
      // as well.
      fleet_->cycle(steps);
      return;
    }
    steps.run("heartbeat", [&] { server_.writeHeartbeat(); });
    steps.run("read replies", [&] { readDeviceMessages(server_); });
    steps.run("send", [&] { server_.sendPending(); });
    steps.run("purge", [&] { server_.purgeIfDue(); });
    if (variant_ == Variant::Msglane) steps.run("time zones", [&] { server_.checkTimeZonesIfDue(); });
  }
  void logLine(const std::string& text) override { server_.logLine(text); }
  void message(const std::string& text) override { server_.warn(text); }
  std::string logFileName() const override { return server_.logFileName(); }

  void showFirst(service::ServiceStatus& status) override {
    status.traffic = server_.displayText();
    if (!fleet_) return;
    showSocketButtons(*fleet_, status);
    // From here on show() refreshes LOCALIP alone, and takeFleetPanel() puts back a refused field.
    status.panelValues = fleetPanelValues(server_, *fleet_);  // the settings, shown once
  }
  void show(service::ServiceStatus& status) override {
    status.traffic = server_.displayText();
    if (!fleet_) return;
    showSocketButtons(*fleet_, status);
    status.panelValues["LOCALIP"] = fleet_->localAddress();
  }
  void carryOut(const std::vector<service::OperatorCommand>& commands,
                service::ServiceStatus& status) override {
    server_.timerSeconds = status.timerSeconds;  // the time between cycles as the operator left it
    // The qualifier is needed because this method hides the free function of the same name;
    // fleet_.get() is null without a link.
    devices::carryOut(commands, server_, fleet_.get(), status);
  }
  void close() override { fleet_.reset(); }

 private:
  Variant variant_;
  DeviceServer server_;
  // Declared after server_ so that it is destroyed first: the link keeps a reference to the
  // server.
  std::unique_ptr<FleetLink> fleet_;
};

}  // namespace

int runDeviceServerProgram(Variant variant, int argc, const char* const* argv) {
  const VariantTraits& traits = traitsOf(variant);
  service::BackgroundProgram body;
  body.identity = traits.identity;
  body.caption = [&traits] { return traits.captionPrefix + hms(Time::now()); };
  // The same 5 stands in for a missing "/seconds" switch below; change both together.
  body.defaultSeconds = 5;
  body.panel = operatorPanelOf(variant);
  body.start = [](const std::function<void(const std::string&)>& tell) {
    return services::startServiceLibraries(tell);
  };
  body.stop = services::stopServiceLibraries;
  return service::runBackgroundProgram(body, argc, argv, [variant](const service::ServiceSwitches& switches) {
    return std::make_unique<DeviceServerWork>(variant, service::numberSwitch(switches, "seconds", 5));
  });
}

}  // namespace vok::devices
