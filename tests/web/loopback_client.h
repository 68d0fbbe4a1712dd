#pragma once
// A test client's own loopback address (127.0.0.x) tells it apart from the other clients,
// as the portal tells clients apart by their address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace vok::test {

// Connects the TCP socket `fd` from the address `from` to the portal's `port` on 127.0.0.1.
inline bool connectFrom(int fd, const char* from, int port) {
  sockaddr_in me{};
  me.sin_family = AF_INET;
  inet_pton(AF_INET, from, &me.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  return bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me) == 0 &&
         connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

}  // namespace vok::test
