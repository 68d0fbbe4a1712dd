#pragma once
// A fleet system of our own that speaks TLS on loopback: a key and a certificate for
// the address 127.0.0.1 are made when the peer starts (signed by themselves, written to
// `certificateFile()` so a test can trust them through $SSL_CERT_FILE); a thread takes
// one connection at a time, does the handshake, keeps the lines it reads (CR LF removed)
// and sends what the test hands it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vok::test {

class FakeTlsFleetPeer {
 public:
  explicit FakeTlsFleetPeer(std::string certificateFile) : certificateFile_(std::move(certificateFile)) {
    key_ = EVP_EC_gen("P-256");
    cert_ = X509_new();
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("fleet test peer"), -1, -1, 0);
    X509_set_issuer_name(cert_, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert_, cert_, nullptr, nullptr, 0);
    for (const auto& [nid, value] : std::vector<std::pair<int, const char*>>{
             {NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
      X509_add_ext(cert_, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert_, key_, EVP_sha256());
    if (FILE* f = std::fopen(certificateFile_.c_str(), "w")) {
      PEM_write_X509(f, cert_);
      std::fclose(f);
    }
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cert_);
    SSL_CTX_use_PrivateKey(ctx_, key_);
    // No session tickets after the handshake: the first data the client reads is ours.
    SSL_CTX_set_num_tickets(ctx_, 0);

    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 4);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeTlsFleetPeer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
    SSL_CTX_free(ctx_);
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }
  int port() const { return port_; }
  const std::string& certificateFile() const { return certificateFile_; }

  // The lines read so far, waiting up to `ms` for at least one (and a little longer for
  // those sent with it).
  std::vector<std::string> lines(int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      bool some = false;
      {
        std::lock_guard lock(mutex_);
        some = !lines_.empty();
        if (!some && std::chrono::steady_clock::now() >= end) return {};
      }
      if (some) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  void send(const std::string& text) {
    std::lock_guard lock(mutex_);
    outgoing_.push_back(text);
  }
  int handshakes() const { return handshakes_.load(); }
  int refusedHandshakes() const { return refused_.load(); }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) != 1) continue;
      const int conn = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) continue;
      timeval wait{5, 0};
      ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, conn);
      if (SSL_accept(ssl) == 1) {
        ++handshakes_;
        talk(ssl, conn);
      } else {
        ++refused_;
        ERR_clear_error();
      }
      SSL_free(ssl);
      ::close(conn);
    }
  }
  void talk(SSL* ssl, int conn) {
    std::string buffer;
    while (!stop_) {
      std::deque<std::string> out;
      {
        std::lock_guard lock(mutex_);
        out.swap(outgoing_);
      }
      for (const auto& text : out) SSL_write(ssl, text.data(), static_cast<int>(text.size()));
      pollfd p{conn, POLLIN, 0};
      if (SSL_pending(ssl) == 0 && ::poll(&p, 1, 20) != 1) continue;
      char buf[4096];
      const int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) return;
      buffer.append(buf, static_cast<std::size_t>(n));
      std::lock_guard lock(mutex_);
      for (auto at = buffer.find("\r\n"); at != std::string::npos; at = buffer.find("\r\n")) {
        lines_.push_back(buffer.substr(0, at));
        buffer.erase(0, at + 2);
      }
    }
  }

  std::string certificateFile_;
  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> handshakes_{0};
  std::atomic<int> refused_{0};
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::deque<std::string> outgoing_;
  std::thread thread_;
};

}  // namespace vok::test
