#pragma once
// One message per TCP connection: a 4-byte big-endian length, then the bytes. The
// listener accepts on its own thread and hands each message to its handler; it stops
// within a fraction of a second of stop(). Senders give up after a timeout, so a copy
// that has gone away never holds the sender up for long.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace vok::net {

inline constexpr std::size_t kMaxFrame = 64 * 1024;

class FrameListener {
 public:
  using Handler = std::function<void(const std::string& payload)>;
  FrameListener() = default;
  ~FrameListener();
  FrameListener(const FrameListener&) = delete;
  FrameListener& operator=(const FrameListener&) = delete;

  // Listens on `address` (numeric IPv4, e.g. "127.0.0.1" or "0.0.0.0") and `port` (0: any
  // free port). False when the socket cannot be opened.
  bool start(const std::string& address, std::uint16_t port, Handler handler);
  void stop();
  std::uint16_t port() const { return port_; }
  bool running() const { return running_; }

 private:
  void loop();
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> running_{false};
  Handler handler_;
  std::thread thread_;
};

// Sends one message; false when the peer cannot be reached within `timeoutMs`.
bool sendFrame(const std::string& host, std::uint16_t port, const std::string& payload, int timeoutMs = 2000);

}  // namespace vok::net
