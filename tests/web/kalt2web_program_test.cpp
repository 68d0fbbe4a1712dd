// The program kalt2web: the booking portal on its port, the port setting stored with its
// default, a line per request and a clean end on SIGTERM; a port that cannot be opened
// ends the program with a non-zero status and a line in its log that says why; the
// unit switches write the unit that is shipped.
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
#include "platform/db/statement.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/program_run.h"

using namespace vok;

static auto* const kalt2webProgramTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("kalt2web"));

namespace {

namespace bfs = std::filesystem;
using test::program_run::fileText;
using test::program_run::finish;
using test::program_run::Home;
using test::program_run::readLines;
using test::program_run::Running;

Running start(std::vector<std::string> args, const Home& home) {
  return test::program_run::start(KALT2WEB_PROGRAM, std::move(args), home);
}

std::string settingValue(const char* name) {
  db::Statement st;
  if (!st.run("SELECT VARIABLEVALUE FROM systable WHERE VARIABLENAME = ?", {name}) || !st.fetch())
    return "none";
  return st.text(1).value_or("");
}

std::string dailyLogOf(const Home& home) {
  std::string daily;
  for (const auto& f : bfs::directory_iterator(home.path))
    if (f.path().filename().string().rfind("kalt2web_", 0) == 0) daily = fileText(f.path());
  return daily;
}

TEST(Kalt2web, ServesTheBookingPortalAndStoresItsPortSetting) {
  Home home;
  db::Connection::forThread().execute("DELETE FROM systable WHERE VARIABLENAME = 'Booking Portal Port'");
  Running r = start({"/exe", "--port", "0", "--listen", "127.0.0.1"}, home);
  ASSERT_NE(r.pid, 0);
  const std::string banner = readLines(r.out, 1);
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
  EXPECT_NE(readLines(r.out, 1).find(std::to_string(port) + " 127.0.0.1 GET /\n"), std::string::npos);
  ASSERT_EQ(kill(r.pid, SIGTERM), 0);
  EXPECT_EQ(finish(r), 0);
  EXPECT_NE(dailyLogOf(home).find("kalt2web stopped"), std::string::npos);
}

TEST(Kalt2web, APortThatCannotBeOpenedEndsTheProgramWithALogLine) {
  // A port another listener holds.
  httplib::Server holder;
  const int taken = holder.bind_to_any_port("127.0.0.1");
  ASSERT_GT(taken, 0);
  Home home;
  Running r = start({"/exe", "--port", std::to_string(taken), "--listen", "127.0.0.1"}, home);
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
  Home home;
  const bfs::path unit = home.path / "units" / "kalt2web.service";
  const bfs::path program = bfs::canonical(KALT2WEB_PROGRAM);
  std::string expected = fileText(bfs::path(VOK_SOURCE_DIR) / "devices" / "units" / "kalt2web.service");
  ASSERT_FALSE(expected.empty());
  expected = std::regex_replace(expected, std::regex("/opt/vok/bin/kalt2web"), program.string());
  expected = std::regex_replace(expected, std::regex("/opt/vok/bin"), home.path.string());
  Running r = start({"/is"}, home);
  ASSERT_NE(r.pid, 0);
  EXPECT_EQ(finish(r), 0);
  EXPECT_EQ(fileText(unit), expected);
}

}  // namespace
