#include "platform/web/front_server.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

extern char** environ;

namespace vok::web {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

// Why nginx could not listen at the site's address and port (binding it here, as nginx
// will): blank when it can.
std::string portProblem(const FrontSite& s) {
  sockaddr_storage addr{};
  socklen_t len = 0;
  if (!addressOf(s, addr, len)) return {};
  const int sock = socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return {};
  const int one = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (addr.ss_family == AF_INET6) setsockopt(sock, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  const int bound = bind(sock, reinterpret_cast<sockaddr*>(&addr), len);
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

// The sockets process `pid` holds (their inodes).
std::set<unsigned long> socketsOf(pid_t pid) {
  std::set<unsigned long> inodes;
  std::error_code ec;
  for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string target = fs::read_symlink(it->path(), ec).string();
    if (!ec && target.rfind("socket:[", 0) == 0) inodes.insert(std::strtoul(target.c_str() + 8, nullptr, 10));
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
      if (state != "0A" || colon != words * 8) continue;
      for (std::size_t w = 0; w < words; ++w)
        l.words[w] = static_cast<uint32_t>(std::strtoul(local.substr(w * 8, 8).c_str(), nullptr, 16));
      l.port = static_cast<int>(std::strtol(local.c_str() + colon + 1, nullptr, 16));
      out.push_back(l);
    }
  }
  return out;
}

// Whether nginx's master itself (its sockets `own`) listens at the site's address and port (not some
// other program that answers there).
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

std::string tailOf(const fs::path& file) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

// How a process that was waited for ended.
std::string endingOf(int status) {
  if (WIFSIGNALED(status)) return "on signal " + std::to_string(WTERMSIG(status));
  return "with exit status " + std::to_string(WEXITSTATUS(status));
}

// Whether `pid` (a child) has ended, leaving it unreaped: its process id and group stay
// its own until it is waited for.
bool ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Ends what is left of nginx's process group (workers whose master is gone), then reaps
// the master: how it ended.
std::string reap(pid_t pid) {
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return endingOf(status);
}

bool userIds(const std::string& name, uid_t& uid, gid_t& gid) {
  passwd pw{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwnam_r(name.c_str(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
  uid = pw.pw_uid;
  gid = pw.pw_gid;
  return true;
}

std::string userAddProgram() {
  const char* own = std::getenv("VOK_USERADD");
  return own && *own ? own : "useradd";
}

// Makes the workers' system user with a group of its own, no home and no login.
void addWorkerUser() {
  std::vector<std::string> args = {userAddProgram(),   "--system",          "--user-group",
                                   "--no-create-home", "--home-dir",        "/nonexistent",
                                   "--shell",          "/usr/sbin/nologin", kFrontWorkerUser};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::string frontFolder() {
  const char* own = std::getenv("VOK_FRONT_DIR");
  if (own && *own) return own;
  std::error_code ec;
  return (fs::current_path(ec) / "front").string();
}

bool frontWorkerUser(std::string& user, std::string& problem) {
  user.clear();
  if (geteuid() != 0) return true;
  uid_t uid = 0;
  gid_t gid = 0;
  // Another portal program may be making it at the same moment: it is looked for again.
  if (!userIds(kFrontWorkerUser, uid, gid)) addWorkerUser();
  if (!userIds(kFrontWorkerUser, uid, gid) || uid == 0) {
    problem = std::string("The front server's user \"") + kFrontWorkerUser +
              "\" is missing and cannot be made (scripts/install-deps.sh makes it).";
    return false;
  }
  user = kFrontWorkerUser;
  return true;
}

bool makeFrontFolder(const std::string& folder, std::string& problem) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    problem = "The front server's folder " + folder + " cannot be made: " + ec.message();
    return false;
  }
  std::string user;
  if (!frontWorkerUser(user, problem)) return false;
  if (user.empty()) {
    fs::permissions(folder, fs::perms::owner_all, ec);
    return true;
  }
  uid_t uid = 0;
  gid_t gid = 0;
  userIds(user, uid, gid);
  // The workers' group passes through to the sockets (which take the folder's group)
  // but cannot list the folder; everyone else is kept out.
  if (chown(folder.c_str(), static_cast<uid_t>(-1), gid) != 0 || chmod(folder.c_str(), 02710) != 0) {
    problem = "The front server's folder " + folder + " cannot be given to the group " + user + ".";
    return false;
  }
  for (fs::path above = fs::absolute(folder).parent_path(); !above.empty(); above = above.parent_path()) {
    struct stat st {};
    if (stat(above.c_str(), &st) != 0) break;
    const bool passes = (st.st_mode & S_IXOTH) || (st.st_gid == gid && (st.st_mode & S_IXGRP)) ||
                        (st.st_uid == uid && (st.st_mode & S_IXUSR));
    if (!passes) {
      problem = "The front server's workers (user " + user + ") cannot reach " + folder + " through " +
                above.string() + ": give that folder to the group " + user + " (chgrp, chmod g+x).";
      return false;
    }
    if (above == above.root_path()) break;
  }
  return true;
}

bool makeFrontFolder(std::string& problem) { return makeFrontFolder(frontFolder(), problem); }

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
  // Buffered bodies and the portals' sockets: the owner's and the workers' alone.
  if (!makeFrontFolder(front.folder, problem) || !makeFrontFolder(front.folder + "/temp", problem))
    return false;
  std::error_code ec;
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
  settings_ = front;
  if (!frontWorkerUser(settings_.workerUser, problem_)) return false;
  if (!writeFrontConfig(settings_, problem_)) return false;
  // A port another program holds is named at once (nginx would try it for 2.5 s).
  for (const auto& s : settings_.sites) {
    problem_ = portProblem(s);
    if (!problem_.empty()) return false;
  }
  const std::string program = nginxProgram();
  const std::string errors = (fs::path(settings_.folder) / "error.log").string();
  std::vector<std::string> args = {program, "-q",   "-p", settings_.folder,
                                   "-e",    errors, "-c", frontConfigPath(settings_)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    problem_ = "The front server " + program + " cannot be started.";
    return false;
  }
  if (pid == 0) {
    // A group of its own (its workers are ended with it), and SIGTERM when this process
    // ends, however it ends: nginx never outlives it.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
  }
  setpgid(pid, pid);  // the child's own call may come later
  pid_ = pid;
  const auto until = Clock::now() + std::chrono::seconds(15);
  for (;;) {
    if (ended(pid)) {
      const std::string how = reap(pid);
      pid_ = 0;
      problem_ = "The front server ended at its start " + how + ": " + tailOf(errors);
      return false;
    }
    const std::vector<Listener> all = listeners();
    const std::set<unsigned long> own = socketsOf(pid);
    bool every = true;
    for (const auto& s : settings_.sites) every = every && holds(s, all, own);
    if (every) break;
    if (Clock::now() > until) {
      problem_ = "The front server did not listen within 15 seconds: " + tailOf(errors);
      stop();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  watcher_ = std::thread([this] { watch(); });
  return true;
}

void FrontServer::watch() {
  const pid_t pid = pid_;
  for (int tick = 1;; ++tick) {
    {
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; })) return;
    }
    if (ended(pid)) {
      const std::string how = reap(pid);
      pid_ = 0;
      // Ending by itself, nginx said why last in its error log; killed, it said nothing.
      std::string why = "The front server (nginx) ended " + how;
      if (how.rfind("with", 0) == 0) why += ": " + tailOf(fs::path(settings_.folder) / "error.log");
      if (ended_) ended_(why);
      return;
    }
    if (tick % 5 == 0) boundLogs();
  }
}

void FrontServer::boundLogs() {
  bool moved = false;
  for (const char* name : {"access.log", "error.log"}) {
    const fs::path log = fs::path(settings_.folder) / name;
    std::error_code ec;
    const auto size = fs::file_size(log, ec);
    if (ec || static_cast<long long>(size) <= settings_.logBytes) continue;
    fs::rename(log, log.string() + ".1", ec);
    moved = moved || !ec;
  }
  // nginx opens its logs anew (SIGUSR1), its workers too.
  if (moved) kill(pid_, SIGUSR1);
}

void FrontServer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  const pid_t pid = pid_;
  if (pid <= 0) return;
  // SIGTERM: nginx closes its connections at once and ends its workers.
  kill(pid, SIGTERM);
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (!ended(pid) && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  reap(pid);
  pid_ = 0;
}

}  // namespace vok::web
