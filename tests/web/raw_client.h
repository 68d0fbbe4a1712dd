#pragma once
// A client that speaks HTTP by hand on a socket of its own, from a loopback address of its
// own (127.0.0.x), so a test can send what no library would (a body that stops, a head
// the server must refuse) and read what comes back.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

#include "tests/web/loopback_client.h"

namespace vok::test {

// A connection of a client of its own: a loopback address of its own (127.0.0.x) tells it
// apart from the other clients, as the portal tells clients apart by their address.
class RawClient {
 public:
  RawClient(int port, const char* from) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    connected_ = connectFrom(fd_, from, port);
  }
  ~RawClient() { close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  void endSending() { shutdown(fd_, SHUT_WR); }

  // Sends `data` unless the portal answers (or closes) first: false then.
  bool send(std::string_view data) {
    while (!data.empty()) {
      pollfd p{fd_, POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 30000) <= 0 || (p.revents & (POLLIN | POLLERR | POLLHUP))) return false;
      const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The portal's answer, read within `wait`: its status (0 when none came: the wait ended
  // or the connection closed without one) and its whole text (a body sent in chunks as
  // one).
  int answer(std::chrono::milliseconds wait, std::string* text = nullptr) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + wait;
    std::size_t need = std::string::npos;
    bool chunked = false;
    while (got.size() < need) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
              .count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char buf[16384];
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
      const auto headEnd = got.find("\r\n\r\n");
      if (need == std::string::npos && headEnd != std::string::npos) {
        const auto at = got.find("Content-Length: ");
        chunked = got.find("Transfer-Encoding: chunked") < headEnd;
        need = headEnd + 4 + (at < headEnd ? std::stoull(got.substr(at + 16)) : 0);
      }
      if (chunked) need = got.find("\r\n0\r\n\r\n", headEnd) == std::string::npos ? got.size() + 1 : 0;
    }
    if (chunked && got.size() >= need) got = unchunked(got);
    if (text) *text = got;
    if (got.size() < need || got.rfind("HTTP/1.1 ", 0) != 0) return 0;
    return std::stoi(got.substr(9, 3));
  }

 private:
  // The head and the body of an answer sent in chunks, the chunks joined.
  static std::string unchunked(const std::string& got) {
    std::size_t at = got.find("\r\n\r\n") + 4;
    std::string out = got.substr(0, at);
    while (at < got.size()) {
      const std::size_t line = got.find("\r\n", at);
      if (line == std::string::npos) break;
      const std::size_t size = std::stoul(got.substr(at, line - at), nullptr, 16);
      if (size == 0) break;
      out += got.substr(line + 2, size);
      at = line + 2 + size + 2;
    }
    return out;
  }

 public:
 private:
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace vok::test
