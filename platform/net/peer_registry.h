#pragma once
// The running copies (NETPEER), the meeting place of all programs: a copy that listens
// enrolls its address under a service name and keeps its heartbeat fresh; senders read
// the live copies of a service and send to each. Times are the database server's clock,
// so machines whose clocks differ still agree on who is alive.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vok::net {

struct Peer {
  std::uint32_t id = 0;
  std::string service;
  std::string netName;      // host/pid/serial, unique within the service
  std::string description;  // program and operator, for the close-down list
  std::string host;
  std::uint16_t port = 0;
  std::string program;
  long long pid = 0;
  long long heartbeat = 0;
};

// Copies whose heartbeat is older than this are dead (default 30 seconds).
void setPeerExpirySeconds(long long seconds);
long long peerExpirySeconds();

class PeerRegistry {
 public:
  // Enrolls `p` (a row of the same service and net name is replaced); its id, or nullopt.
  static std::optional<std::uint32_t> enroll(const Peer& p);
  static bool beat(std::uint32_t id, const std::string& description);
  static void leave(std::uint32_t id);
  // The live copies of `service`, in net-name order.
  static std::vector<Peer> live(const std::string& service);
  // Deletes dead copies of every service.
  static void expire();
};

}  // namespace vok::net
