#pragma once
// tarnCon's link to the fleet system: one TCP connection on which the server is the
// client, with its login, keep-alive, reconnect, the framing of the packets it receives
// and their dispatch, and the retry pass over unconfirmed rows.
#include <memory>
#include <string>

#include "platform/service/service_cycle.h"

namespace vok::devices {

class DeviceServer;

class FleetLink {
 public:
  explicit FleetLink(DeviceServer& server);
  ~FleetLink();
  FleetLink(const FleetLink&) = delete;
  FleetLink& operator=(const FleetLink&) = delete;

  // One processing cycle: while connected the heartbeat, the send cycle, the retry pass,
  // the keep-alive and the replies received; while not, the reconnect.
  void cycle(service::CycleSteps& steps);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vok::devices
