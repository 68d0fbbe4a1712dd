#pragma once
// The front server's process (front_config.h): its configuration written into its folder
// and nginx run on it as a child of this process, in the foreground, until stop().
#include <sys/types.h>

#include <string>

#include "platform/web/front_config.h"

namespace vok::web {

class FrontServer {
 public:
  FrontServer() = default;
  ~FrontServer() { stop(); }
  FrontServer(const FrontServer&) = delete;
  FrontServer& operator=(const FrontServer&) = delete;

  // Writes the configuration, starts nginx and waits until every site's port answers:
  // false (with problem()) when nginx refuses the configuration, ends or stays silent.
  bool start(const FrontSettings& front);
  // Ends nginx: its connections are let go and it is waited for.
  void stop();
  pid_t pid() const { return pid_; }
  const std::string& problem() const { return problem_; }

 private:
  pid_t pid_ = 0;
  std::string problem_;
};

// The front server's folder on this machine, where the portals' programs put their
// sockets and the front its configuration: $VOK_FRONT_DIR, else "front" in the current
// folder (the programs' own).
std::string frontFolder();
// Makes the folder (the owner's alone) when it is missing: false, with `problem`, if not.
bool makeFrontFolder(std::string& problem);
// The local socket of portal `portal` in the front's folder.
std::string frontSocketPath(const std::string& portal);
// The nginx program: $VOK_NGINX, else /usr/sbin/nginx.
std::string nginxProgram();
// Writes the configuration (beside its name, then renamed) and the folders nginx writes.
bool writeFrontConfig(const FrontSettings& front, std::string& problem);

}  // namespace vok::web
