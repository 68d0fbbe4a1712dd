// The client portal in headless Chromium (Selenium under /usr/bin/python3), against
// the real server and database: log in, see the home page, log out, with screenshots at
// a phone's width and a desktop's (in web-screenshots/ of the test's folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/security/password_hash.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser_script.h"
#include "tests/web/front_run.h"
#include "web/portal/portal_pages.h"

using namespace vok;

// Seeds one portal user with two client codes, serves the portal from the test process, and lets a
// Python script drive the browser against it. The script's exit code and the pictures it leaves on
// disk decide the result. GoogleTest owns the environment registered here and sets it up before
// the first test runs.
static auto* const portalBrowserTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webbrowser"));

namespace {

TEST(PortalBrowser, APersonLogsInSeesTheHomePageAndLogsOut) {
  // GTEST_SKIP returns from the test, so without a browser no table is touched and no server
  // starts.
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  const char* source = std::getenv("VOK_TEST_SOURCE_DIR");
  ASSERT_NE(source, nullptr);

  // Failed logins left in SECLOGINFAIL could hold back the login made below.
  test::emptyTables({"WEBUSER", "WEBUSERA", "WEBSESSION", "SECLOGINFAIL"});
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(
      c.execute("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
                "COMPANY_NAME) VALUES (7, 'ACME', 'ann', ?, 'C', 'Ann', 'Acme Ltd')",
                {security::hashPassword("Secret-1")}));
  for (auto [line, code] : {std::pair{2, "B10"}, {5, "A20"}})
    ASSERT_TRUE(
        c.execute("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, ?, ?)", {line, code}));

  web::SiteSettings site = portal::clientSite();
  // Port 0 has the system pick a free port, so the script is given server.port(), not site.port.
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  test::FrontedPortal server(site, portal::clientRoutes());
  ASSERT_TRUE(server.ok()) << server.problem();
  const std::string shots = std::filesystem::absolute("web-screenshots").string();
  EXPECT_EQ(test::runProgram({"/usr/bin/python3", std::string(source) + "/tests/web/portal_browser.py",
                              std::to_string(server.port()), shots}),
            0);
  // Checked even when the script failed, so each missing picture is named.
  for (const char* name :
       {"home-phone", "home-logged-in-phone", "home-logged-in-desktop", "select-account-desktop"})
    EXPECT_TRUE(std::filesystem::exists(shots + "/" + name + ".png")) << name;
}

}  // namespace
