// The booking clerk's main road in headless Chromium (Selenium under /usr/bin/python3)
// against the real server and database, at a phone's width and a desktop's: log in,
// choose an account, list its jobs in a date range and its quotes, choose a row in the
// location and the address look-ups, log out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/date.h"
#include "platform/security/password_hash.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser_script.h"
#include "tests/web/front_run.h"
#include "web/booking/booking_pages.h"

using namespace vok;

// Seeds one clerk with two accounts, a few jobs, quotes, places and addresses, starts the booking
// portal over that database and lets a Python browser script walk through it. The C++ side
// prepares the data first, since the script gets just the port and a picture folder. The outcome
// comes back as the script's result and as the pictures it leaves on disk.
static auto* const bookingBrowserTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webbookingbrowser"));

namespace {

// A failed statement marks the test as failed but returns from this helper alone, so the test goes
// on to its next line.
void roadSql(const std::string& statement, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(statement, params)) << statement << ": " << c.lastError().describe();
}

TEST(BookingBrowser, AClerkChoosesAnAccountListsItsJobsAndQuotesAndUsesTheLookUps) {
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  // The script is found under this directory, so an unset variable ends the test before any table
  // is emptied.
  const char* source = std::getenv("VOK_TEST_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  test::emptyTables({"WEBUSER", "WEBUSERA", "WEBSESSION", "INV", "PUDELADDR", "LOCFILE"});
  roadSql(
      "INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, COMPANY_NAME, "
      "JOB_BOOKING, QUOTES) VALUES (21, 'HCC', 'clerk', ?, 'C', 'Cleo Clerk', 'Harbour Traders', 'Y', 'Y')",
      {security::hashPassword("Clerk-pass-1")});
  roadSql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (21, 1, 'HT1'), (21, 2, 'HT2')");
  const std::string recent = (Date::today() - 10).toSql();
  // Jobs 301 and 302 sit on the first and last day of March 2024 and 303 on the day after, to show
  // both ends of a range. Quote 305 is ten days old, inside the 91 days of the quote list, while
  // 304 is far older; 306 belongs to the other account.
  roadSql(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, STATUS, REFERENCE, JOB_SOURCE, TO_ACTION) VALUES "
      "(301, 'HT2', '2024-03-01', 'A', 'FIRST-301', 'Local', 'D'), "
      "(302, 'HT2', '2024-03-31', '', 'LAST-302', 'Local', 'D'), "
      "(303, 'HT2', '2024-04-01', '', 'AFTER-303', 'Local', 'D'), "
      "(304, 'HT2', '2024-03-15', 'Q', 'QUOTE-304', 'Local', 'D'), "
      "(305, 'HT2', ?, 'Q', 'QUOTE-305', 'Local', 'D'), "
      "(306, 'HT1', '2024-03-15', '', 'OTHER-306', 'Local', 'D')",
      {recent});
  roadSql("INSERT INTO locfile (ID, LOC) VALUES (1, 'NORTH SIDE'), (2, 'SOUTH BANK')");
  roadSql(
      "INSERT INTO pudeladdr (REC_ID, CLIENT_CODE, CODE, LOC, DET1) VALUES (1, 'HT2', 'DEPOT', 'NORTH SIDE', "
      "'Second depot'), (2, '', 'WHARF', 'SOUTH BANK', 'General wharf'), (3, 'OT1', 'YARD', 'NORTH SIDE', "
      "'Other yard')");

  web::SiteSettings site = booking::bookingSite();
  // Port 0 lets the system pick a free port, which is read back through server.port() once the
  // server is up.
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  test::FrontedPortal server(site, booking::bookingRoutes());
  ASSERT_TRUE(server.ok()) << server.problem();
  const std::string shots = std::filesystem::absolute("web-screenshots").string();
  EXPECT_EQ(test::runProgram({"/usr/bin/python3", std::string(source) + "/tests/web/booking_browser.py",
                              std::to_string(server.port()), shots}),
            0);
  // Two sizes times four pages make eight pictures, such as booking-jobs-phone.png.
  for (const char* size : {"phone", "desktop"})
    for (const char* name :
         {"booking-jobs-", "booking-quotes-", "booking-location-lookup-", "booking-address-lookup-"})
      EXPECT_TRUE(std::filesystem::exists(shots + "/" + name + size + ".png")) << name << size;
}

}  // namespace
