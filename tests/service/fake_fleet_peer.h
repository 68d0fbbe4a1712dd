#pragma once
// A fleet system of our own on loopback TCP: it listens on a free port, takes tarnCon's
// connection, reads the lines tarnCon sends and sends it packets ended by "\l".
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vok::test {

class FakeFleetPeer {
 public:
  FakeFleetPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 4);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~FakeFleetPeer() {
    drop();
    ::close(listener_);
  }
  int port() const { return port_; }

  // Takes a waiting connection (the server connects inside its cycle, before this runs).
  bool accept(int ms = 5000) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return false;
    drop();
    conn_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    const int on = 1;
    ::setsockopt(conn_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    buffer_.clear();
    return conn_ >= 0;
  }
  void drop() {
    if (conn_ >= 0) ::close(conn_);
    conn_ = -1;
  }

  // Every complete line received so far (CR LF removed), waiting up to `ms` for at least one.
  std::vector<std::string> lines(int ms = 2000) {
    std::vector<std::string> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      for (auto at = buffer_.find("\r\n"); at != std::string::npos; at = buffer_.find("\r\n")) {
        out.push_back(buffer_.substr(0, at));
        buffer_.erase(0, at + 2);
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{conn_, POLLIN, 0};
      const int wait = out.empty() ? static_cast<int>(std::max<long long>(0, left.count())) : 50;
      if (conn_ < 0 || ::poll(&p, 1, wait) != 1) return out;
      char buf[65536];
      const ssize_t n = ::recv(conn_, buf, sizeof buf, 0);
      if (n <= 0) return out;
      buffer_.append(buf, static_cast<std::size_t>(n));
    }
  }

  // The bytes received so far, as they came (a TLS greeting has no lines), waiting up to
  // `ms` for the first.
  std::string received(int ms = 2000) {
    pollfd p{conn_, POLLIN, 0};
    while (conn_ >= 0 && ::poll(&p, 1, ms) == 1) {
      char buf[65536];
      const ssize_t n = ::recv(conn_, buf, sizeof buf, 0);
      if (n <= 0) break;
      buffer_.append(buf, static_cast<std::size_t>(n));
      ms = 50;
    }
    return std::exchange(buffer_, {});
  }

  void send(const std::string& text) { (void)!::send(conn_, text.data(), text.size(), MSG_NOSIGNAL); }

  // Waits until the server's side has taken every byte sent so far (none is left
  // unacknowledged in the send queue), so that its next read gets all of it: on a loaded
  // machine loopback data can reach the other socket well after send() returns. False
  // when that has not happened within `ms`.
  bool arrived(int ms = 30000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int queued = 0;
      if (conn_ < 0 || ::ioctl(conn_, SIOCOUTQ, &queued) != 0) return false;
      if (queued == 0) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  int listener_ = -1;
  int conn_ = -1;
  int port_ = 0;
  std::string buffer_;
};

}  // namespace vok::test
