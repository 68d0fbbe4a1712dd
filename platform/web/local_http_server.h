#pragma once
// The library's server, also on a local socket: a portal's own behind the front server
// (front_config.h), and whatever else the front is put before (the benchmark's bare
// handler).
#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace vok::web {

class LocalHttpServer : public httplib::Server {
 public:
  // Listens on the socket at `path` (one left by an earlier run is replaced), reachable by
  // this user and the group of its folder (the front's workers, front_server.h) only.
  bool bindLocal(const std::string& path) {
    sockaddr_un addr{};
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return false;
    const mode_t was = umask(007);
    const bool bound = ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    umask(was);
    if (!bound || ::listen(sock, SOMAXCONN) != 0) {
      ::close(sock);
      return false;
    }
    svr_sock_ = sock;
    return true;
  }
};

}  // namespace vok::web
