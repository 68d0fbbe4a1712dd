#include "platform/web/front_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace vok::web {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Whether something takes connections at the site's address and port.
bool answers(const FrontSite& s) {
  sockaddr_storage addr{};
  socklen_t len = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
  // A listener on every address is reached on loopback.
  std::string host = s.listenAddress;
  if (host == "0.0.0.0") host = "127.0.0.1";
  if (host == "::") host = "::1";
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(s.port));
    len = sizeof *v4;
  } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(s.port));
    len = sizeof *v6;
  } else {
    return true;  // a host name: nginx resolved it; it is not waited for
  }
  const int sock = socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return false;
  const bool ok = connect(sock, reinterpret_cast<sockaddr*>(&addr), len) == 0;
  close(sock);
  return ok;
}

std::string tailOf(const fs::path& file) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

}  // namespace

std::string frontFolder() {
  const char* own = std::getenv("VOK_FRONT_DIR");
  if (own && *own) return own;
  std::error_code ec;
  return (fs::current_path(ec) / "front").string();
}

bool makeFrontFolder(std::string& problem) {
  const std::string folder = frontFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec) fs::permissions(folder, fs::perms::owner_all, ec);
  if (ec) problem = "The front server's folder " + folder + " cannot be made: " + ec.message();
  return !ec;
}

std::string frontSocketPath(const std::string& portal) {
  return (fs::path(frontFolder()) / (portal + ".sock")).string();
}

std::string nginxProgram() {
  const char* own = std::getenv("VOK_NGINX");
  return own && *own ? own : "/usr/sbin/nginx";
}

bool writeFrontConfig(const FrontSettings& front, std::string& problem) {
  const std::string text = frontConfigText(front, problem);
  if (text.empty()) return false;
  std::error_code ec;
  fs::create_directories(fs::path(front.folder) / "temp", ec);
  if (ec) {
    problem = "The front server's folder " + front.folder + " cannot be made: " + ec.message();
    return false;
  }
  // Buffered bodies and the portals' sockets are the owner's alone.
  fs::permissions(front.folder, fs::perms::owner_all, ec);
  const fs::path target = frontConfigPath(front);
  const fs::path part = target.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      problem = "The front server's configuration cannot be written to " + part.string() + ".";
      return false;
    }
  }
  fs::rename(part, target, ec);
  if (ec) {
    problem = "The front server's configuration cannot be written to " + target.string() + ".";
    return false;
  }
  return true;
}

bool FrontServer::start(const FrontSettings& front) {
  stop();
  problem_.clear();
  if (!writeFrontConfig(front, problem_)) return false;
  const std::string program = nginxProgram();
  const std::string errors = (fs::path(front.folder) / "error.log").string();
  std::vector<std::string> args = {program, "-q",   "-p", front.folder,
                                   "-e",    errors, "-c", frontConfigPath(front)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    problem_ = "The front server " + program + " cannot be started.";
    return false;
  }
  pid_ = pid;
  const auto until = Clock::now() + std::chrono::seconds(15);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      problem_ = "The front server ended at its start: " + tailOf(errors);
      return false;
    }
    bool all = true;
    for (const auto& s : front.sites) all = all && answers(s);
    if (all) return true;
    if (Clock::now() > until) {
      problem_ = "The front server did not answer within 15 seconds: " + tailOf(errors);
      stop();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void FrontServer::stop() {
  if (pid_ <= 0) return;
  // SIGTERM: nginx closes its connections at once and ends its workers.
  kill(pid_, SIGTERM);
  const auto until = Clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > until) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = 0;
}

}  // namespace vok::web
