/*
 * Carries short messages over TCP, one frame to a connection and no reply: four length bytes,
 * highest first, then the payload. FrameListener has a single thread that polls the listening
 * socket and the open connections, gathers each message in an Incoming and calls the handler
 * itself. Its sockets do not block, so a slow sender does not hold up the others, and a deadline
 * limits each connection. sendFrame is the other end; it works on its caller's thread.
 */
#include "platform/net/frame_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace vok::net {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Never negative, because poll() takes a negative timeout as "wait without limit".
  return left > 0 ? static_cast<int>(left) : 0;
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
  pollfd p{fd, events, 0};
  // A timeout, an interrupted wait or an error flag without the awaited event all count as not
  // ready.
  return ::poll(&p, 1, remainingMs(deadline)) == 1 && (p.revents & events);
}

bool writeAll(int fd, const char* data, std::size_t n, Clock::time_point deadline) {
  while (n > 0) {
    if (!waitFor(fd, POLLOUT, deadline)) return false;
    // May take only part of the data, hence the loop. Without MSG_NOSIGNAL, writing to a peer that
    // has closed would raise SIGPIPE, which by default ends the process.
    ssize_t put = ::send(fd, data, n, MSG_NOSIGNAL);
    if (put <= 0) return false;
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

// One connection being read: the length first, then the message.
struct Incoming {
  int fd = -1;
  Clock::time_point deadline;
  unsigned char head[4] = {};
  // Below 4 the length is still being read; `payload` gets its size only when this reaches 4.
  std::size_t headGot = 0;
  std::string payload;
  std::size_t payloadGot = 0;
  bool done = false;    // the whole message is in
  bool failed = false;  // closed, broken, too long or too slow

  // Reads what has arrived without waiting.
  void readAvailable() {
    for (;;) {
      char* into;
      std::size_t want;
      if (headGot < 4) {
        into = reinterpret_cast<char*>(head) + headGot;
        want = 4 - headGot;
      } else {
        into = payload.data() + payloadGot;
        want = payload.size() - payloadGot;
      }
      // True once the payload is complete, and right after the header for a frame of length 0. It
      // must be tested before recv(), whose 0 for an empty read would look like a closed
      // connection.
      if (want == 0) {
        done = true;
        return;
      }
      ssize_t got = ::recv(fd, into, want, 0);
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      // 0 means the peer closed before its message was complete.
      if (got <= 0) {
        failed = true;
        return;
      }
      if (headGot < 4) {
        headGot += static_cast<std::size_t>(got);
        if (headGot == 4) {
          // Bytes 0, 0, 1, 44 give 1 * 256 + 44 = 300. Each byte is widened before the shift, so a
          // high first byte cannot overflow an int.
          std::size_t size = std::size_t{head[0]} << 24 | std::size_t{head[1]} << 16 |
                             std::size_t{head[2]} << 8 | std::size_t{head[3]};
          // Checked before the resize, so a sender's claimed length cannot make this allocate more
          // than kMaxFrame.
          if (size > kMaxFrame) {
            failed = true;
            return;
          }
          payload.resize(size);
        }
      } else {
        payloadGot += static_cast<std::size_t>(got);
      }
    }
  }
};

}  // namespace

FrameListener::~FrameListener() { stop(); }

bool FrameListener::start(const std::string& address, std::uint16_t port, Handler handler) {
  stop();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return false;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  socklen_t len = sizeof a;
  // getsockname() writes the bound address back into `a`, so a request for port 0 ends up with the
  // port the system chose.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 128) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    return false;
  }
  char bound[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a.sin_addr, bound, sizeof bound);
  address_ = bound;
  listenFd_ = fd;
  port_ = ntohs(a.sin_port);
  handler_ = std::move(handler);
  // Set before the thread starts, or loop() could see false and end at once. The handler and the
  // descriptor are in place by then for the same reason.
  running_ = true;
  thread_ = std::thread([this] { loop(); });
  return true;
}

void FrameListener::stop() {
  running_ = false;
  // The thread is joined before the socket is closed; otherwise it could poll a descriptor number
  // already given to something else. The wait lasts up to a tenth of a second, plus any handler
  // still running.
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

void FrameListener::loop() {
  std::vector<Incoming> open;
  std::vector<pollfd> polled;
  while (running_) {
    // Wake at the nearest deadline, and ten times a second to see stop().
    auto now = Clock::now();
    auto wake = now + std::chrono::milliseconds(100);
    for (const Incoming& c : open) wake = std::min(wake, c.deadline);
    polled.clear();
    const bool acceptMore = open.size() < kMaxOpenConnections;  // else new ones wait in the backlog
    if (acceptMore) polled.push_back({listenFd_, POLLIN, 0});
    for (const Incoming& c : open) polled.push_back({c.fd, POLLIN, 0});
    int ready = ::poll(polled.data(), polled.size(), remainingMs(wake));
    if (ready < 0 && errno != EINTR) break;
    // Entry 0 is the listening socket only when it is polled: open[i] is then polled[i + 1],
    // otherwise polled[i].
    std::size_t first = acceptMore ? 1 : 0;
    // Runs before new connections are accepted, since those have no entry in `polled`.
    for (std::size_t i = 0; ready > 0 && i < open.size(); ++i)
      if (polled[first + i].revents) open[i].readAvailable();
    if (acceptMore && ready > 0 && (polled[0].revents & POLLIN)) {
      while (open.size() < kMaxOpenConnections) {
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) break;
        Incoming c;
        c.fd = client;
        c.deadline = Clock::now() + std::chrono::milliseconds(kConnectionTimeoutMs);
        // The message may have come along with the connection; reading now saves a round of
        // polling.
        c.readAvailable();
        open.push_back(std::move(c));
      }
    }
    // Messages go to the handler in the order their connections were accepted.
    now = Clock::now();
    std::vector<std::string> arrived;
    std::erase_if(open, [&](Incoming& c) {
      // A message that is complete is delivered even if its deadline has passed meanwhile.
      if (!c.done && !c.failed && now < c.deadline) return false;
      ::close(c.fd);
      if (c.done) arrived.push_back(std::move(c.payload));
      return true;
    });
    // Called after the finished sockets are closed. Nothing is read or accepted while a handler
    // runs, and the deadlines of open connections go on counting, so handlers should be short.
    if (handler_)
      for (const std::string& payload : arrived) handler_(payload);
  }
  for (Incoming& c : open) ::close(c.fd);
}

bool sendFrame(const std::string& host, std::uint16_t port, const std::string& payload, int timeoutMs) {
  if (payload.size() > kMaxFrame) return false;
  // One deadline covers connecting, header and payload together, not each wait anew.
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  bool ok = fd >= 0;
  if (ok) {
    int rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
    // A non-blocking connect usually answers EINPROGRESS. Becoming writable then says only that
    // the attempt has ended; SO_ERROR below tells whether it succeeded.
    ok = rc == 0 || (errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline));
    int err = 0;
    socklen_t len = sizeof err;
    ok = ok && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  }
  ::freeaddrinfo(found);
  if (ok) {
    std::size_t n = payload.size();
    unsigned char head[4] = {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                             static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
    ok =
        writeAll(fd, reinterpret_cast<char*>(head), 4, deadline) && writeAll(fd, payload.data(), n, deadline);
  }
  if (fd >= 0) ::close(fd);
  return ok;
}

}  // namespace vok::net
