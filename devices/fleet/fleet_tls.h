#pragma once
// TLS over tarnCon's connection to the fleet system ("UseSSL"), with OpenSSL. The fleet
// system's certificate must be valid for the host name or address the link opens
// (checked against the system's certificate authorities, or those of the file named by
// $SSL_CERT_FILE), so the login and password go only to the fleet system and never in
// clear. The socket stays non-blocking; reads and writes say when they must wait.
#include <cstddef>
#include <memory>
#include <string>

namespace vok::devices {

class FleetTls {
 public:
  FleetTls();
  ~FleetTls();
  FleetTls(const FleetTls&) = delete;
  FleetTls& operator=(const FleetTls&) = delete;

  // The handshake on the connected socket `fd`, waiting at most `waitMs` in all. False
  // with the reason in `why` (certificate refused, no TLS peer, time-out).
  bool start(int fd, const std::string& host, int waitMs, std::string& why);
  bool active() const;

  // What a read or write must wait for before it is tried again (poll events), or 0.
  struct Io {
    long bytes = 0;  // > 0: bytes moved
    short waitFor = 0;
    bool closed = false;  // the peer ended the session, or the session failed
  };
  Io write(const char* data, std::size_t size);
  Io read(char* buffer, std::size_t size);
  // Data already decrypted and waiting to be read.
  bool pending() const;

  // The graceful end (close_notify to the peer), or the end without a word (abort).
  void close();
  void drop();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace vok::devices
