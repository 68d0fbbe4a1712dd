// The program vok2web: both portals in one process on their own ports, the database
// from VOK_DB_CONNECTION (never the command line), a line per request, and a clean end
// on SIGTERM; two portals given one port are refused before anything listens.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "tests/support/dictionary_db.h"

extern char** environ;

using namespace vok;

static auto* const env = ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("vok2web"));

namespace {

struct Running {
  pid_t pid = 0;
  int out = -1;
};

Running start(std::vector<std::string> args) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("VOK_DB_CONNECTION=", 0) != 0) environment.emplace_back(*e);
  environment.push_back("VOK_DB_CONNECTION=" + db::Connection::defaultConnectionString());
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
  Running r = start({"--client-port", "0", "--agent-port", "0", "--listen", "127.0.0.1"});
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
  auto home = c.Get("/?secret=x");
  ASSERT_TRUE(home);
  EXPECT_NE(home->body.find("Vok Courier Web Interface"), std::string::npos);
  auto agentHome = a.Get("/");
  ASSERT_TRUE(agentHome);
  EXPECT_NE(agentHome->body.find("Agent Web Interface"), std::string::npos);
  const std::string log = readLines(r.out, 2);
  EXPECT_NE(log.find(std::to_string(clientPort) + " GET /\n"), std::string::npos) << log;  // no query
  EXPECT_NE(log.find(std::to_string(agentPort) + " GET /\n"), std::string::npos) << log;
  ASSERT_EQ(kill(r.pid, SIGTERM), 0);
  EXPECT_EQ(finish(r), 0);
}

TEST(Vok2web, TwoPortalsOnOnePortAndServiceSwitchesAreRefused) {
  for (auto args : {std::vector<std::string>{"--client-port", "18888", "--agent-port", "18888"},
                    std::vector<std::string>{"/iss"}, std::vector<std::string>{"/rs"},
                    std::vector<std::string>{"--client-port", "70000"}}) {
    Running r = start(args);
    ASSERT_NE(r.pid, 0);
    EXPECT_EQ(finish(r), 2) << args.front();
  }
}

}  // namespace
