#pragma once
// A portal served as the run command serves it: on a local socket of a test folder of its
// own, behind the front server (nginx) on the configuration the programs write
// (platform/web/front_config.h), listening on a free loopback port, so tests running at
// once never meet. The site's port is the front's: a test's clients go through nginx.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/web/front_server.h"
#include "platform/web/portal_server.h"
#include "tests/support/temp_folder.h"

namespace vok::test {

// A loopback port nobody listens on now (the kernel's choice, let go for nginx to take).
inline int freeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

// `n` different ports nobody listens on now, on any address, each held until all are
// chosen so that none comes twice. They are drawn below the kernel's range for ports it
// picks itself, which every other test's "any free port" comes from: a port chosen here
// and taken a moment later by the program under test is then not taken meanwhile by a
// listener or a connection of another test running beside it.
inline std::vector<int> freeLoopbackPorts(std::size_t n) {
  int low = 32768;
  if (std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range"); range) range >> low;
  std::vector<int> held, ports;
  std::random_device seed;
  std::mt19937 draw(seed());
  std::uniform_int_distribution<int> below(std::min(10000, low - 1), low - 1);
  for (int tries = 0; ports.size() < n && tries < 1000; ++tries) {
    const int port = below(draw);
    if (std::find(ports.begin(), ports.end(), port) != ports.end()) continue;
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(s);
      continue;
    }
    held.push_back(s);
    ports.push_back(port);
  }
  for (const int s : held) close(s);
  return ports;
}

class FrontedPortal {
 public:
  // `tlsCertificate` and `tlsKey`: the front also listens with TLS, on tlsPort().
  // The timeouts are the front's; tests shorten them to keep their time short.
  // `logger`: the portal's request log.
  FrontedPortal(web::SiteSettings site, web::Routes routes, int headerSeconds = 15, int bodySeconds = 15,
                const std::string& tlsCertificate = {}, const std::string& tlsKey = {},
                web::RequestLogger logger = {})
      : folder_("vok-front") {
    site.listenAddress = "127.0.0.1";
    site.port = freeLoopbackPort();
    // The folder as the portals' programs make it: the sockets shared with nginx's
    // workers' group only.
    settings_.folder = folder_.path.string();
    if (!web::makeFrontFolder(settings_.folder, problem_)) return;
    site.socketPath = (folder_.path / (site.portal + ".sock")).string();
    server_ = std::make_unique<web::PortalServer>(site, std::move(routes));
    if (logger) server_->setLogger(std::move(logger));
    if (!server_->start()) {
      problem_ = server_->problem();
      return;
    }
    settings_.headerSeconds = headerSeconds;
    settings_.bodySeconds = bodySeconds;
    settings_.sites.push_back(web::frontSiteOf(site));
    if (!tlsCertificate.empty()) {
      web::FrontSite tls = web::frontSiteOf(site);
      tls.name = site.portal + "_tls";
      tls.port = freeLoopbackPort();
      tls.certificateFile = tlsCertificate;
      tls.keyFile = tlsKey;
      settings_.sites.push_back(tls);
    }
    if (!front_.start(settings_)) problem_ = front_.problem();
  }
  ~FrontedPortal() {
    front_.stop();
    server_.reset();
  }
  FrontedPortal(const FrontedPortal&) = delete;
  FrontedPortal& operator=(const FrontedPortal&) = delete;

  bool ok() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }
  web::PortalServer& server() { return *server_; }
  int port() const { return server_->port(); }
  int tlsPort() const { return settings_.sites.size() > 1 ? settings_.sites[1].port : 0; }
  pid_t frontPid() const { return front_.pid(); }
  const std::string& frontFolder() const { return settings_.folder; }

  // The disk nginx's processes hold in its temporary folder (bodies it buffers): every
  // file they have open there, counted by its blocks, a file already deleted too (nginx
  // deletes each as it opens it, so the folder itself shows none).
  long long heldTempBytes() const {
    namespace fs = std::filesystem;
    const std::string temp = (fs::path(settings_.folder) / "temp").string() + "/";
    const pid_t master = front_.pid();
    long long bytes = 0;
    std::error_code ec;
    for (const auto& p : fs::directory_iterator("/proc", ec)) {
      const std::string name = p.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream status(p.path() / "status");
      pid_t parent = 0;
      for (std::string line; std::getline(status, line);)
        if (line.rfind("PPid:", 0) == 0) parent = std::atoi(line.c_str() + 5);
      if (std::atoi(name.c_str()) != master && parent != master) continue;
      for (const auto& fd : fs::directory_iterator(p.path() / "fd", ec)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(fd.path(), linkError).string();
        struct stat st {};
        if (!linkError && target.rfind(temp, 0) == 0 && stat(fd.path().c_str(), &st) == 0)
          bytes += static_cast<long long>(st.st_blocks) * 512;
      }
    }
    return bytes;
  }

 private:
  TempFolder folder_;
  std::unique_ptr<web::PortalServer> server_;
  web::FrontSettings settings_;
  web::FrontServer front_;
  std::string problem_;
};

}  // namespace vok::test
