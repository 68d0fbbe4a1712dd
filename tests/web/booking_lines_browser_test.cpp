// A booking clerk with a job open adds an extra leg and a container through their
// dialogs, in headless Chromium (Selenium under /usr/bin/python3) against the real
// server and database, and sees them in the lists; the rows are in their tables under
// the session's job with what was chosen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/statement.h"
#include "platform/security/password_hash.h"
#include "platform/web/form_engine.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser_script.h"
#include "web/booking/booking_pages.h"

using namespace vok;

static auto* const bookingLinesBrowserTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webbookinglinesbrowser"));

namespace {

void linesRoadSql(const std::string& statement, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(statement, params)) << statement << ": " << c.lastError().describe();
}

std::string linesRoadValue(const std::string& sql) {
  db::Statement st;
  if (!st.run(sql) || !st.fetch()) return "";
  return st.text(1).value_or("");
}

TEST(BookingLinesBrowser, AClerkAddsALegAndAContainerThroughTheirDialogsAndSeesThemListed) {
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  const char* source = std::getenv("VOK_TEST_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  test::emptyTables({"WEBUSER", "WEBUSERA", "WEBSESSION", "WEBFORM", "INV", "INV_FOJ", "INV_CONT", "LOCFILE",
                     "CONTAINER_TYPE"});
  linesRoadSql(
      "INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, COMPANY_NAME, "
      "JOB_BOOKING, EXTRA_JOB_LEGS, CONTAINERS) VALUES (21, 'HCC', 'clerk', ?, 'C', 'Cleo Clerk', "
      "'Harbour Traders', 'Y', 'Y', 'Y')",
      {security::hashPassword("Clerk-pass-1")});
  linesRoadSql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (21, 1, 'HT1')");
  linesRoadSql("INSERT INTO locfile (ID, LOC) VALUES (1, 'NORTH SIDE'), (2, 'SOUTH BANK')");
  linesRoadSql("INSERT INTO container_type (TYPE) VALUES ('Dry 20'), ('FLAT RACK')");
  // The account's job the clerk opens in the booking form, whose tabs hold both lists.
  linesRoadSql(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_SOURCE, TO_ACTION, REFERENCE) VALUES (700, 'HT1', 'Local', "
      "'D', "
      "'LINES JOB')");

  web::SiteSettings site = booking::bookingSite();
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  web::Routes routes = booking::bookingRoutes();
  web::PortalServer server(site, routes);
  ASSERT_TRUE(server.start()) << server.problem();
  const std::string shots = std::filesystem::absolute("web-screenshots").string();
  EXPECT_EQ(test::runProgram({"/usr/bin/python3", std::string(source) + "/tests/web/booking_lines_browser.py",
                              std::to_string(server.port()), shots}),
            0);
  EXPECT_EQ(linesRoadValue("SELECT CONCAT(JOB_NO, '/', POSITION, '/', TO_LOC, '/', TO_DET1, '/', TO_ACTION) "
                           "FROM inv_foj"),
            "700/3/SOUTH BANK/Harbour Depot/P");
  EXPECT_EQ(
      linesRoadValue("SELECT CONCAT(JOB_NO, '/', POSITION, '/', CONTAINER_NO, '/', CONTAINER_TYPE, '/', "
                     "IMP_EXP, '/', VESSEL_NAME) FROM inv_cont"),
      "700/1/MSCU7654321/FLAT RACK/EXP/Coral Queen");
  for (const char* name :
       {"lines-leg-dialog", "lines-container-dialog", "lines-embedded", "lines-container-list"})
    EXPECT_TRUE(std::filesystem::exists(shots + "/" + name + ".png")) << name;
}

}  // namespace
