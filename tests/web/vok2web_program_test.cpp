// The program vok2web: both portals in one process on their own ports, the database
// from VOK_DB_CONNECTION (never the command line), a line per request, and a clean end
// on SIGTERM noted in its daily log; one copy per lock folder; two portals given one
// port are refused before anything listens; the unit switches write and remove the unit
// that is shipped.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "tests/support/dictionary_db.h"

extern char** environ;

using namespace vok;

static auto* const vok2webProgramTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("vok2web"));

namespace {

namespace fs = std::filesystem;

// The program's home, lock and unit folders: a run never meets another test's copy.
struct Home {
  fs::path path;
  Home() {
    char pattern[] = "/tmp/vok-vok2web-XXXXXX";
    path = mkdtemp(pattern);
    fs::create_directories(path / "units");
  }
  ~Home() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::vector<std::string> environment() const {
    return {"VOK_SERVICE_HOME=" + path.string(), "VOK_LOCK_DIR=" + path.string(),
            "VOK_SYSTEMD_UNIT_DIR=" + (path / "units").string(), "VOK_SYSTEMCTL=none"};
  }
};

std::string fileText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Running {
  pid_t pid = 0;
  int out = -1;
};

bool overridden(const std::string& entry, const std::vector<std::string>& own) {
  for (const auto& o : own)
    if (entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) return true;
  return false;
}

Running start(std::vector<std::string> args, const Home& home) {
  std::vector<std::string> own = home.environment();
  own.push_back("VOK_DB_CONNECTION=" + db::Connection::defaultConnectionString());
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
    if (!overridden(*e, own)) environment.emplace_back(*e);
  environment.insert(environment.end(), own.begin(), own.end());
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), VOK2WEB_PROGRAM);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  Running r;
  if (posix_spawn(&r.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) r.pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  r.out = fds[0];
  return r;
}

// Reads the program's output until `lines` lines have come (or it ends).
std::string readLines(int fd, int lines) {
  std::string text;
  char c;
  while (lines > 0 && read(fd, &c, 1) == 1) {
    text += c;
    if (c == '\n') --lines;
  }
  return text;
}

int finish(Running& r) {
  int status = 0;
  if (waitpid(r.pid, &status, 0) != r.pid) return -1;
  close(r.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Vok2web, ServesBothPortalsLogsRequestsAndEndsOnSigterm) {
  Home home;
  Running r = start({"/exe", "--client-port", "0", "--agent-port", "0", "--listen", "127.0.0.1"}, home);
  ASSERT_NE(r.pid, 0);
  const std::string banner = readLines(r.out, 2);
  std::smatch client, agent;
  ASSERT_TRUE(
      std::regex_search(banner, client, std::regex("client portal listening on 127.0.0.1 port (\\d+)")))
      << banner;
  ASSERT_TRUE(std::regex_search(banner, agent, std::regex("agent portal listening on 127.0.0.1 port (\\d+)")))
      << banner;
  const int clientPort = std::stoi(client[1]);
  const int agentPort = std::stoi(agent[1]);
  httplib::Client c("127.0.0.1", clientPort);
  httplib::Client a("127.0.0.1", agentPort);
  c.set_read_timeout(60, 0);
  a.set_read_timeout(60, 0);
  auto clientHome = c.Get("/?secret=x");
  ASSERT_TRUE(clientHome);
  EXPECT_NE(clientHome->body.find("Vok Courier Web Interface"), std::string::npos);
  auto agentHome = a.Get("/");
  ASSERT_TRUE(agentHome);
  EXPECT_NE(agentHome->body.find("Agent Web Interface"), std::string::npos);
  const std::string log = readLines(r.out, 2);
  EXPECT_NE(log.find(std::to_string(clientPort) + " GET /\n"), std::string::npos) << log;  // no query
  EXPECT_NE(log.find(std::to_string(agentPort) + " GET /\n"), std::string::npos) << log;

  Running second = start({"--client-port", "0", "--agent-port", "0"}, home);
  ASSERT_NE(second.pid, 0);
  EXPECT_EQ(finish(second), 3) << "a second copy on the same machine stops at the lock";

  ASSERT_EQ(kill(r.pid, SIGTERM), 0);
  EXPECT_EQ(finish(r), 0);
  std::string daily;
  for (const auto& f : fs::directory_iterator(home.path))
    if (f.path().filename().string().rfind("vok2web_", 0) == 0) daily = fileText(f.path());
  EXPECT_NE(daily.find("client portal listening on 127.0.0.1 port " + std::to_string(clientPort)),
            std::string::npos)
      << daily;
  EXPECT_NE(daily.find("vok2web stopped"), std::string::npos) << daily;
}

TEST(Vok2web, TwoPortalsOnOnePortAndBadOptionsAreRefused) {
  for (auto args :
       {std::vector<std::string>{"--client-port", "18888", "--agent-port", "18888"},
        std::vector<std::string>{"--client-port", "70000"}, std::vector<std::string>{"--bogus"}}) {
    Home home;
    Running r = start(args, home);
    ASSERT_NE(r.pid, 0);
    EXPECT_EQ(finish(r), 2) << args.front();
  }
}

TEST(Vok2web, UnitSwitchesWriteTheShippedUnitAndRemoveIt) {
  Home home;
  const fs::path unit = home.path / "units" / "vok2web.service";
  const fs::path program = fs::canonical(VOK2WEB_PROGRAM);
  // The shipped unit is what "/is" writes for the program in /opt/vok/bin.
  std::string expected = fileText(fs::path(VOK_SOURCE_DIR) / "devices" / "units" / "vok2web.service");
  ASSERT_FALSE(expected.empty());
  expected = std::regex_replace(expected, std::regex("/opt/vok/bin/vok2web"), program.string());
  expected = std::regex_replace(expected, std::regex("/opt/vok/bin"), home.path.string());
  for (const char* install : {"/is", "/iss"}) {
    Running r = start({install}, home);
    ASSERT_NE(r.pid, 0);
    EXPECT_EQ(finish(r), 0) << install;
    EXPECT_EQ(fileText(unit), expected) << install;
  }
  Running remove = start({"/rs"}, home);
  ASSERT_NE(remove.pid, 0);
  EXPECT_EQ(finish(remove), 0);
  EXPECT_FALSE(fs::exists(unit));
}

}  // namespace
