#pragma once
// One message per TCP connection: a 4-byte big-endian length, then the bytes. The
// listener serves its connections together on its own thread (non-blocking sockets
// under one poll), gives each a short time to deliver its message, keeps at most
// kMaxOpenConnections open (further ones wait in the backlog) and hands each message
// to its handler; so idle or slow connections cannot keep a message from arriving. It
// stops within a fraction of a second of stop(). Senders give up after a timeout, so a
// copy that has gone away never holds the sender up for long.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace vok::net {

inline constexpr std::size_t kMaxFrame = 64 * 1024;
inline constexpr std::size_t kMaxOpenConnections = 64;
inline constexpr int kConnectionTimeoutMs = 1000;  // a whole message, from accept to its last byte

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
  // The numeric address the socket is bound to ("127.0.0.1").
  const std::string& address() const { return address_; }
  bool running() const { return running_; }

 private:
  void loop();
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::string address_;
  std::atomic<bool> running_{false};
  Handler handler_;
  std::thread thread_;
};

// Sends one message; false when the peer cannot be reached within `timeoutMs`.
bool sendFrame(const std::string& host, std::uint16_t port, const std::string& payload, int timeoutMs = 2000);

}  // namespace vok::net
