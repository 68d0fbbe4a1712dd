#include "platform/web/connection_guard.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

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
// write timeout, as on its own stream. The plain and TLS connections differ only in how
// bytes are tried (without blocking) and how the connection starts and ends.
class PacedStream : public httplib::Stream {
 public:
  PacedStream(socket_t sock, milliseconds readTimeout, milliseconds writeTimeout)
      : sock_(sock), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

  // Starts the connection (its handshake, if any): false if it cannot be served.
  virtual bool open() { return true; }
  // Ends the connection: a refused request's client is read away first (lingerAndClose).
  virtual void finish(bool linger) = 0;
  virtual const SSL* tls() const { return nullptr; }

  // A new request starts: its pace is counted from now, unless the connection's start
  // already counts in it.
  void startRequest() {
    if (keepStart_) {
      keepStart_ = false;
      return;
    }
    start_ = Clock::now();
    received_ = 0;
    late_ = false;
    closeAsked_ = false;
  }
  bool late() const { return late_; }
  bool closeAsked() const { return closeAsked_; }
  void askClose() { closeAsked_ = true; }
  // Whether bytes are ready without waiting on the socket.
  bool hasBytes() const { return at_ < have_ || heldInside(); }

  bool is_readable() const override { return hasBytes() || waitFor(sock_, POLLIN, readTimeout_) > 0; }
  bool is_writable() const override { return waitFor(sock_, POLLOUT, writeTimeout_) > 0; }

  ssize_t read(char* ptr, size_t size) override {
    if (at_ >= have_) {
      const ssize_t got = fill();
      if (got <= 0) return got;
    }
    const size_t n = std::min(size, have_ - at_);
    std::memcpy(ptr, buffer_ + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    for (;;) {
      short wait = 0;
      const ssize_t n = trySend(ptr, size, wait);
      if (wait == 0) return n;
      if (waitFor(sock_, wait, writeTimeout_) <= 0) return -1;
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

 protected:
  // One try without blocking: the bytes moved, 0 at the end of the connection, -1 on a
  // failure; or, with `wait` set to the socket's events to wait for, not yet.
  virtual ssize_t tryReceive(char* buffer, size_t size, short& wait) = 0;
  virtual ssize_t trySend(const char* data, size_t size, short& wait) = 0;
  // Bytes the connection holds that the socket no longer shows.
  virtual bool heldInside() const { return false; }

  // The connection's start counts in its first request's time.
  void countFromHere() {
    startRequest();
    keepStart_ = true;
  }

  // Waits for `events` within the request's pace: false once the request is late or
  // the library's read timeout passes first.
  bool awaitInPace(short events) {
    for (;;) {
      const auto left = std::chrono::duration_cast<milliseconds>(due() - Clock::now());
      if (left.count() <= 0) {
        late_ = true;
        return false;
      }
      const int ready = waitFor(sock_, events, std::min(left, readTimeout_));
      if (ready < 0) return false;
      if (ready > 0) return true;
      // The library's read timeout, or the request's pace: the loop tells which.
      if (left > readTimeout_) return false;
    }
  }

  socket_t sock_;

 private:
  // The moment by which the request must have sent what it has so far and a byte more.
  Clock::time_point due() const {
    return start_ + RequestPace::kGrace + milliseconds(received_ * 1000 / RequestPace::kMinBytesPerSecond);
  }

  // Reads what has come into the buffer: its size, 0 at the end of the connection, -1
  // on a failure or when the request is late.
  ssize_t fill() {
    for (;;) {
      if (Clock::now() >= due()) {
        late_ = true;
        return -1;
      }
      short wait = 0;
      const ssize_t n = tryReceive(buffer_, sizeof buffer_, wait);
      if (wait != 0) {
        if (!awaitInPace(wait)) return -1;
        continue;
      }
      if (n <= 0) return n < 0 ? -1 : 0;
      have_ = static_cast<size_t>(n);
      at_ = 0;
      received_ += n;
      return n;
    }
  }

  milliseconds readTimeout_;
  milliseconds writeTimeout_;
  Clock::time_point start_ = Clock::now();
  long long received_ = 0;
  bool late_ = false;
  bool closeAsked_ = false;
  bool keepStart_ = false;
  char buffer_[16 * 1024];
  size_t have_ = 0;
  size_t at_ = 0;
};

// The client's further bytes are read and dropped until it closes, for a short while:
// a socket closed with unread bytes is reset, and the client may lose the answer.
void lingerAndClose(socket_t sock) {
  shutdown(sock, SHUT_WR);
  const auto until = Clock::now() + kLinger;
  char sink[16 * 1024];
  while (Clock::now() < until) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
    if (waitFor(sock, POLLIN, std::min(left, kSlice)) <= 0) continue;
    const ssize_t n = recv(sock, sink, sizeof sink, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
  }
  close(sock);
}

void closeNow(socket_t sock) {
  shutdown(sock, SHUT_RDWR);
  close(sock);
}

void closeAs(socket_t sock, bool linger) {
  if (linger)
    lingerAndClose(sock);
  else
    closeNow(sock);
}

class PlainStream final : public PacedStream {
 public:
  using PacedStream::PacedStream;
  void finish(bool linger) override { closeAs(sock_, linger); }

 private:
  ssize_t tryReceive(char* buffer, size_t size, short& wait) override {
    for (;;) {
      const ssize_t n = recv(sock_, buffer, size, MSG_DONTWAIT);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) wait = POLLIN;
      return -1;
    }
  }
  ssize_t trySend(const char* data, size_t size, short& wait) override {
    for (;;) {
      const ssize_t n = send(sock_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) wait = POLLOUT;
      return -1;
    }
  }
};

// A TLS connection on a socket that does not block: OpenSSL's wants become the waits.
class TlsStream final : public PacedStream {
 public:
  TlsStream(SSL_CTX* context, socket_t sock, milliseconds readTimeout, milliseconds writeTimeout)
      : PacedStream(sock, readTimeout, writeTimeout), ssl_(SSL_new(context)) {}
  ~TlsStream() override {
    if (ssl_) SSL_free(ssl_);
  }
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  // The handshake counts in the first request's grace.
  bool open() override {
    countFromHere();
    const int flags = fcntl(sock_, F_GETFL);
    if (!ssl_ || flags < 0 || fcntl(sock_, F_SETFL, flags | O_NONBLOCK) != 0 || SSL_set_fd(ssl_, sock_) != 1)
      return false;
    for (;;) {
      const int r = SSL_accept(ssl_);
      if (r == 1) return (accepted_ = true);
      const short wait = waitOf(r);
      if (wait == 0 || !awaitInPace(wait)) return false;
    }
  }

  void finish(bool linger) override {
    // A session that broke (or never began) is not shut down: only the socket is closed.
    if (accepted_ && !broken_) SSL_shutdown(ssl_);
    closeAs(sock_, linger);
  }
  const SSL* tls() const override { return ssl_; }

 private:
  // The socket's events OpenSSL waits for after result `r`, or 0 if it failed.
  short waitOf(int r) {
    switch (SSL_get_error(ssl_, r)) {
      case SSL_ERROR_WANT_READ:
        return POLLIN;
      case SSL_ERROR_WANT_WRITE:
        return POLLOUT;
      case SSL_ERROR_ZERO_RETURN:
        return 0;
      default:
        broken_ = true;
        return 0;
    }
  }
  ssize_t tryReceive(char* buffer, size_t size, short& wait) override {
    const int r = SSL_read(ssl_, buffer, static_cast<int>(std::min<size_t>(size, INT_MAX)));
    if (r > 0) return r;
    wait = waitOf(r);
    return SSL_get_error(ssl_, r) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
  }
  ssize_t trySend(const char* data, size_t size, short& wait) override {
    // A write that must wait is tried again with the same bytes, as OpenSSL asks.
    const int r = SSL_write(ssl_, data, static_cast<int>(std::min<size_t>(size, INT_MAX)));
    if (r > 0) return r;
    wait = waitOf(r);
    return -1;
  }
  // Bytes OpenSSL has already read off the socket and decrypted.
  bool heldInside() const override { return SSL_pending(ssl_) > 0; }

  SSL* ssl_;
  bool accepted_ = false;
  bool broken_ = false;
};

std::unique_ptr<PacedStream> streamOf(httplib::Server&, socket_t sock, milliseconds readTimeout,
                                      milliseconds writeTimeout) {
  return std::make_unique<PlainStream>(sock, readTimeout, writeTimeout);
}

std::unique_ptr<PacedStream> streamOf(httplib::SSLServer& server, socket_t sock, milliseconds readTimeout,
                                      milliseconds writeTimeout) {
  return std::make_unique<TlsStream>(server.ssl_context(), sock, readTimeout, writeTimeout);
}

// The connection a worker serves now, for the handlers of its requests (closeAfterAnswer,
// requestArrivedLate); each request starts its stream's flags afresh (startRequest), and
// the worker lets go of it when the connection ends, however it ends.
thread_local PacedStream* servedStream = nullptr;

class Serving {
 public:
  explicit Serving(PacedStream* stream) { servedStream = stream; }
  ~Serving() { servedStream = nullptr; }
  Serving(const Serving&) = delete;
  Serving& operator=(const Serving&) = delete;
};

milliseconds toMs(time_t sec, time_t usec) { return milliseconds(sec * 1000 + usec / 1000); }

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

template <class Base>
bool Guarded<Base>::process_and_close_socket(socket_t sock) {
  return serveConnection(sock, Clock::now());
}

template <class Base>
bool Guarded<Base>::serveConnection(socket_t sock, Clock::time_point queuedSince) {
  std::string address;
  int port = 0;
  peerOf(sock, address, port);
  if (!gate_.enter(address)) {
    // Its address holds its share of the workers: the connection waits in the queue, where
    // it holds none, up to a request's grace.
    if (requeue_ && this->svr_sock_ != INVALID_SOCKET && Clock::now() - queuedSince < RequestPace::kGrace) {
      requeue_([this, sock, queuedSince] { serveConnection(sock, queuedSince); });
      return true;
    }
    closeNow(sock);
    return false;
  }

  const auto stream = streamOf(*this, sock, toMs(this->read_timeout_sec_, this->read_timeout_usec_),
                               toMs(this->write_timeout_sec_, this->write_timeout_usec_));
  bool ok = false;
  bool linger = false;
  if (stream->open()) {
    const Serving serving(stream.get());
    for (size_t left = this->keep_alive_max_count_; left > 0 && this->svr_sock_ != INVALID_SOCKET; --left) {
      // A kept-alive connection waits for its next request as the library's own does.
      const auto until = Clock::now() + std::chrono::seconds(this->keep_alive_timeout_sec_);
      bool ready = stream->hasBytes();
      while (!ready && this->svr_sock_ != INVALID_SOCKET && Clock::now() < until)
        ready = waitFor(sock, POLLIN, kSlice) > 0;
      if (!ready) break;
      stream->startRequest();
      bool closed = false;
      ok = this->process_request(*stream, left == 1, closed,
                                 [&stream](httplib::Request& req) { req.ssl = stream->tls(); });
      linger = stream->closeAsked();
      if (!ok || closed || linger) break;
    }
  }
  // A connection read away still holds its worker: it counts in its address's share
  // until it is closed, so the other addresses' workers stay theirs meanwhile.
  stream->finish(linger);
  gate_.leave(address);
  return ok;
}

template class Guarded<httplib::Server>;
template class Guarded<httplib::SSLServer>;

void closeAfterAnswer(httplib::Response& res) {
  res.set_header("Connection", "close");
  if (servedStream) servedStream->askClose();
}

bool requestArrivedLate() { return servedStream && servedStream->late(); }

}  // namespace vok::web
