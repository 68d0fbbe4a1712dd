#pragma once
// tarnCon's link to the fleet system: one TCP connection on which the server is the
// client, with its login, keep-alive, reconnect, the framing of the packets it receives
// and their dispatch, and the retry pass over unconfirmed rows.
#include <memory>
#include <string>

#include "devices/fleet/fleet_settings.h"
#include "platform/service/service_cycle.h"

namespace vok::devices {

class DeviceServer;

class FleetLink {
 public:
  // `settingsPath`: the connection settings file (netdemo.ini in the program's folder).
  explicit FleetLink(DeviceServer& server, std::string settingsPath = "netdemo.ini");
  ~FleetLink();
  FleetLink(const FleetLink&) = delete;
  FleetLink& operator=(const FleetLink&) = delete;

  // One processing cycle: while connected the heartbeat, the send cycle, the retry pass,
  // the keep-alive and the replies received; while not, the reconnect.
  void cycle(service::CycleSteps& steps);
  bool connected() const;
  // The connection settings as read from the file (and written back at the end), and
  // the operator's changes on the window: they count from the next opening of the link.
  const FleetSettings& settings() const;
  void setSettings(FleetSettings settings);
  // The local address of the open link (LOCALIP), empty while closed.
  std::string localAddress() const;
  // Waits up to `milliseconds` for text from the fleet system; true when some is there.
  bool waitForData(int milliseconds) const;

  // The operator's socket controls on the status window.
  // Connect: opens the link and logs in (false when it could not be opened).
  bool connectByHand();
  // Disconnect: the graceful close; Abort: the immediate close (unsent data dropped).
  void disconnect();
  void abort();
  // Send: a text typed by the operator, sent and logged like every other text.
  bool sendTyped(const std::string& text);
  // "Don't display Receive String": received text is kept off the display; it is still
  // applied, so no reply from the fleet system is lost.
  void setShowReceived(bool show);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vok::devices
