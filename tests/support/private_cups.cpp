/*
 * Runs a cupsd of its own under a temporary folder and drives it with the CUPS command-line tools.
 * start() lays out the folders, writes both configuration files, spawns the scheduler and waits
 * for its socket. It then sets CUPS_SERVER, which lpadmin and lpstat inherit through the
 * environment, so queues and jobs are to be used only after it has returned true. The folder and
 * the child's pid link the steps: the pid is -1 when there is no child to stop, and a failed step
 * leaves its reason in problem_.
 */
#include "tests/support/private_cups.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace vok::test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The generic PDF driver of cups-filters: a PDF in, the same pages as PDF out.
constexpr const char* kPdfDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
constexpr auto kPoll = std::chrono::milliseconds(20);

// An exit code of -1 means that the program did not start or was ended by a signal.
struct Run {
  int exitCode = -1;
  std::string output;
};

// Runs a program (no shell) with its output collected.
Run run(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::vector<char*> argv;
  // The pointers refer into the strings of args, which must stay unchanged until the spawn; the
  // list has to end with a null pointer.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading. While it is open, read would never
  // report end of file and the loop below would hang.
  close(fds[1]);
  Run r;
  // The output is drained before waitpid: a child that fills the pipe blocks until someone reads,
  // so waiting first could deadlock.
  std::array<char, 4096> buf;
  ssize_t n;
  while ((n = read(fds[0], buf.data(), buf.size())) > 0) r.output.append(buf.data(), static_cast<size_t>(n));
  close(fds[0]);
  // After a failed spawn there is no child to wait for.
  if (rc != 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Falls back to the number as text when the id has no account entry, for example "1234".
std::string userName(uid_t uid) {
  const passwd* pw = getpwuid(uid);
  return pw ? pw->pw_name : std::to_string(uid);
}

std::string groupName(gid_t gid) {
  const group* gr = getgrgid(gid);
  return gr ? gr->gr_name : std::to_string(gid);
}

}  // namespace

PrivateCups::PrivateCups() {
  // mkdtemp replaces the six X in place, so it needs a writable string. On failure dir_ stays
  // empty, which start() reports.
  std::string tmpl = (fs::temp_directory_path() / "vokcups_XXXXXX").string();
  if (char* d = mkdtemp(tmpl.data())) dir_ = d;
}

PrivateCups::~PrivateCups() {
  // The scheduler has to end first, as it still writes into the folder being removed. The error
  // code form of remove_all keeps a failure from throwing out of the destructor.
  stop();
  std::error_code ignored;
  if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

bool PrivateCups::start() {
  if (dir_.empty()) {
    problem_ = "no temporary folder";
    return false;
  }
  for (const char* sub : {"conf", "conf/ppd", "spool", "cache", "state", "logs", "out"})
    fs::create_directories(dir_ / sub);
  // cupsd refuses to run its filters as root: as root it works as "lp", otherwise as
  // the user running the test. The folders it writes are that user's.
  std::string user = userName(getuid()), groupOf = groupName(getgid());
  if (getuid() == 0) {
    const passwd* lp = getpwnam("lp");
    if (!lp) {
      problem_ = "no user lp for cupsd to work as";
      return false;
    }
    user = "lp";
    groupOf = groupName(lp->pw_gid);
    for (const char* sub : {"spool", "cache", "state", "logs", "out"})
      if (chown((dir_ / sub).c_str(), lp->pw_uid, lp->pw_gid) != 0) {
        problem_ = "cannot give " + (dir_ / sub).string() + " to lp";
        return false;
      }
  }
  // mkdtemp creates the folder with mode 0700, which would shut out lp when the test runs as root.
  // This makes it 0755: others may enter and read, but not write.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const fs::path files = dir_ / "conf" / "cups-files.conf", conf = dir_ / "conf" / "cupsd.conf";
  // FileDevice Yes is what permits the file: destinations that addPdfFileQueue sets up.
  std::ofstream(files) << "FileDevice Yes\nUser " << user << "\nGroup " << groupOf << "\nSystemGroup "
                       << groupName(getgid()) << "\nServerRoot " << (dir_ / "conf").string()
                       << "\nRequestRoot " << (dir_ / "spool").string() << "\nTempDir "
                       << (dir_ / "spool").string() << "\nCacheDir " << (dir_ / "cache").string()
                       << "\nStateDir " << (dir_ / "state").string() << "\nPrintcap "
                       << (dir_ / "state" / "printcap").string() << "\nErrorLog "
                       << (dir_ / "logs" / "error_log").string() << "\nAccessLog "
                       << (dir_ / "logs" / "access_log").string() << "\nPageLog " << pageLog().string()
                       << "\n";
  // Only its own socket; everything allowed to whoever can reach that socket.
  std::ofstream(conf) << "Listen " << socket().string()
                      << "\nLogLevel info\nWebInterface No\nBrowsing No\n"
                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                         "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
                         "</Policy>\n";

  // With -f cupsd stays in the foreground, so the spawned pid is the scheduler itself and can be
  // signalled and waited for.
  std::vector<std::string> args{"cupsd", "-f", "-c", conf.string(), "-s", files.string()};
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The output goes to a file rather than a pipe, since nobody reads it while cupsd runs; it is
  // read back only if the start fails.
  const std::string output = (dir_ / "logs" / "cupsd.out").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // /usr/sbin is not on every test runner's PATH.
  int rc = posix_spawn(&pid_, "/usr/sbin/cupsd", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself. The pid is reset because its value is unspecified
  // after a failure.
  if (rc != 0) {
    pid_ = -1;
    problem_ = std::string("cupsd could not be started: ") + std::strerror(rc);
    return false;
  }
  if (!waitForSocket(std::chrono::seconds(20))) {
    std::ifstream log(output);
    std::stringstream said;
    said << log.rdbuf();
    problem_ = "cupsd did not start listening on " + socket().string() + ": " + said.str();
    stop();
    return false;
  }
  ::setenv("CUPS_SERVER", socket().c_str(), 1);
  return true;
}

bool PrivateCups::waitForSocket(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket().string();
  // The path must fit with its terminating zero. With the 108 bytes Linux provides, 107 characters
  // pass and 108 are refused.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  while (Clock::now() < until) {
    int status = 0;
    // This waitpid also reaps the child, so the pid is forgotten at once; stop() could otherwise
    // signal an unrelated process that was given the same number.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it gave up (a configuration it refused)
      pid_ = -1;
      return false;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Only a successful connect counts, since the socket file can exist before anyone listens on
    // it. Each attempt uses a new descriptor.
    bool answered = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    if (answered) return true;
    std::this_thread::sleep_for(kPoll);
  }
  return false;
}

void PrivateCups::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  const auto until = Clock::now() + std::chrono::seconds(10);
  int status = 0;
  // Zero means that the child is still running. After ten seconds SIGKILL ends it, and the
  // blocking waitpid then collects it.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > until) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(kPoll);
  }
  pid_ = -1;
}

fs::path PrivateCups::addPdfFileQueue(const std::string& name, const std::string& output) {
  const fs::path file = dir_ / "out" / output;
  // -E after -p enables the queue and lets it accept jobs; placed before, it would ask for
  // encryption. The output file need not exist yet.
  Run r = run({"lpadmin", "-p", name, "-E", "-v", "file://" + file.string(), "-P", kPdfDriver});
  if (r.exitCode != 0) {
    problem_ = "lpadmin refused the queue: " + r.output;
    return {};
  }
  return file;
}

std::vector<std::string> PrivateCups::jobs(const std::string& queue, const std::string& which) {
  std::vector<std::string> ids;
  Run r = run({"lpstat", "-W", which, "-o", queue});
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    std::string id = line.substr(0, line.find(' '));
    // run() mixes error output into the text, so only lines starting with the queue's name and a
    // dash are kept. A line "queue-7 user 1024" gives "queue-7".
    if (id.rfind(queue + "-", 0) == 0) ids.push_back(id);
  }
  return ids;
}

bool PrivateCups::completed(const std::string& jobId) const {
  // The number follows the last dash, so "my-queue-7" gives "[Job 7] Job completed."; the brackets
  // keep job 7 from matching 17 or 70. The line depends on the info log level set in start().
  const std::string marker = "[Job " + jobId.substr(jobId.rfind('-') + 1) + "] Job completed.";
  std::ifstream log(dir_ / "logs" / "error_log");
  for (std::string line; std::getline(log, line);)
    if (line.find(marker) != std::string::npos) return true;
  return false;
}

bool PrivateCups::waitUntilIdle(const std::string& queue, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  // A queue without jobs counts as idle at once, so the job must be submitted before this call.
  // The limit is checked between queries and does not interrupt a running lpstat.
  while (!jobs(queue, "not-completed").empty()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

}  // namespace vok::test
