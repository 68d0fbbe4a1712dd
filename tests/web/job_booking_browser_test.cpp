// The client's main road in headless Chromium (Selenium under /usr/bin/python3) against
// the real server and database: addresses into the address book, a job booked with its
// service and addresses from the look-up lists, its price seen, found in the job list
// and viewed; screenshots of the booking form at a phone's width and a desktop's.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/web/portal_server.h"
#include "tests/web/job_fixture.h"
#include "web/portal/portal_pages.h"

extern char** environ;

using namespace vok;

static auto* const jobBookingBrowserTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webjobbrowser"));

namespace {

int runScript(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(JobBookingBrowser, AClientBooksAJobFromTheAddressBookSeesItsPriceAndFindsItAgain) {
  for (const char* needed : {"/usr/bin/chromium", "/usr/bin/chromedriver", "/usr/bin/python3"})
    if (!std::filesystem::exists(needed))
      GTEST_SKIP() << needed << " is not installed (scripts/install-deps.sh)";
  const char* source = std::getenv("VOK_TEST_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  test::jobs::loadJobFixture();

  web::SiteSettings site = portal::clientSite();
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  web::PortalServer server(site, portal::clientRoutes());
  ASSERT_TRUE(server.start()) << server.problem();
  const std::string shots = std::filesystem::absolute("web-screenshots").string();
  // The price worked out by hand from the fixture's rates (see job_booking_http_test).
  EXPECT_EQ(runScript({"/usr/bin/python3", std::string(source) + "/tests/web/job_booking_browser.py",
                       std::to_string(server.port()), shots, "34.10"}),
            0);
  EXPECT_EQ(test::jobs::one("SELECT COUNT(*) FROM inv WHERE CLIENT_CODE = 'B10' AND INV_CHG = 34.10"), "2");
  for (const char* name :
       {"booking-phone", "booking-desktop", "booked-phone", "job-list-desktop", "lookup-popup-phone"})
    EXPECT_TRUE(std::filesystem::exists(shots + "/" + name + ".png")) << name;
}

}  // namespace
