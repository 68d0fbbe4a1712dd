#pragma once
// A MariaDB server of one test program's own: its own data folder under a temporary
// folder and its own socket, so a test can kill it and start it again without touching
// the server other tests share.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace vok::test {

class PrivateServer {
 public:
  PrivateServer();
  ~PrivateServer();  // stops the server and removes its folder
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  // Creates the data folder (first time) and starts the server; waits until it answers.
  bool start();
  // Kills the server at once (SIGKILL), as a crash or a power cut would.
  void kill();
  bool running() const { return pid_ > 0; }
  const std::string& problem() const { return problem_; }

  // The connection string for `database` on this server (root, by the socket).
  std::string connectionString(const std::string& database) const;

 private:
  bool waitUntilAnswering();
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::string problem_;
};

}  // namespace vok::test
