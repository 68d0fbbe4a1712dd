// The program vok2web: both portals in one process on their own ports, the database
// from VOK_DB_CONNECTION (never the command line), a line per request, and a clean end
// on SIGTERM noted in its daily log; one copy per lock folder; two portals given one
// port are refused before anything listens; the unit switches write and remove the unit
// that is shipped.
#include <arpa/inet.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/security/login_throttle.h"
#include "platform/security/password_hash.h"
#include "tests/support/dictionary_db.h"
#include "tests/support/temp_folder.h"
#include "tests/web/browser.h"
#include "tests/web/front_run.h"
#include "tests/web/program_run.h"

using namespace vok;

static auto* const vok2webProgramTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("vok2web"));

namespace {

namespace fs = std::filesystem;
using test::program_run::fileText;
using test::program_run::finish;
using test::program_run::finishWithin;
using test::program_run::Home;
using test::program_run::readLines;
using test::program_run::Running;

Running start(std::vector<std::string> args, const Home& home) {
  return test::program_run::start(VOK2WEB_PROGRAM, std::move(args), home);
}

// A process's state letter ('R', 'S', 'Z' ...) and its parent; 0 when it is gone.
char stateOf(pid_t pid, pid_t* parent = nullptr) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return 0;
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  char state = 0;
  pid_t ppid = 0;
  rest >> state >> ppid;
  if (parent) *parent = ppid;
  return state;
}

bool runs(pid_t pid) {
  const char state = stateOf(pid);
  return state != 0 && state != 'Z';
}

// The running processes whose parent is `parent`.
std::vector<pid_t> childrenOf(pid_t parent) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t ppid = 0;
    const char state = stateOf(std::stoi(name), &ppid);
    if (ppid == parent && state != 0 && state != 'Z') out.push_back(std::stoi(name));
  }
  return out;
}

// The real user of a process.
long userOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Uid:", 0) == 0) return std::stol(line.substr(4));
  return -1;
}

// nginx's workers under the front's master (as many as it runs, once they are up).
std::vector<pid_t> workersOf(pid_t master) {
  std::vector<pid_t> workers;
  for (int i = 0; i < 100 && workers.size() < 2; ++i) {
    workers = childrenOf(master);
    if (workers.size() < 2) usleep(50000);
  }
  return workers;
}

bool answers(const std::string& host, int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// Waits up to 5 s for every process of `pids` to end: true when they did.
bool allEnd(const std::vector<pid_t>& pids) {
  for (int i = 0; i < 100; ++i) {
    if (std::none_of(pids.begin(), pids.end(), runs)) return true;
    usleep(50000);
  }
  return false;
}

std::string dailyLog(const Home& home, const std::string& program) {
  std::string daily;
  for (const auto& f : fs::directory_iterator(home.path))
    if (f.path().filename().string().rfind(program + "_", 0) == 0) daily = fileText(f.path());
  return daily;
}

std::vector<std::string> frontPorts(const std::vector<int>& ports) {
  return {"--client-port",          std::to_string(ports[0]), "--agent-port",
          std::to_string(ports[1]), "--booking-port",         std::to_string(ports[2])};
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
  // The processes facing clients are never root; they reach the portals' sockets through
  // their group.
  const std::vector<pid_t> masters = childrenOf(front.pid);
  ASSERT_EQ(masters.size(), 1u);
  const std::vector<pid_t> workers = workersOf(masters[0]);
  ASSERT_FALSE(workers.empty());
  for (pid_t w : workers) EXPECT_NE(userOf(w), 0) << "worker " << w;
  // The sockets' folder: the owner's, and the workers' group's to pass through only.
  struct stat folder {
  }, socketFile{};
  ASSERT_EQ(stat((home.path / "front").c_str(), &folder), 0);
  ASSERT_EQ(stat((home.path / "front" / "client.sock").c_str(), &socketFile), 0);
  EXPECT_EQ(socketFile.st_mode & S_IRWXO, 0u);
  if (geteuid() == 0) {
    const group* workers = getgrnam("vokfront");
    ASSERT_NE(workers, nullptr);
    EXPECT_EQ(folder.st_gid, workers->gr_gid);
    EXPECT_EQ(socketFile.st_gid, workers->gr_gid);
    EXPECT_EQ(folder.st_mode & 07777, 02710u);
  } else {
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
  }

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
  // After the portals it stands before, and on 80 or 443 without root.
  EXPECT_NE(unit.find("After=network.target mariadb.service vok2web.service kalt2web.service\n"),
            std::string::npos)
      << unit;
  EXPECT_NE(unit.find("\nAmbientCapabilities=CAP_NET_BIND_SERVICE\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("\nUser=vok\n"), std::string::npos) << unit;
}

// nginx lives and ends with vokfront: its master ending ends the front as failed (so an
// installed service is started again), the front ending (even killed) ends nginx, and no
// worker is left holding a port either way.
TEST(Vok2web, TheFrontAndItsNginxEndTogether) {
  for (const bool killNginx : {true, false}) {
    SCOPED_TRACE(killNginx ? "nginx's master killed" : "vokfront killed");
    Home home;
    const std::vector<int> ports = test::freeLoopbackPorts(3);
    std::vector<std::string> args = frontPorts(ports);
    args.insert(args.begin(), "/exe");
    Running front = test::program_run::start(VOKFRONT_PROGRAM, args, home);
    ASSERT_NE(front.pid, 0);
    const std::string fronts = readLines(front.out, 3);
    ASSERT_NE(fronts.find("booking portal's front listening"), std::string::npos) << fronts;
    const std::vector<pid_t> masters = childrenOf(front.pid);
    ASSERT_EQ(masters.size(), 1u);
    std::vector<pid_t> nginx = workersOf(masters[0]);
    ASSERT_FALSE(nginx.empty());
    nginx.push_back(masters[0]);

    ASSERT_EQ(kill(killNginx ? masters[0] : front.pid, SIGKILL), 0);
    std::string said;
    const int code = finishWithin(front, 10, &said);
    if (killNginx) {
      EXPECT_EQ(code, 1) << "the front ends, failed, without its nginx";
      EXPECT_NE(said.find("The front server (nginx) ended on signal 9"), std::string::npos) << said;
      EXPECT_NE(dailyLog(home, "vokfront").find("The front server (nginx) ended on signal 9"),
                std::string::npos);
    }
    EXPECT_TRUE(allEnd(nginx)) << "no nginx process outlives the front";
    for (int port : ports) EXPECT_FALSE(answers("127.0.0.1", port)) << port;
  }
}

// A port another program holds: the front names it and ends, failed; nothing said it listens.
TEST(Vok2web, TheFrontRefusesAPortAnotherProgramHoldsAndNamesIt) {
  Home home;
  const int other = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(other, 8), 0);
  ASSERT_EQ(getsockname(other, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const int taken = ntohs(a.sin_port);
  const std::vector<int> two = test::freeLoopbackPorts(2);
  const std::vector<int> ports{two[0], taken, two[1]};
  std::vector<std::string> args = frontPorts(ports);
  args.insert(args.begin(), "/exe");
  Running front = test::program_run::start(VOKFRONT_PROGRAM, args, home);
  ASSERT_NE(front.pid, 0);
  std::string said;
  EXPECT_EQ(finishWithin(front, 20, &said), 1) << said;
  close(other);
  EXPECT_NE(said.find("Port " + std::to_string(taken) + " on 127.0.0.1 is taken by another program"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("listening"), std::string::npos) << said;
  EXPECT_NE(dailyLog(home, "vokfront").find("Port " + std::to_string(taken) + " on 127.0.0.1 is taken"),
            std::string::npos);
  EXPECT_FALSE(answers("127.0.0.1", ports[0]));
  EXPECT_FALSE(answers("127.0.0.1", ports[2]));
}

// The run command's portals (scripts/portals.sh) on a listen address that is neither
// loopback's first nor every address: they start, serve there, and "stop" leaves no nginx
// process and no port behind.
TEST(Vok2web, TheRunCommandsPortalsServeOnTheirListenAddressAndStopWhole) {
  Home home;
  const std::vector<int> ports = test::freeLoopbackPorts(3);
  const fs::path dir = home.path / "run";
  const std::vector<std::string> environment{
      "VOK_PORTAL_PROGRAMS=" + fs::path(VOK2WEB_PROGRAM).parent_path().string(),
      "VOK_PORTAL_DIR=" + dir.string(),
      "VOK_CLIENT_PORT=" + std::to_string(ports[0]),
      "VOK_AGENT_PORT=" + std::to_string(ports[1]),
      "VOK_BOOKING_PORT=" + std::to_string(ports[2]),
      "VOK_PORTAL_LISTEN=127.0.0.2"};
  Running started =
      test::program_run::start("/bin/bash", {VOK_PORTALS_SCRIPT, "start", "unused"}, home, environment);
  ASSERT_NE(started.pid, 0);
  std::string said;
  const int code = finishWithin(started, 90, &said);
  std::vector<pid_t> nginx;
  if (code == 0) {
    const pid_t master = std::stoi(fileText(dir / "front" / "nginx.pid"));
    nginx = workersOf(master);
    nginx.push_back(master);
    for (const auto& [port, says] :
         {std::pair{ports[0], "Vok Courier Web Interface"}, std::pair{ports[1], "Agent Web Interface"},
          std::pair{ports[2], "<html"}}) {
      httplib::Client c("127.0.0.2", port);
      c.set_read_timeout(60, 0);
      const auto page = c.Get("/");
      ASSERT_TRUE(page) << port;
      EXPECT_EQ(page->status, 200) << port;
      EXPECT_NE(page->body.find(says), std::string::npos) << port;
    }
  }
  Running stopped = test::program_run::start("/bin/bash", {VOK_PORTALS_SCRIPT, "stop"}, home, environment);
  ASSERT_NE(stopped.pid, 0);
  EXPECT_EQ(finishWithin(stopped, 60), 0);
  // Root's front folder lies outside the portal folder (scripts/portals.sh): the test's own.
  std::error_code ec;
  if (fs::is_symlink(dir / "front")) fs::remove_all(fs::read_symlink(dir / "front"), ec);
  ASSERT_EQ(code, 0) << said;
  EXPECT_TRUE(allEnd(nginx));
  for (int port : ports) EXPECT_FALSE(answers("127.0.0.2", port)) << port;
}

// The run command's portals from a checkout the workers' user cannot pass through (root's
// own home is closed to others): they start and serve without a permission of the
// person's folders changed; "status" says what runs and where; nginx killed, the front
// comes back by itself; "stop" leaves nothing running.
TEST(Vok2web, TheRunCommandsPortalsServeFromAClosedFolderAndTheirFrontComesBack) {
  Home home;
  const std::vector<int> ports = test::freeLoopbackPorts(3);
  const fs::path closed = home.path / "home";
  const fs::path dir = closed / "checkout" / "var" / "portals";
  fs::create_directories(dir.parent_path());
  fs::permissions(closed, fs::perms::owner_all);
  const std::vector<std::string> environment{
      "VOK_PORTAL_PROGRAMS=" + fs::path(VOK2WEB_PROGRAM).parent_path().string(),
      "VOK_PORTAL_DIR=" + dir.string(), "VOK_CLIENT_PORT=" + std::to_string(ports[0]),
      "VOK_AGENT_PORT=" + std::to_string(ports[1]), "VOK_BOOKING_PORT=" + std::to_string(ports[2])};
  const auto script = [&](const std::string& action, std::string* said = nullptr, int seconds = 90) {
    std::vector<std::string> args{VOK_PORTALS_SCRIPT, action};
    if (action == "start") args.push_back("unused");
    Running r = test::program_run::start("/bin/bash", args, home, environment);
    return r.pid == 0 ? -1 : finishWithin(r, seconds, said);
  };
  const auto masterPid = [&] {
    std::ifstream in(dir / "front" / "nginx.pid");
    pid_t pid = 0;
    return in >> pid ? pid : 0;
  };
  const auto pagesAnswer = [&] {
    for (const int port : ports) {
      httplib::Client c("127.0.0.1", port);
      c.set_read_timeout(60, 0);
      const auto page = c.Get("/");
      if (!page || page->status != 200) return false;
    }
    return true;
  };
  std::string said;
  const int started = script("start", &said);
  const fs::path front = fs::is_symlink(dir / "front") ? fs::read_symlink(dir / "front") : fs::path();
  std::vector<pid_t> first;
  if (started == 0) {
    EXPECT_TRUE(pagesAnswer());
    std::string status;
    EXPECT_EQ(script("status", &status), 0) << status;
    for (const int port : ports)
      EXPECT_NE(status.find("portal on 127.0.0.1:" + std::to_string(port) + "\n"), std::string::npos)
          << status;
    for (const char* name : {"vok2web runs", "kalt2web runs", "vokfront runs", "started again when it ends"})
      EXPECT_NE(status.find(name), std::string::npos) << status;

    // nginx's master killed: vokfront ends, and a new one serves again on the same ports.
    const pid_t killed = masterPid();
    first = workersOf(killed);
    first.push_back(killed);
    ASSERT_GT(killed, 0);
    ASSERT_EQ(kill(killed, SIGKILL), 0);
    bool back = false;
    for (int i = 0; i < 600 && !back; ++i) {
      const pid_t now = masterPid();
      back = now > 0 && now != killed && runs(now) && pagesAnswer();
      if (!back) usleep(100000);
    }
    EXPECT_TRUE(back) << fileText(dir / "vokfront.out");
    EXPECT_EQ(script("status", &status), 0) << status;
  }
  const pid_t last = masterPid();
  std::vector<pid_t> nginx = last > 0 ? workersOf(last) : std::vector<pid_t>{};
  if (last > 0) nginx.push_back(last);
  EXPECT_EQ(script("stop", nullptr, 60), 0);
  std::error_code ec;
  if (!front.empty()) fs::remove_all(front, ec);
  ASSERT_EQ(started, 0) << said;
  // The person's folder is as it was: closed to everyone else.
  EXPECT_EQ(fs::status(closed).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(allEnd(nginx));
  EXPECT_TRUE(allEnd(first));
  for (const int port : ports) EXPECT_FALSE(answers("127.0.0.1", port)) << port;
  std::string status;
  EXPECT_EQ(script("status", &status), 3) << status;
  EXPECT_NE(status.find("vokfront does not run"), std::string::npos) << status;
}

// nginx's logs: each set aside once it passes its bound and started anew (nginx opens it
// again), so they never grow without end.
TEST(Vok2web, TheFrontsLogsStayBounded) {
  test::TempFolder folder("vok-front-logs");
  std::string problem;
  ASSERT_TRUE(web::makeFrontFolder(folder.path.string(), problem)) << problem;
  web::FrontSettings settings;
  settings.folder = folder.path.string();
  settings.logBytes = 4000;
  web::FrontSite site;
  site.name = "client";
  site.listenAddress = "127.0.0.1";
  site.port = test::freeLoopbackPort();
  site.socketPath =
      (folder.path / "nobody.sock").string();  // no portal: each request is a 502 and an error line
  site.formBytes = site.uploadBytes = 1000;
  settings.sites.push_back(site);
  web::FrontServer front;
  ASSERT_TRUE(front.start(settings)) << front.problem();
  httplib::Client c("127.0.0.1", site.port);
  const std::string path = "/" + std::string(300, 'a');
  const fs::path access = folder.path / "access.log";
  const fs::path errors = folder.path / "error.log";
  for (int i = 0; i < 40; ++i) c.Get(path);
  for (int i = 0; i < 100 && !(fs::exists(access.string() + ".1") && fs::exists(errors.string() + ".1")); ++i)
    usleep(50000);
  ASSERT_TRUE(fs::exists(access.string() + ".1"));
  ASSERT_TRUE(fs::exists(errors.string() + ".1"));
  EXPECT_GT(fs::file_size(access.string() + ".1"), 4000u);
  // Written anew after it was set aside (once nginx's workers opened it again).
  for (int i = 0; i < 100 && (!fs::exists(access) || fs::file_size(access) == 0); ++i) {
    c.Get(path);
    usleep(50000);
  }
  ASSERT_TRUE(fs::exists(access));
  EXPECT_GT(fs::file_size(access), 0u);
  EXPECT_LT(fs::file_size(access), 4000u);
}

// Started by root, the front's workers send the web folder's files as their own user: a
// web folder they cannot reach (in root's own home) is named at the start, not served as
// missing files.
TEST(Vok2web, AWebFolderTheFrontsWorkersCannotReachIsNamedAtItsStart) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: nginx's workers run as this user";
  Home home;
  test::TempFolder closed("vok-front-closed");  // the owner's alone, as a home is
  const fs::path www = closed.path / "www";
  fs::create_directories(www / "styles");
  web::FrontSettings settings;
  settings.folder = (home.path / "front").string();
  web::FrontSite site;
  site.name = "client";
  site.listenAddress = "127.0.0.1";
  site.port = test::freeLoopbackPort();
  site.socketPath = (home.path / "front" / "client.sock").string();
  site.formBytes = site.uploadBytes = 1000;
  site.webFolder = www.string();
  settings.sites.push_back(site);
  web::FrontServer front;
  EXPECT_FALSE(front.start(settings));
  EXPECT_NE(front.problem().find("cannot reach the client portal's web folder " + www.string() + " through " +
                                 closed.path.string()),
            std::string::npos)
      << front.problem();
  EXPECT_FALSE(answers("127.0.0.1", site.port));
  // The same folder opened to them is served.
  fs::permissions(closed.path, fs::perms::others_exec, fs::perm_options::add);
  EXPECT_TRUE(front.start(settings)) << front.problem();
}

// The client portal of a copy started on a port of its own: its port (0 when it did not
// say it listens).
int clientPortOf(Running& r) {
  const std::string banner = readLines(r.out, 2);
  std::smatch m;
  if (!std::regex_search(banner, m, std::regex("client portal listening on 127.0.0.1 port (\\d+)"))) return 0;
  return std::stoi(m[1]);
}

// A browser of the client portal at `port`, its session opened on the login page.
test::Browser loginPageOf(int port) {
  httplib::Client probe("127.0.0.1", port);
  const auto page = probe.Get("/LoginForm");
  const std::string cookie = page ? page->get_header_value("Set-Cookie") : std::string();
  test::Browser b(port, cookie.substr(0, cookie.find('=')));
  b.get("/LoginForm");
  return b;
}

test::Browser::Reply logIn(test::Browser& b) {
  return b.post(
      "/LoginForm",
      {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}, {"save_btn", "1"}});
}

// A portal killed while logins of one shared login are being checked leaves nothing
// behind that makes the next correct login wait or holds it back: the checks in flight
// ended with the killed copy's connections.
TEST(Vok2web, ChecksLeftByAKilledPortalNeitherDelayNorHoldBackACorrectLogin) {
  test::emptyTables({"WEBUSER", "WEBUSERA", "WEBSESSION", "SECLOGINFAIL"});
  // A hash slow enough that every check is still running when the copy is killed.
  const security::HashCost programs = security::hashCost();
  security::setHashCost({24, security::interactiveHashCost().memory});
  const std::string slow = security::hashPassword("Secret-1");
  security::setHashCost(security::lowestHashCost());
  const std::string quick = security::hashPassword("Secret-1");
  security::setHashCost(programs);
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(
      c.execute("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
                "COMPANY_NAME) VALUES (7, 'ACME', 'ann', ?, 'C', 'Ann', 'Acme Ltd')",
                {slow}));
  ASSERT_TRUE(c.execute("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 2, 'B10')"));

  Home home;
  const std::vector<std::string> args{"/exe", "--client-port", "0",        "--agent-port",
                                      "0",    "--listen",      "127.0.0.1"};
  Running first = start(args, home);
  ASSERT_NE(first.pid, 0);
  const int firstPort = clientPortOf(first);
  ASSERT_NE(firstPort, 0);
  constexpr int kPeople = security::kFailuresBeforeHold + 1;
  std::vector<test::Browser> people;
  for (int i = 0; i < kPeople; ++i) people.push_back(loginPageOf(firstPort));
  std::vector<std::thread> logins;
  for (auto& b : people) logins.emplace_back([&b] { logIn(b); });
  // The checks have begun (counted) and their hashes are running.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    db::Statement st;
    ASSERT_TRUE(st.run("SELECT COUNT(*) FROM secloginfail"));
    if (st.fetch() && st.integer(1).value_or(0) > 0) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(kill(first.pid, SIGKILL), 0);
  finish(first);
  for (auto& t : logins) t.join();

  ASSERT_TRUE(c.execute("UPDATE webuser SET PASSWORD = ? WHERE USER_ID = 7", {quick}));
  Running second = start(args, home);
  ASSERT_NE(second.pid, 0);
  const int secondPort = clientPortOf(second);
  ASSERT_NE(secondPort, 0);
  test::Browser user = loginPageOf(secondPort);
  const auto began = std::chrono::steady_clock::now();
  const test::Browser::Reply r = logIn(user);
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(r.status, 303) << r.body;
  EXPECT_LT(took, std::chrono::seconds(10)) << "a check of the killed copy was waited for";
  ASSERT_EQ(kill(second.pid, SIGTERM), 0);
  EXPECT_EQ(finish(second), 0);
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
