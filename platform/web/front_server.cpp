#include "platform/web/front_server.h"

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/base/system_user.h"
#include "platform/web/front_ports.h"

extern char** environ;

namespace vok::web {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The error log's last line, or its last refused bind (which names the address and port:
// a program took it after the check before the start).
std::string tailOf(const fs::path& file) {
  std::ifstream in(file);
  std::string line, last, bind;
  while (std::getline(in, line)) {
    if (!line.empty()) last = line;
    if (line.find("bind() to ") != std::string::npos) bind = line;
  }
  return bind.empty() ? last : bind;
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

// The first folder on the way to `target` (from the root down; `target` itself too when
// `withTarget`) that the user `uid` of group `gid` cannot pass through; empty when none.
std::string blockingFolder(const std::string& target, uid_t uid, gid_t gid, bool withTarget) {
  const fs::path way = fs::absolute(target);
  std::vector<fs::path> folders;
  if (withTarget) folders.push_back(way);
  for (fs::path above = way.parent_path(); !above.empty(); above = above.parent_path()) {
    folders.push_back(above);
    if (above == above.root_path()) break;
  }
  std::string blocking;
  for (const auto& folder : folders) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) continue;
    const bool passes = (st.st_mode & S_IXOTH) || (st.st_gid == gid && (st.st_mode & S_IXGRP)) ||
                        (st.st_uid == uid && (st.st_mode & S_IXUSR));
    if (!passes) blocking = folder.string();  // the one nearest the root is named
  }
  return blocking;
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
  if (!userIds(kFrontWorkerUser, uid, gid)) {
    std::string ignored;  // told below, when the user is still missing
    (void)ensureSystemUser(kFrontWorkerUser, ignored);
    // Another portal program (the run command starts three at once, the tests more) may be
    // making it at the same moment, and useradd then refuses: it is looked for a while.
    for (int i = 0; i < 100 && !userIds(kFrontWorkerUser, uid, gid); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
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
  if (const std::string above = blockingFolder(folder, uid, gid, false); !above.empty()) {
    problem = "The front server's workers (user " + user + ") cannot reach " + folder + " through " + above +
              ": choose a front folder they can reach (VOK_FRONT_DIR; the run command's is under "
              "/var/lib/vokfront).";
    return false;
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
  // nginx's workers send the web folder's files: a folder they cannot reach is named, not
  // found empty.
  uid_t uid = 0;
  gid_t gid = 0;
  if (!settings_.workerUser.empty() && userIds(settings_.workerUser, uid, gid)) {
    for (const auto& s : settings_.sites) {
      if (s.webFolder.empty()) continue;
      if (const std::string above = blockingFolder(s.webFolder, uid, gid, true); !above.empty()) {
        problem_ = "The front server's workers (user " + settings_.workerUser + ") cannot reach the " +
                   s.name + " portal's web folder " + s.webFolder + " through " + above +
                   ": choose a \"Portal Web Folder\" they can read.";
        return false;
      }
    }
  }
  // A port another program holds is named at once (nginx would try it for 2.5 s).
  for (const auto& s : settings_.sites) {
    problem_ = frontPortProblem(s);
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
    if (holdsEveryPort(pid, settings_.sites)) break;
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
