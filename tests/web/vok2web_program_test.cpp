// The program vok2web: both portals in one process on their own ports, the database
// from VOK_DB_CONNECTION (never the command line), a line per request, and a clean end
// on SIGTERM noted in its daily log; one copy per lock folder; two portals given one
// port are refused before anything listens; the unit switches write and remove the unit
// that is shipped.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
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
#include "tests/web/front_run.h"
#include "tests/web/program_run.h"

using namespace vok;

static auto* const vok2webProgramTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("vok2web"));

namespace {

namespace fs = std::filesystem;
using test::program_run::fileText;
using test::program_run::finish;
using test::program_run::Home;
using test::program_run::readLines;
using test::program_run::Running;

Running start(std::vector<std::string> args, const Home& home) {
  return test::program_run::start(VOK2WEB_PROGRAM, std::move(args), home);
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
  // Port, client address, method and path: no query.
  EXPECT_NE(log.find(std::to_string(clientPort) + " 127.0.0.1 GET /\n"), std::string::npos) << log;
  EXPECT_NE(log.find(std::to_string(agentPort) + " 127.0.0.1 GET /\n"), std::string::npos) << log;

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

// As the run command starts them: the portals on their sockets in the front's folder,
// vokfront's nginx on the ports; the pages come through it with the client's address as
// the front saw it; SIGTERM ends the front with its nginx.
TEST(Vok2web, ServesBehindTheFrontServerAsTheRunCommandStartsIt) {
  Home home;
  Running portals = start({"/exe"}, home);
  ASSERT_NE(portals.pid, 0);
  const std::string banner = readLines(portals.out, 2);
  ASSERT_NE(banner.find("client portal listening on " + (home.path / "front" / "client.sock").string()),
            std::string::npos)
      << banner;
  const int clientPort = test::freeLoopbackPort();
  const int agentPort = test::freeLoopbackPort();
  const int bookingPort = test::freeLoopbackPort();
  Running front = start(VOKFRONT_PROGRAM,
                        {"/exe", "--client-port", std::to_string(clientPort), "--agent-port",
                         std::to_string(agentPort), "--booking-port", std::to_string(bookingPort)},
                        home);
  ASSERT_NE(front.pid, 0);
  const std::string fronts = readLines(front.out, 3);
  EXPECT_NE(fronts.find("client portal's front listening on 127.0.0.1 port " + std::to_string(clientPort)),
            std::string::npos)
      << fronts;
  httplib::Client c("127.0.0.1", clientPort);
  httplib::Client a("127.0.0.1", agentPort);
  c.set_read_timeout(60, 0);
  a.set_read_timeout(60, 0);
  auto clientHome = c.Get("/");
  ASSERT_TRUE(clientHome);
  EXPECT_NE(clientHome->body.find("Vok Courier Web Interface"), std::string::npos);
  auto agentHome = a.Get("/", {{"X-Real-IP", "6.6.6.6"}});
  ASSERT_TRUE(agentHome);
  EXPECT_NE(agentHome->body.find("Agent Web Interface"), std::string::npos);
  // Each request's line names the client's address as the front saw it, not as sent.
  const std::string log = readLines(portals.out, 2);
  EXPECT_TRUE(std::regex_match(log, std::regex("\\d+ 127\\.0\\.0\\.1 GET /\n\\d+ 127\\.0\\.0\\.1 GET /\n")))
      << log;
  // A method no portal serves never reaches one.
  EXPECT_EQ(c.Delete("/")->status, 405);

  ASSERT_EQ(kill(front.pid, SIGTERM), 0);
  EXPECT_EQ(finish(front), 0);
  EXPECT_FALSE(c.Get("/")) << "nginx ends with the front";
  ASSERT_EQ(kill(portals.pid, SIGTERM), 0);
  EXPECT_EQ(finish(portals), 0);

  // Installed as a service, the front's unit goes beside the portals' units.
  Running install = start(VOKFRONT_PROGRAM, {"/is"}, home);
  ASSERT_NE(install.pid, 0);
  EXPECT_EQ(finish(install), 0);
  const std::string unit = fileText(home.path / "units" / "vokfront.service");
  EXPECT_NE(unit.find("ExecStart=\"" + fs::canonical(VOKFRONT_PROGRAM).string() + "\" /exe /silent\n"),
            std::string::npos)
      << unit;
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
