// The program kalt2web: the booking portal on its port, the port setting stored with its
// default, a line per request and a clean end on SIGTERM; a port that cannot be opened
// ends the program with a non-zero status and a line in its log that says why; the
// unit switches write the unit that is shipped.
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
#include "platform/db/statement.h"
#include "tests/support/dictionary_db.h"

extern char** environ;

using namespace vok;

static auto* const kalt2webProgramTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("kalt2web"));

namespace {

namespace bfs = std::filesystem;

// The program's home, lock and unit folders: a run never meets another test's copy.
struct BookingHome {
  bfs::path path;
  BookingHome() {
    char pattern[] = "/tmp/vok-kalt2web-XXXXXX";
    path = mkdtemp(pattern);
    bfs::create_directories(path / "units");
  }
  ~BookingHome() {
    std::error_code ec;
    bfs::remove_all(path, ec);
  }
  std::vector<std::string> environment() const {
    return {"VOK_SERVICE_HOME=" + path.string(), "VOK_LOCK_DIR=" + path.string(),
            "VOK_SYSTEMD_UNIT_DIR=" + (path / "units").string(), "VOK_SYSTEMCTL=none"};
  }
};

std::string bookingFileText(const bfs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct BookingRunning {
  pid_t pid = 0;
  int out = -1;
};

bool bookingOverridden(const std::string& entry, const std::vector<std::string>& own) {
  for (const auto& o : own)
    if (entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) return true;
  return false;
}

BookingRunning startBooking(std::vector<std::string> args, const BookingHome& home) {
  std::vector<std::string> own = home.environment();
  own.push_back("VOK_DB_CONNECTION=" + db::Connection::defaultConnectionString());
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
    if (!bookingOverridden(*e, own)) environment.emplace_back(*e);
  environment.insert(environment.end(), own.begin(), own.end());
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), KALT2WEB_PROGRAM);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  BookingRunning r;
  if (posix_spawn(&r.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) r.pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  r.out = fds[0];
  return r;
}

// Reads the program's output until `lines` lines have come (or it ends).
std::string bookingReadLines(int fd, int lines) {
  std::string text;
  char c;
  while (lines > 0 && read(fd, &c, 1) == 1) {
    text += c;
    if (c == '\n') --lines;
  }
  return text;
}

int finishBooking(BookingRunning& r) {
  int status = 0;
  if (waitpid(r.pid, &status, 0) != r.pid) return -1;
  close(r.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string settingValue(const char* name) {
  db::Statement st;
  if (!st.run("SELECT VARIABLEVALUE FROM systable WHERE VARIABLENAME = ?", {name}) || !st.fetch())
    return "none";
  return st.text(1).value_or("");
}

std::string dailyLogOf(const BookingHome& home) {
  std::string daily;
  for (const auto& f : bfs::directory_iterator(home.path))
    if (f.path().filename().string().rfind("kalt2web_", 0) == 0) daily = bookingFileText(f.path());
  return daily;
}

TEST(Kalt2web, ServesTheBookingPortalAndStoresItsPortSetting) {
  BookingHome home;
  db::Connection::forThread().execute("DELETE FROM systable WHERE VARIABLENAME = 'Booking Portal Port'");
  BookingRunning r = startBooking({"/exe", "--port", "0", "--listen", "127.0.0.1"}, home);
  ASSERT_NE(r.pid, 0);
  const std::string banner = bookingReadLines(r.out, 1);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(banner, m, std::regex("booking portal listening on 127.0.0.1 port (\\d+)")))
      << banner;
  const int port = std::stoi(m[1]);
  EXPECT_EQ(settingValue("Booking Portal Port").substr(0, 4), "8888");
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(60, 0);
  auto home1 = c.Get("/?secret=x");
  ASSERT_TRUE(home1);
  EXPECT_NE(home1->body.find("Vok Courier Bookings"), std::string::npos);
  EXPECT_NE(bookingReadLines(r.out, 1).find(std::to_string(port) + " GET /\n"), std::string::npos);
  ASSERT_EQ(kill(r.pid, SIGTERM), 0);
  EXPECT_EQ(finishBooking(r), 0);
  EXPECT_NE(dailyLogOf(home).find("kalt2web stopped"), std::string::npos);
}

TEST(Kalt2web, APortThatCannotBeOpenedEndsTheProgramWithALogLine) {
  // A port another listener holds.
  httplib::Server holder;
  const int taken = holder.bind_to_any_port("127.0.0.1");
  ASSERT_GT(taken, 0);
  BookingHome home;
  BookingRunning r = startBooking({"/exe", "--port", std::to_string(taken), "--listen", "127.0.0.1"}, home);
  ASSERT_NE(r.pid, 0);
  // A program that shared the port would run on: it is given a minute, then ended.
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 600 && done == 0; ++i) {
    done = waitpid(r.pid, &status, WNOHANG);
    if (done == 0) usleep(100000);
  }
  if (done == 0) {
    kill(r.pid, SIGKILL);
    waitpid(r.pid, &status, 0);
    FAIL() << "kalt2web went on serving on a port that was taken";
  }
  close(r.out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  const std::string daily = dailyLogOf(home);
  EXPECT_NE(
      daily.find("kalt2web: The booking portal cannot listen on 127.0.0.1 port " + std::to_string(taken)),
      std::string::npos)
      << daily;
}

TEST(Kalt2web, UnitSwitchesWriteTheShippedUnit) {
  BookingHome home;
  const bfs::path unit = home.path / "units" / "kalt2web.service";
  const bfs::path program = bfs::canonical(KALT2WEB_PROGRAM);
  std::string expected =
      bookingFileText(bfs::path(VOK_SOURCE_DIR) / "devices" / "units" / "kalt2web.service");
  ASSERT_FALSE(expected.empty());
  expected = std::regex_replace(expected, std::regex("/opt/vok/bin/kalt2web"), program.string());
  expected = std::regex_replace(expected, std::regex("/opt/vok/bin"), home.path.string());
  BookingRunning r = startBooking({"/is"}, home);
  ASSERT_NE(r.pid, 0);
  EXPECT_EQ(finishBooking(r), 0);
  EXPECT_EQ(bookingFileText(unit), expected);
}

}  // namespace
