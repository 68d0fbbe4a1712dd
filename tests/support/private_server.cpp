/*
 * Runs a MariaDB server as a child process inside a folder made by the constructor. The first
 * start() writes the option file and installs the data folder; each start() that gets that far
 * launches the server and tries connections until one succeeds. kill() ends the child but leaves
 * the folder, so the next start() comes up on the same data. The process id ties these together:
 * positive while a child is held, -1 otherwise, and start() overwrites it, so call kill() before
 * starting again.
 */
#include "tests/support/private_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/db/connection.h"
#include "tests/support/test_db.h"

extern char** environ;

namespace vok::test {

namespace {

// Looks the program up through PATH and returns its process id, or -1 when it could not be
// started. The caller has to wait for the child. The argument pointers borrow from `args`, which
// outlives the call.
pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& output) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Descriptor 1 must already point at the file here; copying it to 2 sends errors to the same
  // log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

}  // namespace

PrivateServer::PrivateServer() {
  // mkdtemp fills in the X's in place, so it needs a writable string. On failure dir_ stays empty,
  // which start() reports.
  std::string tmpl = (std::filesystem::temp_directory_path() / "vokps_XXXXXX").string();
  if (char* d = mkdtemp(tmpl.data())) dir_ = d;
}

PrivateServer::~PrivateServer() {
  kill();
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::string PrivateServer::connectionString(const std::string& database) const {
  return "Driver=" + odbcDriver() + ";Socket=" + (dir_ / "mysqld.sock").string() +
         ";User=root;Database=" + database + ";";
}

bool PrivateServer::start() {
  if (dir_.empty()) {
    problem_ = "no temporary folder";
    return false;
  }
  auto cnf = dir_ / "my.cnf";
  if (!std::filesystem::exists(cnf)) {
    // Its own temporary folder: a server clears stale temporary files of its folder when
    // it starts, which must never be another server's files in use.
    std::filesystem::create_directories(dir_ / "tmp");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // installer reads it.
    std::ofstream(cnf) << "[mariadbd]\ndatadir=" << (dir_ / "data").string()
                       << "\ntmpdir=" << (dir_ / "tmp").string()
                       << "\nsocket=" << (dir_ / "mysqld.sock").string()
                       << "\npid-file=" << (dir_ / "mariadbd.pid").string()
                       << "\nskip-networking\nlower_case_table_names=1\ncharacter-set-server=utf8mb4\n"
                          "collation-server=utf8mb4_general_ci\ninnodb_buffer_pool_size=32M\n"
                          "innodb_log_file_size=16M\n";
    std::vector<std::string> install{"mariadb-install-db", "--defaults-file=" + cnf.string(),
                                     "--auth-root-authentication-method=normal", "--skip-test-db"};
    if (getuid() == 0) install.push_back("--user=root");
    pid_t installer = spawn(install, dir_ / "install.log");
    int status = 0;
    // The exit code means something only after a normal exit, so an installer ended by a signal
    // counts as failed too.
    if (installer < 0 || waitpid(installer, &status, 0) != installer || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      problem_ = "mariadb-install-db failed; see " + (dir_ / "install.log").string();
      return false;
    }
  }
  std::vector<std::string> args{"mariadbd", "--defaults-file=" + cnf.string()};
  // The server refuses to run as root unless that user is named explicitly.
  if (getuid() == 0) args.push_back("--user=root");
  pid_ = spawn(args, dir_ / "server.log");
  if (pid_ < 0) {
    problem_ = "mariadbd could not be started";
    return false;
  }
  return waitUntilAnswering();
}

bool PrivateServer::waitUntilAnswering() {
  // Waits for the condition (a connection succeeds), bounded; a crashed start ends it early.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  db::Connection probe;
  while (std::chrono::steady_clock::now() < deadline) {
    if (probe.connect(connectionString("mysql"))) return true;
    int status = 0;
    // WNOHANG gives 0 while the child runs. Once it has ended this call also reaps it, so the id
    // must be forgotten: the system may give it to another process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      problem_ = "mariadbd stopped while starting; see " + (dir_ / "server.log").string();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The child is still held after a timeout; kill() or the destructor ends it.
  problem_ = "mariadbd did not answer within two minutes";
  return false;
}

void PrivateServer::kill() {
  // Needed because a signal sent to process -1 goes to every process the user may signal, and one
  // sent to 0 to the whole process group.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  // Waiting makes sure the old process is gone before its folder is removed or a new server opens
  // the same data.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace vok::test
