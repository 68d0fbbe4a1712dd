/*
 * Runs a TLS client session over a socket that the caller opened and still owns. start() performs
 * the handshake and must succeed before write() or read(), which use the session without checking
 * for it. Both pass their result through ioOf(), which turns it into bytes moved, a poll event to
 * wait for, or a closed session. close() and drop() end the session but leave the socket open, and
 * start() can then be called again.
 */
#include "devices/fleet/fleet_tls.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include <chrono>

namespace vok::devices {

struct FleetTls::State {
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;

  ~State() {
    if (ssl) SSL_free(ssl);
    if (ctx) SSL_CTX_free(ctx);
  }
  // Ends only the session; the context stays, so the next start() reuses its verification setup.
  void free() {
    if (ssl) SSL_free(ssl);
    ssl = nullptr;
  }
};

namespace {

// The newest error OpenSSL queued on this thread, as text; the queue is emptied.
std::string tlsErrorText() {
  unsigned long code = 0, last = 0;
  while ((code = ERR_get_error()) != 0) last = code;
  if (last == 0) return "the connection ended during the handshake";
  char text[256];
  ERR_error_string_n(last, text, sizeof text);
  return text;
}

// SSL_get_error also looks at this thread's error queue, so callers clear it before the SSL call;
// a stale entry could make a mere wait look like a failure. A read may need POLLOUT and a write
// POLLIN, so callers must poll for waitFor rather than assume the direction.
FleetTls::Io ioOf(SSL* ssl, int result) {
  FleetTls::Io io;
  if (result > 0) {
    io.bytes = result;
    return io;
  }
  switch (SSL_get_error(ssl, result)) {
    case SSL_ERROR_WANT_READ:
      io.waitFor = POLLIN;
      break;
    case SSL_ERROR_WANT_WRITE:
      io.waitFor = POLLOUT;
      break;
    default:
      io.closed = true;
  }
  ERR_clear_error();
  return io;
}

}  // namespace

FleetTls::FleetTls() : state_(std::make_unique<State>()) {}
FleetTls::~FleetTls() = default;

bool FleetTls::start(int fd, const std::string& host, int waitMs, std::string& why) {
  state_->free();
  ERR_clear_error();
  if (!state_->ctx) {
    state_->ctx = SSL_CTX_new(TLS_client_method());
    if (!state_->ctx) {
      why = tlsErrorText();
      return false;
    }
    SSL_CTX_set_min_proto_version(state_->ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(state_->ctx, SSL_VERIFY_PEER, nullptr);
    // A write may report fewer bytes than asked, and a retry may pass the same data from a
    // different buffer address.
    SSL_CTX_set_mode(state_->ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_set_default_verify_paths(state_->ctx) != 1) {
      why = tlsErrorText();
      return false;
    }
  }
  SSL* ssl = SSL_new(state_->ctx);
  if (!ssl) {
    why = tlsErrorText();
    return false;
  }
  state_->ssl = ssl;
  // The certificate must name the host as the link opens it: an address or a name.
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  // Sized for IPv6, so it holds either result; only the success of the parse matters.
  in6_addr address{};
  const bool isAddress =
      inet_pton(AF_INET, host.c_str(), &address) == 1 || inet_pton(AF_INET6, host.c_str(), &address) == 1;
  if (isAddress) {
    X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
  } else {
    // A certificate for "*.example.com" can match, one for "f*.example.com" cannot. The server
    // name is sent only for names, since that TLS extension does not carry addresses.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    SSL_set_tlsext_host_name(ssl, host.c_str());
  }
  SSL_set_fd(ssl, fd);
  // One deadline covers all rounds: with waitMs 4000, a first wait of 1500 leaves at most 2500 for
  // the next.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    const int r = SSL_connect(ssl);
    if (r == 1) return true;
    const int error = SSL_get_error(ssl, r);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
      // Tells a rejected certificate apart from other handshake failures.
      const long verified = SSL_get_verify_result(ssl);
      why = verified != X509_V_OK
                ? std::string("certificate refused: ") + X509_verify_cert_error_string(verified)
                : tlsErrorText();
      state_->free();
      return false;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    pollfd p{fd, static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) != 1) {
      why = "no TLS answer within the time-out";
      ERR_clear_error();
      state_->free();
      return false;
    }
  }
}

bool FleetTls::active() const { return state_->ssl != nullptr; }

FleetTls::Io FleetTls::write(const char* data, std::size_t size) {
  ERR_clear_error();
  return ioOf(state_->ssl, SSL_write(state_->ssl, data, static_cast<int>(size)));
}

FleetTls::Io FleetTls::read(char* buffer, std::size_t size) {
  ERR_clear_error();
  return ioOf(state_->ssl, SSL_read(state_->ssl, buffer, static_cast<int>(size)));
}

// Polling the socket does not reveal these bytes, so check here before waiting for POLLIN.
bool FleetTls::pending() const { return state_->ssl && SSL_pending(state_->ssl) > 0; }

void FleetTls::close() {
  if (state_->ssl) {
    (void)SSL_shutdown(state_->ssl);  // close_notify; the answer is not awaited
    ERR_clear_error();
  }
  state_->free();
}

void FleetTls::drop() { state_->free(); }

}  // namespace vok::devices
