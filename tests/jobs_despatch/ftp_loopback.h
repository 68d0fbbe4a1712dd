#pragma once
// A real FTP server on loopback for the transfer tests: Debian's pyftpdlib under
// /usr/bin/python3, serving a temporary folder on a free port to one user with a
// password made for the run.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/mail/loopback_smtp.h"  // freeLoopbackPort, acceptsConnections

namespace vok::test {

class LoopbackFtp {
 public:
  LoopbackFtp() {
    root_ = std::filesystem::temp_directory_path() / ("vok_ftp_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "home");
    std::random_device random;
    password_ = "pw" + std::to_string(random() % 1000000000u);  // fits the 20 characters of the setting
    port_ = freeLoopbackPort();
    const std::string log = (root_ / "server.log").string();
    std::vector<std::string> args{
        "/usr/bin/python3",        "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(port_), "-d",
        (root_ / "home").string(), "-u", user_,       "-P", password_,   "-w"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; pid_ && i < 200 && !acceptsConnections(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~LoopbackFtp() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  bool running() const { return pid_ > 0 && acceptsConnections(port_); }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  // The server's folder as the user sees it ("/").
  std::filesystem::path home() const { return root_ / "home"; }
  // A folder of the test's own beside the server's, for local files.
  std::filesystem::path local() const {
    auto p = root_ / "local";
    std::filesystem::create_directories(p);
    return p;
  }

 private:
  std::filesystem::path root_;
  std::string user_ = "courier";
  std::string password_;
  int port_ = 0;
  pid_t pid_ = 0;
};

}  // namespace vok::test
