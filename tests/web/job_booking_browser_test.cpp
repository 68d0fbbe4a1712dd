// The client's main road in headless Chromium (Selenium under /usr/bin/python3) against
// the real server and database: addresses into the address book, a job booked with its
// service and addresses from the look-up lists, its price seen, found in the job list
// and viewed; screenshots of the booking form at a phone's width and a desktop's; two
// job forms in two tabs, each taking its own look-up's choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/web/portal_server.h"
#include "tests/web/browser_script.h"
#include "tests/web/front_run.h"
#include "tests/web/job_fixture.h"
#include "tests/web/number_entries_run.h"
#include "web/portal/portal_pages.h"

using namespace vok;

static auto* const jobBookingBrowserTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webjobbrowser"));

namespace {

const std::string shots = std::filesystem::absolute("web-screenshots").string();

// Runs a browser script of tests/web against the client portal served on a loopback port
// with the site's settings; the script takes the port and the screenshot folder, then
// `more`. Its exit status (-1 when the server or the script could not run).
int runClientScript(const std::string& script, web::SiteSettings site, std::vector<std::string> more) {
  const char* source = std::getenv("VOK_TEST_SOURCE_DIR");
  EXPECT_NE(source, nullptr);
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  test::FrontedPortal server(site, portal::clientRoutes());
  EXPECT_TRUE(server.ok()) << server.problem();
  if (source == nullptr || server.port() == 0) return -1;
  std::vector<std::string> args = {"/usr/bin/python3", std::string(source) + "/tests/web/" + script,
                                   std::to_string(server.port()), shots};
  args.insert(args.end(), more.begin(), more.end());
  return test::runProgram(args);
}

TEST(JobBookingBrowser, AClientBooksAJobFromTheAddressBookSeesItsPriceAndFindsItAgain) {
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  test::jobs::loadJobFixture();
  // The price worked out by hand from the fixture's rates (see job_booking_http_test).
  EXPECT_EQ(runClientScript("job_booking_browser.py", portal::clientSite(), {"34.10", "37.51"}), 0);
  EXPECT_EQ(test::jobs::one("SELECT COUNT(*) FROM inv WHERE CLIENT_CODE = 'B10' AND INV_CHG = 34.10"), "2");
  for (const char* name :
       {"booking-phone", "booking-desktop", "booked-phone", "job-list-desktop", "lookup-popup-phone",
        "address-popup-phone", "change-popup-desktop", "changed-row-phone", "changed-row-desktop"})
    EXPECT_TRUE(std::filesystem::exists(shots + "/" + name + ".png")) << name;
}

// The client's quantities typed key by key at a phone's width and a desktop's show exactly
// what was typed ("1,500.5" items is no longer cut to "1,500." by a length limit), and
// each is taken or refused by the field's one check with the one message that tells the
// range its save takes; a Save with a refused value books nothing.
TEST(JobBookingBrowser, TheQuantitiesShowAndCheckExactlyWhatIsTyped) {
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  test::jobs::loadJobFixture();
  test::runNumberEntries(portal::clientSite(), portal::clientRoutes(), "client", {"ACME", "ann", "Secret-1"},
                         true);
  EXPECT_EQ(test::jobs::one("SELECT COUNT(*) FROM inv"), "0") << "nothing was booked";
}

// A post larger than the site takes (here its limit without files, 1 MB) is answered with
// the site's message, never the browser's own error page: over the form in a dialog, which
// keeps what was typed, and as a page whose Back returns to the form; a number of 10 000
// characters in the dialog comes back refused with the field's message. Nothing is booked.
TEST(JobBookingBrowser, APostBeyondTheSitesLimitIsToldAndLeavesTheFormAsTyped) {
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  test::jobs::loadJobFixture();
  web::SiteSettings site = portal::clientSite();
  site.maxUploadBytes = 0;
  EXPECT_EQ(runClientScript("post_limit_browser.py", site, {std::to_string(site.maxPostBytes())}), 0);
  EXPECT_EQ(test::jobs::one("SELECT COUNT(*) FROM inv"), "0") << "nothing was booked";
  for (const char* name : {"post-limit-dialog-phone", "post-limit-dialog-desktop", "post-limit-page-phone",
                           "post-limit-page-desktop"})
    EXPECT_TRUE(std::filesystem::exists(shots + "/" + name + ".png")) << name;
}

// Two job forms of one login in two tabs, each with its address look-up open: each tab's
// choice fills its own form and each job is booked with its own address, whether both tabs
// work for one account or the second chose another before it opened its form.
TEST(JobBookingBrowser, EachTabsLookUpChoiceGoesIntoItsOwnForm) {
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  struct Case {
    const char* account;
    const char* code;
    const char* company;
  };
  for (const Case& k : {Case{"B10", "YARD", "Acme Yard"}, Case{"Z99", "ZED", "Zed Yard"}}) {
    test::jobs::loadJobFixture();
    test::jobs::sql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 2, 'Z99')");
    test::jobs::addAddress("B10", "DEPOT", "Acme Depot", "5 Dock Rd", "NORTH SIDE");
    test::jobs::addAddress("B10", "YARD", "Acme Yard", "8 Quay St", "NORTH SIDE");
    test::jobs::addAddress("Z99", "ZED", "Zed Yard", "7 Far St", "NORTH SIDE");
    EXPECT_EQ(runClientScript("lookup_tabs_browser.py", portal::clientSite(), {k.account, k.code, k.company}),
              0)
        << k.account;
    EXPECT_EQ(test::jobs::one("SELECT GROUP_CONCAT(CONCAT_WS('|', REFERENCE, CLIENT_CODE, FR_DET1) ORDER BY "
                              "REFERENCE) FROM inv"),
              std::string("FIRST TAB|B10|Acme Depot,SECOND TAB|") + k.account + "|" + k.company)
        << k.account;
  }
}

}  // namespace
