#pragma once
// The front server's process (front_config.h): its configuration written into its folder
// and nginx run on it as a child of this process, in the foreground, until stop().
//
// nginx never outlives this process: its master gets SIGTERM when this process ends
// (however it ends) and runs in a process group of its own, which is killed whole when
// the master ends, so no worker keeps a port. While it runs, a watcher notices the master
// ending and says so (onEnded), and keeps its logs bounded (FrontSettings::logBytes).
// Started by root, the master alone stays root: the workers run as the front's own user
// (frontWorkerUser()), whose group alone shares the portals' sockets folder.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/web/front_config.h"

namespace vok::web {

class FrontServer {
 public:
  FrontServer() = default;
  ~FrontServer() { stop(); }
  FrontServer(const FrontServer&) = delete;
  FrontServer& operator=(const FrontServer&) = delete;

  // Called once, on the watcher's thread, when nginx ends without stop(): why it ended
  // (its exit status or signal and its error log's last line). Set before start().
  void onEnded(std::function<void(const std::string&)> ended) { ended_ = std::move(ended); }
  // Writes the configuration, starts nginx and waits until nginx itself listens on every
  // site's address and port: false (with problem()) when a port is taken or may not be
  // opened (named), or nginx refuses the configuration, ends or stays silent.
  bool start(const FrontSettings& front);
  // Ends nginx: its connections are let go and it is waited for.
  void stop();
  pid_t pid() const { return pid_; }
  const std::string& problem() const { return problem_; }

 private:
  void watch();
  void boundLogs();

  std::atomic<pid_t> pid_{0};
  std::string problem_;
  FrontSettings settings_;
  std::function<void(const std::string&)> ended_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread watcher_;
};

// The front server's folder on this machine, where the portals' programs put their
// sockets and the front its configuration: $VOK_FRONT_DIR, else "front" in the current
// folder (the programs' own).
std::string frontFolder();
// The user and group nginx's workers run as when the front is started by root
// ("vokfront"; made as a system user without home or login when missing).
inline constexpr const char* kFrontWorkerUser = "vokfront";
// Whether the workers' own user is wanted (this process is root); then makes it when
// missing. The user's name in `user` (blank when not wanted); false, with `problem`, when
// it is wanted and cannot be made.
bool frontWorkerUser(std::string& user, std::string& problem);
// Makes `folder` when it is missing and closes it to everyone but its owner and, when the
// front is started by root, the workers' group (which may pass through it to the sockets,
// not list it; what is made in it takes that group): false, with `problem`, when it cannot
// be made or the workers cannot reach it.
bool makeFrontFolder(const std::string& folder, std::string& problem);
// The same for frontFolder().
bool makeFrontFolder(std::string& problem);
// The local socket of portal `portal` in the front's folder.
std::string frontSocketPath(const std::string& portal);
// The nginx program: $VOK_NGINX, else /usr/sbin/nginx.
std::string nginxProgram();
// Writes the configuration (beside its name, then renamed) and the folders nginx writes.
bool writeFrontConfig(const FrontSettings& front, std::string& problem);

}  // namespace vok::web
