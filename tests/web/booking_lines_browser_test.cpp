// A booking clerk with a job open adds an extra leg and a container through their
// dialogs, in headless Chromium (Selenium under /usr/bin/python3) against the real
// server and database, and sees them in the lists; the rows are in their tables under
// the session's job with what was chosen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/db/statement.h"
#include "platform/security/password_hash.h"
#include "platform/web/form_engine.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser_script.h"
#include "tests/web/front_run.h"
#include "web/booking/booking_pages.h"

using namespace vok;

// Drives the booking portal from a real browser: each test empties the tables it uses, seeds them
// through SQL, starts a portal on a free local port and runs a Python script against it. The
// script gets the port and screenshot folder as arguments and answers only through its exit code,
// so the tests then read the database and the disk themselves. Both tests share one database
// environment, registered here during static initialisation so that it exists before googletest
// starts running tests.
static auto* const bookingLinesBrowserTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webbookinglinesbrowser"));

namespace {

// ASSERT_TRUE returns from this helper only, so after a failed statement the test is marked failed
// but carries on with its next line.
void linesRoadSql(const std::string& statement, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(statement, params)) << statement << ": " << c.lastError().describe();
}

// Reads the first column of the first row. A failed query, no row and NULL all give "", so a
// CONCAT over a row with one NULL column also comes back as "" and fails the comparison.
std::string linesRoadValue(const std::string& sql) {
  db::Statement st;
  if (!st.run(sql) || !st.fetch()) return "";
  return st.text(1).value_or("");
}

TEST(BookingLinesBrowser, AClerkAddsALegAndAContainerThroughTheirDialogsAndSeesThemListed) {
  // Checked before any table is emptied or server started, so a machine without the browser
  // programs skips the test without side effects.
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  const char* source = std::getenv("VOK_TEST_SOURCE_DIR");
  // Must stop here on null: std::string(source) further down may not be built from a null pointer.
  ASSERT_NE(source, nullptr);
  // Both tests insert the same fixed keys, such as user 21 and job 700, so the rows of the other
  // test have to go first.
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
  // Port 0 lets the system choose a free port; the script is told the real one through
  // server.port().
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  web::Routes routes = booking::bookingRoutes();
  test::FrontedPortal server(site, routes);
  ASSERT_TRUE(server.ok()) << server.problem();
  const std::string shots = std::filesystem::absolute("web-screenshots").string();
  EXPECT_EQ(test::runProgram({"/usr/bin/python3", std::string(source) + "/tests/web/booking_lines_browser.py",
                              std::to_string(server.port()), shots}),
            0);
  // There is no WHERE, as the dialog's leg should be the only row. It is the job's first extra
  // leg, hence position 3, while the first container below takes position 1.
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

// A clerk sees a job's figures follow an extra leg added and deleted in its dialog, and a
// file sent with a refused save kept, at a phone's width and a desktop's.
TEST(BookingLinesBrowser, TheFiguresFollowALegAndAFileSentWithARefusedSaveIsKept) {
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  const char* source = std::getenv("VOK_TEST_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  test::emptyTables({"WEBUSER", "WEBUSERA", "WEBSESSION", "WEBFORM", "INV", "INV_FOJ", "INV_CONT", "INV_DRIV",
                     "LOCFILE", "DISTFILE", "SERVICE", "RATES", "CUSTFILE", "CONTROL", "SYSTABLE"});
  const std::filesystem::path shots = std::filesystem::absolute("web-screenshots");
  const std::filesystem::path docs = shots / "figures-docs";
  // Clears documents stored by an earlier run, which would otherwise satisfy the file checks at
  // the end. Creating the folders afterwards also makes the screenshot folder that the two notes
  // are written into.
  std::filesystem::remove_all(docs);
  std::filesystem::create_directories(docs / "HT1");
  linesRoadSql(
      "INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, COMPANY_NAME, "
      "JOB_BOOKING, EXTRA_JOB_LEGS) VALUES (21, 'HCC', 'clerk', ?, 'C', 'Cleo Clerk', 'Harbour Traders', "
      "'Y', "
      "'Y')",
      {security::hashPassword("Clerk-pass-1")});
  linesRoadSql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (21, 1, 'HT1')");
  // The four backslashes become two in the C++ literal and one in the SQL string, so the stored
  // folder is X:\Clients\HT1.
  linesRoadSql(
      "INSERT INTO custfile (CLIENT_CODE, DOC_DIRECTORY, RATE_CODE, RATE_DATE2, FUEL_SURCHARGE_FLAG) VALUES "
      "('HT1', 'X:\\\\Clients\\\\HT1', 'R1', '2024-01-01', '1')");
  // A bound value skips the SQL unescaping, so two backslashes are enough here. The entry maps
  // x:\Clients to the test's folder, which puts the client's documents in figures-docs/HT1.
  linesRoadSql("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('Portal Document Folders', ?)",
               {"x:\\Clients=" + docs.string()});
  // Fuel and GST are both 10 percent from dates long past, so they apply to a job dated today: 50
  // + 5 fuel = 55, and 10 percent of 55 is 5.50.
  linesRoadSql(
      "INSERT INTO control (REC_NO, ROUND_UP_TO, FUEL_PERCENT_SWITCH_DATE, FUEL_RATE1_AFTER_SWITCH, "
      "GST_START_DATE1, GST_PERCENT1) VALUES (1, 0.05, '2020-01-01', 10, '2000-01-01', 10)");
  // The grid numbers tie the suburbs to the distance row below: ALPHA is 1 and BRAVO is 2, so the
  // trip is 30 km.
  linesRoadSql("INSERT INTO locfile (ID, LOC, GRID_NO) VALUES (1, 'ALPHA', 1), (2, 'BRAVO', 2)");
  linesRoadSql("INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (1, 2, 30)");
  linesRoadSql("INSERT INTO service (SERVICE, DISPLAY_ON_WEB) VALUES ('STD', 'Y')");
  // A flat 50.00 a leg: the job alone 55.00 with fuel and 5.50 GST; with a leg 110.00 and 11.00.
  linesRoadSql(
      "INSERT INTO rates (REC_ID, RATE_CODE, RATE_DATE, SERVICE, BASIC_CHG) VALUES (1, 'R1', '2024-01-01', "
      "'STD', 50)");
  // Both jobs start with the figures the rates give for no extra leg, so 700 can be checked for
  // returning to them.
  for (const char* job : {"700", "701"})
    linesRoadSql(
        "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, JOB_SOURCE, JOB_TYPE, TO_ACTION, SERVICE, "
        "REFERENCE, "
        "ITEMS, WEIGHT, FR_DET1, TO_DET1, FR_LOC, TO_LOC, INV_CHG, FUEL_SURCHARGE_AMT, GST_AMT) VALUES (?, "
        "'HT1', CURDATE(), 'Local', 'OTH', 'D', 'STD', 'AS BOOKED', 2, 12.5, 'Harbour depot', 'Client B', "
        "'ALPHA', 'BRAVO', 55, 5, 5.5)",
        {std::string(job)});
  // Despatching 701 is what makes the portal refuse its save; 700 stays open to changes.
  linesRoadSql("UPDATE inv SET DATE_DESPATCHED = CURDATE() WHERE JOB_NO = 701");
  const std::string wide = (shots / "wide-note.txt").string();
  const std::string narrow = (shots / "narrow-note.txt").string();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // script sends the file.
  std::ofstream(wide) << "sent at 1280";
  std::ofstream(narrow) << "sent at 390";

  web::SiteSettings site = booking::bookingSite();
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  test::FrontedPortal server(site, booking::bookingRoutes());
  ASSERT_TRUE(server.ok()) << server.problem();
  EXPECT_EQ(
      test::runProgram({"/usr/bin/python3", std::string(source) + "/tests/web/booking_figures_browser.py",
                        std::to_string(server.port()), shots.string(), "700", "701", wide, narrow}),
      0);
  // The leg was added and deleted again, so no leg is left and the stored charge and GST are back
  // at their starting values.
  EXPECT_EQ(linesRoadValue("SELECT CONCAT_WS('|', INV_CHG, GST_AMT, (SELECT COUNT(*) FROM inv_foj)) FROM inv "
                           "WHERE JOB_NO = 700"),
            "55.00|5.50|0");
  // The refused save must leave the job's own fields untouched, although the files sent with it
  // are kept.
  EXPECT_EQ(linesRoadValue("SELECT REFERENCE FROM inv WHERE JOB_NO = 701"), "AS BOOKED");
  // A stored file is named after its job and its sent name. The two widths send differently named
  // notes, so each upload is proved by its own file.
  for (const char* stored : {"701_wide-note.txt", "701_narrow-note.txt"})
    EXPECT_TRUE(std::filesystem::exists(docs / "HT1" / stored)) << stored;
  for (const char* name : {"booking-figures-leg-390", "booking-figures-leg-1280",
                           "booking-figures-upload-390", "booking-figures-upload-1280"})
    EXPECT_TRUE(std::filesystem::exists(shots / (std::string(name) + ".png"))) << name;
}

}  // namespace
