#pragma once
// A listening copy's presence in the table of running copies: enrolled when it starts,
// a heartbeat every few seconds from a thread of its own (which also clears out dead
// copies), gone when it stops.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/peer_registry.h"

namespace vok::net {

class PeerPresence {
 public:
  PeerPresence() = default;
  ~PeerPresence();
  PeerPresence(const PeerPresence&) = delete;
  PeerPresence& operator=(const PeerPresence&) = delete;

  bool start(const Peer& self, int heartbeatSeconds = 10);
  void stop();
  void setDescription(const std::string& description);
  const Peer& self() const { return self_; }

  // A name for a new copy: host/pid/serial.
  static std::string newNetName();

 private:
  void loop(int seconds);
  Peer self_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::string description_;
  std::thread thread_;
};

}  // namespace vok::net
