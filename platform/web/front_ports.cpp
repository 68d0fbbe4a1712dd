/*
 * Answers two questions about the TCP ports of the front's sites: whether one can be bound now,
 * and whether a given process already listens on all of them. The first is settled by a real bind
 * on a socket that is closed again at once. The second joins two views of /proc by socket inode:
 * the kernel's table of listeners and the process's open descriptors. Nothing is kept between
 * calls, so an answer holds only for the moment it was taken.
 */
#include "platform/web/front_ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace vok::web {

namespace {

namespace fs = std::filesystem;

// The site's numeric address (every address of the machine as it is, "0.0.0.0" or "::");
// false for a host name, which nginx resolves itself.
bool addressOf(const FrontSite& s, sockaddr_storage& addr, socklen_t& len) {
  addr = {};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
  if (inet_pton(AF_INET, s.listenAddress.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(s.port));
    len = sizeof *v4;
    return true;
  }
  if (inet_pton(AF_INET6, s.listenAddress.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(s.port));
    len = sizeof *v6;
    return true;
  }
  return false;
}

}  // namespace

std::string frontPortProblem(const FrontSite& s) {
  sockaddr_storage addr{};
  socklen_t len = 0;
  // An empty answer means no problem was found, which includes a host name or a socket that could
  // not be made: neither can be tried here.
  if (!addressOf(s, addr, len)) return {};
  const int sock = socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return {};
  const int one = 1;
  // Connections of an earlier listener still in TIME_WAIT do not fail the bind; a socket still
  // listening there does.
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (addr.ss_family == AF_INET6) setsockopt(sock, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  const int bound = bind(sock, reinterpret_cast<sockaddr*>(&addr), len);
  // Kept before close(), which may overwrite errno.
  const int error = errno;
  close(sock);
  if (bound == 0) return {};
  const std::string where = "Port " + std::to_string(s.port) + " on " + s.listenAddress;
  if (error == EADDRINUSE)
    return where + " is taken by another program: the front server cannot listen there.";
  if (error == EACCES)
    return where + " may be opened only by root or a program given the capability to (CAP_NET_BIND_SERVICE).";
  return where + " cannot be opened: " + std::strerror(error) + ".";
}

namespace {

// The sockets process `pid` holds (their inodes).
std::set<unsigned long> socketsOf(pid_t pid) {
  std::set<unsigned long> inodes;
  std::error_code ec;
  for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string target = fs::read_symlink(it->path(), ec).string();
    // The link reads like "socket:[12345]": the number starts after 8 characters and ends at the
    // bracket.
    if (!ec && target.rfind("socket:[", 0) == 0) inodes.insert(std::strtoul(target.c_str() + 8, nullptr, 10));
    // A descriptor closed since it was listed fails to read; left set, its error would end the
    // loop early.
    ec.clear();
  }
  return inodes;
}

struct Listener {
  int family = AF_INET;
  uint32_t words[4] = {};  // the address as the kernel lists it (its own byte order)
  int port = 0;
  unsigned long inode = 0;
};

// The machine's listening TCP sockets, from the kernel's tables.
std::vector<Listener> listeners() {
  std::vector<Listener> out;
  for (const auto& [table, family] :
       {std::pair{"/proc/net/tcp", AF_INET}, std::pair{"/proc/net/tcp6", AF_INET6}}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retries, uid, timeout;
      Listener l;
      l.family = family;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retries >> uid >> timeout >>
            l.inode))
        continue;
      const auto colon = local.find(':');
      const std::size_t words = family == AF_INET ? 1 : 4;
      // State 0A is listening; an address is 8 hex digits for IPv4 and 32 for IPv6.
      if (state != "0A" || colon != words * 8) continue;
      for (std::size_t w = 0; w < words; ++w)
        l.words[w] = static_cast<uint32_t>(std::strtoul(local.substr(w * 8, 8).c_str(), nullptr, 16));
      // The port is hex in plain number order, so 1F90 is 8080 and compares with the site's port
      // without ntohs.
      l.port = static_cast<int>(std::strtol(local.c_str() + colon + 1, nullptr, 16));
      out.push_back(l);
    }
  }
  return out;
}

// Whether the process of the sockets `own` itself listens at the site's address and
// port (not some other program that answers there).
bool holds(const FrontSite& s, const std::vector<Listener>& all, const std::set<unsigned long>& own) {
  sockaddr_storage addr{};
  socklen_t len = 0;
  const bool numeric = addressOf(s, addr, len);
  for (const auto& l : all) {
    if (l.port != s.port || !own.count(l.inode)) continue;
    if (!numeric) return true;
    if (addr.ss_family != l.family) continue;
    if (l.family == AF_INET) {
      if (reinterpret_cast<const sockaddr_in*>(&addr)->sin_addr.s_addr == l.words[0]) return true;
    } else if (std::memcmp(&reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_addr, l.words, 16) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// If the process's descriptors cannot be read, its set is empty and any site gives false; with no
// sites the answer is true.
bool holdsEveryPort(pid_t pid, const std::vector<FrontSite>& sites) {
  const std::vector<Listener> all = listeners();
  const std::set<unsigned long> own = socketsOf(pid);
  for (const auto& s : sites)
    if (!holds(s, all, own)) return false;
  return true;
}

}  // namespace vok::web
