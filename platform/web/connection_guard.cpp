#include "platform/web/connection_guard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vok::web {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A connection that waits for a worker its address may take is tried this often.
constexpr milliseconds kRetryWait{50};
// A refused request's client is read away at most this long, so it sees the answer.
constexpr milliseconds kLinger{2000};
// Waits are cut into slices this long so that a stopping server is not held up.
constexpr milliseconds kSlice{100};

bool addressOf(const sockaddr_storage& addr, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    port = ntohs(a.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    port = ntohs(a.sin6_port);
  } else {
    return false;
  }
  ip = text;
  return true;
}

void peerOf(socket_t sock, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || !addressOf(addr, ip, port))
    ip.clear();
}

// Waits up to `wait` for the socket to be readable (or writable): >0 ready, 0 not yet.
int waitFor(socket_t sock, short events, milliseconds wait) {
  pollfd p{sock, events, 0};
  for (;;) {
    const int r = poll(&p, 1, static_cast<int>(std::max<long long>(wait.count(), 0)));
    if (r >= 0 || errno != EINTR) return r;
  }
}

// A connection's stream: reads are buffered (the library reads a request's head byte by
// byte) and held to the request's pace; each wait also ends after the library's read or
// write timeout, as on its own stream.
class PacedStream final : public httplib::Stream {
 public:
  PacedStream(socket_t sock, milliseconds readTimeout, milliseconds writeTimeout)
      : sock_(sock), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

  // A new request starts: its pace is counted from now.
  void startRequest() {
    start_ = Clock::now();
    received_ = 0;
    late_ = false;
    closeAsked_ = false;
  }
  bool late() const { return late_; }
  bool closeAsked() const { return closeAsked_; }
  void askClose() { closeAsked_ = true; }
  bool buffered() const { return at_ < have_; }

  bool is_readable() const override { return buffered() || waitFor(sock_, POLLIN, readTimeout_) > 0; }
  bool is_writable() const override { return waitFor(sock_, POLLOUT, writeTimeout_) > 0; }

  ssize_t read(char* ptr, size_t size) override {
    if (!buffered()) {
      const ssize_t got = fill();
      if (got <= 0) return got;
    }
    const size_t n = std::min(size, have_ - at_);
    std::memcpy(ptr, buffer_ + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    for (;;) {
      const ssize_t n = send(sock_, ptr, size, MSG_NOSIGNAL);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { peerOf(sock_, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || !addressOf(addr, ip, port))
      ip.clear();
  }
  socket_t socket() const override { return sock_; }

 private:
  // The moment by which the request must have sent what it has so far and a byte more.
  Clock::time_point due() const {
    return start_ + RequestPace::kGrace + milliseconds(received_ * 1000 / RequestPace::kMinBytesPerSecond);
  }

  // Reads what has come into the buffer: its size, 0 at the end of the connection, -1
  // on a failure or when the request is late.
  ssize_t fill() {
    for (;;) {
      const auto left = std::chrono::duration_cast<milliseconds>(due() - Clock::now());
      if (left.count() <= 0) {
        late_ = true;
        return -1;
      }
      const int ready = waitFor(sock_, POLLIN, std::min(left, readTimeout_));
      if (ready < 0) return -1;
      if (ready == 0) {
        // The library's read timeout, or the request's pace: the loop tells which.
        if (left <= readTimeout_) continue;
        return -1;
      }
      const ssize_t n = recv(sock_, buffer_, sizeof buffer_, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? -1 : 0;
      have_ = static_cast<size_t>(n);
      at_ = 0;
      received_ += n;
      return n;
    }
  }

  socket_t sock_;
  milliseconds readTimeout_;
  milliseconds writeTimeout_;
  Clock::time_point start_ = Clock::now();
  long long received_ = 0;
  bool late_ = false;
  bool closeAsked_ = false;
  char buffer_[16 * 1024];
  size_t have_ = 0;
  size_t at_ = 0;
};

thread_local PacedStream* servedStream = nullptr;

milliseconds toMs(time_t sec, time_t usec) { return milliseconds(sec * 1000 + usec / 1000); }

// The client's further bytes are read and dropped until it closes, for a short while:
// a socket closed with unread bytes is reset, and the client may lose the answer.
void lingerAndClose(socket_t sock) {
  shutdown(sock, SHUT_WR);
  const auto until = Clock::now() + kLinger;
  char sink[16 * 1024];
  while (Clock::now() < until) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
    if (waitFor(sock, POLLIN, std::min(left, kSlice)) <= 0) continue;
    const ssize_t n = recv(sock, sink, sizeof sink, 0);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  close(sock);
}

void closeNow(socket_t sock) {
  shutdown(sock, SHUT_RDWR);
  close(sock);
}

}  // namespace

bool AddressGate::enter(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto it = held_.find(address);
  if (it == held_.end()) {
    held_.emplace(address, 1);
    return true;
  }
  if (it->second >= most_) return false;
  ++it->second;
  return true;
}

void AddressGate::leave(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto it = held_.find(address);
  if (it != held_.end() && --it->second <= 0) held_.erase(it);
}

bool GuardedServer::process_and_close_socket(socket_t sock) { return serveConnection(sock, Clock::now()); }

bool GuardedServer::serveConnection(socket_t sock, Clock::time_point queuedSince) {
  std::string address;
  int port = 0;
  peerOf(sock, address, port);
  if (!gate_.enter(address)) {
    // Its address holds its share of the workers: the connection waits in the queue, where
    // it holds none, up to a request's grace.
    if (requeue_ && svr_sock_ != INVALID_SOCKET && Clock::now() - queuedSince < RequestPace::kGrace) {
      requeue_([this, sock, queuedSince] { serveConnection(sock, queuedSince); });
      return true;
    }
    closeNow(sock);
    return false;
  }

  PacedStream stream(sock, toMs(read_timeout_sec_, read_timeout_usec_),
                     toMs(write_timeout_sec_, write_timeout_usec_));
  servedStream = &stream;
  bool ok = false;
  bool linger = false;
  for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
    // A kept-alive connection waits for its next request as the library's own does.
    const auto until = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    bool ready = stream.buffered();
    while (!ready && svr_sock_ != INVALID_SOCKET && Clock::now() < until)
      ready = waitFor(sock, POLLIN, kSlice) > 0;
    if (!ready) break;
    stream.startRequest();
    bool closed = false;
    ok = process_request(stream, left == 1, closed, nullptr);
    linger = stream.closeAsked();
    if (!ok || closed || linger) break;
  }
  servedStream = nullptr;
  // A connection read away still holds its worker: it counts in its address's share
  // until it is closed, so the other addresses' workers stay theirs meanwhile.
  if (linger)
    lingerAndClose(sock);
  else
    closeNow(sock);
  gate_.leave(address);
  return ok;
}

void closeAfterAnswer(httplib::Response& res) {
  res.set_header("Connection", "close");
  if (servedStream) servedStream->askClose();
}

bool requestArrivedLate() { return servedStream && servedStream->late(); }

}  // namespace vok::web
