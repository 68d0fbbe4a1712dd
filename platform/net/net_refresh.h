#pragma once
// The refresh notifier between desktop copies (service "NetRefreshvok"): a form that
// wrote rows sends its refresh list; every running copy of the service, the sender's
// own included, receives it, keeps it with a serial number and tells its listener (the
// window runtime posts its refresh event from there). A list window keeps a mark and
// asks needReset() with its watch list.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/net/frame_transport.h"
#include "platform/net/peer_presence.h"

namespace vok::net {

inline constexpr const char* kRefreshService = "NetRefreshvok";

// Where a copy listens and what address it gives the others (listen_address.h reads
// them from the settings).
struct ListenOptions {
  std::string bindAddress = "127.0.0.1";  // loopback: only copies on this machine
  std::string advertisedHost;             // empty: the bound address, or the machine's name for 0.0.0.0
  std::uint16_t port = 0;                 // 0: any free port
  int heartbeatSeconds = 10;
};

// The moment a window last refreshed, as the serial of the last list it had seen.
struct RefreshMark {
  std::uint64_t serial = 0;
};

class NetRefresh {
 public:
  NetRefresh() = default;
  ~NetRefresh();
  NetRefresh(const NetRefresh&) = delete;
  NetRefresh& operator=(const NetRefresh&) = delete;

  bool start(std::string_view program, const ListenOptions& options = {},
             std::string_view service = kRefreshService);
  void stop();
  bool running() const { return listener_.running(); }

  // Processes `tables` in this copy and sends it to every other live copy; returns how
  // many other copies took it.
  int send(std::string_view tables);
  // A list arriving (from another copy or from this one).
  void receive(std::string_view tables);

  // True when a list that matches `watched` arrived since `mark`; the mark moves to now.
  bool needReset(RefreshMark& mark, std::string_view watched);
  void markNow(RefreshMark& mark) const;
  std::uint64_t received() const;
  std::string lastList() const;

  // Called on the receiving thread with every list (set before start()).
  void setListener(std::function<void(const std::string&)> listener) { listener_cb_ = std::move(listener); }
  const Peer& self() const { return presence_.self(); }

 private:
  static constexpr std::size_t kHistory = 64;
  std::string service_;
  FrameListener listener_;
  PeerPresence presence_;
  std::function<void(const std::string&)> listener_cb_;
  mutable std::mutex mutex_;
  std::uint64_t serial_ = 0;
  std::deque<std::pair<std::uint64_t, std::string>> history_;  // the latest lists with their serials
};

}  // namespace vok::net
