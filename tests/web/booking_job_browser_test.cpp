// A clerk books a job in headless Chromium (Selenium under /usr/bin/python3) on the
// demonstration company, against the real server and database: log in with its booking
// login, New Job from the job list (Cancel leads back to it), fill (the delivery side from
// a common address code) with an extra leg and a container, save, and the confirmation's figures are the
// stored row's; the job viewed again shows them, and its Close leads to the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/demo/demo_company.h"
#include "desktop/demo/demo_data.h"
#include "platform/base/date.h"
#include "platform/base/money_text.h"
#include "platform/db/statement.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser_script.h"
#include "tests/web/front_run.h"
#include "tests/web/number_entries_run.h"
#include "web/booking/booking_pages.h"

using namespace vok;

static auto* const bookingJobBrowserTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webbookjobbrowser"));

namespace {

std::string dollarsOf(const std::string& stored) {
  MoneyStyle style;
  style.width = 13;
  style.dollarSign = true;
  style.trimmed = true;
  return moneyText(*Decimal::parse(stored), style);
}

TEST(BookingJobBrowser, TheDemonstrationClerkBooksAJobAndSeesItsStoredFigures) {
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  const char* source = std::getenv("VOK_TEST_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string password = "Demo-web-pass-1";
  ::setenv("VOK_DEMO_WEB_PASSWORD", password.c_str(), 1);
  // The clients' document folders of the demonstration company, on this machine.
  const std::string shotsDir = std::filesystem::absolute("web-screenshots").string();
  const std::string docs = shotsDir + "/booking-docs";
  std::filesystem::remove_all(docs);
  ::setenv("VOK_DEMO_DOCUMENTS", docs.c_str(), 1);
  const demo::DemoLoad load = demo::loadDemonstrationCompany();
  ASSERT_TRUE(load.outcome == demo::DemoLoad::Outcome::Loaded ||
              load.outcome == demo::DemoLoad::Outcome::AlreadySetUp)
      << load.problem;
  const std::string account = demo::data::kClients[1].code;  // the login's first account
  std::filesystem::create_directories(docs + "/" + account);
  {
    // Common addresses of the account, which the clerk takes by their codes or from the list.
    db::Statement st;
    ASSERT_TRUE(st.run("DELETE FROM pudeladdr WHERE REC_ID IN (9001, 9002)"));
    ASSERT_TRUE(
        st.run("INSERT INTO pudeladdr (REC_ID, CLIENT_CODE, CODE, LOC, DET1, DET2) VALUES (9001, ?, "
               "'DOCK', 'SYDNEY', 'Harbour Legal Partners', 'Level 12, 20 Martin Place')",
               {account}));
    ASSERT_TRUE(
        st.run("INSERT INTO pudeladdr (REC_ID, CLIENT_CODE, CODE, LOC, DET1, DET2) VALUES (9002, ?, "
               "'PRINT', 'PARRAMATTA', 'Parramatta Print & Signs', '45 Church Street')",
               {account}));
  }
  const std::string upload = shotsDir + "/manifest.txt";
  std::ofstream(upload) << "Manifest of the browser booking\n";

  web::SiteSettings site = booking::bookingSite();
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  test::FrontedPortal server(site, booking::bookingRoutes());
  ASSERT_TRUE(server.ok()) << server.problem();
  const std::string shots = std::filesystem::absolute("web-screenshots").string();
  std::filesystem::remove(shots + "/confirmation.txt");
  ASSERT_EQ(test::runProgram({"/usr/bin/python3", std::string(source) + "/tests/web/booking_job_browser.py",
                              std::to_string(server.port()), shots, demo::data::kBookingLogin.company,
                              demo::data::kBookingLogin.login, password, upload}),
            0);
  std::ifstream in(shots + "/confirmation.txt");
  std::string shown;
  std::getline(in, shown);
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT JOB_NO, INV_CHG, FUEL_SURCHARGE_AMT, GST_AMT, INV_CHG + GST_AMT, CLIENT_CODE, "
                     "REFERENCE FROM inv WHERE REFERENCE = 'BROWSER-1'") &&
              st.fetch());
  const std::string job = st.text(1).value_or("");
  EXPECT_EQ(st.text(6).value_or(""), demo::data::kClients[1].code) << "the login's first account";
  EXPECT_NE(*Decimal::parse(st.text(2).value_or("0")), Decimal(0)) << "the job is priced";
  EXPECT_EQ(shown, job + "|" + dollarsOf(st.text(2).value_or("")) + "|" + dollarsOf(st.text(3).value_or("")) +
                       "|" + dollarsOf(st.text(4).value_or("")) + "|" + dollarsOf(st.text(5).value_or("")));
  EXPECT_TRUE(std::filesystem::exists(docs + "/" + account + "/" + job + "_manifest.txt"))
      << "uploaded with the booking";
  // The leg and the container were written under the job, the container's arrival on
  // the day chosen in the calendar: three days after the job's (the run may cross midnight).
  st.closeCursor();
  ASSERT_TRUE(
      st.run(
          "SELECT CONCAT_WS('|', TO_DET2, (SELECT GROUP_CONCAT(CONCAT(TO_DET1, '/', TO_LOC)) FROM inv_foj f "
          "WHERE f.JOB_NO = i.JOB_NO), (SELECT GROUP_CONCAT(CONCAT_WS('/', CONTAINER_NO, "
          "CONTAINER_TYPE, ETA_DATE)) FROM inv_cont c WHERE c.JOB_NO = i.JOB_NO)), JOB_DATE FROM inv i "
          "WHERE JOB_NO = ?",
          {std::stoull(job)}) &&
      st.fetch());
  const Date booked = Date::fromSql(st.text(2).value_or(""));
  EXPECT_TRUE(booked <= Date::today() && booked >= Date::today() - 1) << "booked today: " << booked;
  EXPECT_EQ(st.text(1).value_or(""),
            "Level 12, 20 Martin Place|Chatswood Print Shop/CHATSWOOD|MSCU7654321/40ft High Cube/" +
                (booked + 3).toSql());
  for (const char* name : {"booking-job-form", "booking-job-confirmation", "booking-job-form-phone",
                           "booking-job-confirmation-phone", "booking-container-dialog", "booking-job-view",
                           "booking-job-view-phone"})
    EXPECT_TRUE(std::filesystem::exists(shots + "/" + name + ".png")) << name;
}

// The quantities typed key by key at a phone's width and a desktop's show exactly what was
// typed, and each is taken or refused by the field's one check, with the one message that
// tells the range its save takes ("1,5", "1 5", "0x10" and "1e3" are no numbers; a Save
// with "1,500.5" items is refused); nothing is booked.
TEST(BookingJobBrowser, TheQuantitiesShowAndCheckExactlyWhatIsTyped) {
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  const std::string password = "Demo-web-pass-1";
  ::setenv("VOK_DEMO_WEB_PASSWORD", password.c_str(), 1);
  const std::string shots = std::filesystem::absolute("web-screenshots").string();
  ::setenv("VOK_DEMO_DOCUMENTS", (shots + "/booking-docs").c_str(), 1);
  const demo::DemoLoad load = demo::loadDemonstrationCompany();
  ASSERT_TRUE(load.outcome == demo::DemoLoad::Outcome::Loaded ||
              load.outcome == demo::DemoLoad::Outcome::AlreadySetUp)
      << load.problem;
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT COUNT(*) FROM inv") && st.fetch());
  const std::string jobsBefore = st.text(1).value_or("");
  st.closeCursor();
  test::runNumberEntries(booking::bookingSite(), booking::bookingRoutes(), "booking",
                         {demo::data::kBookingLogin.company, demo::data::kBookingLogin.login, password},
                         true);
  ASSERT_TRUE(st.run("SELECT COUNT(*) FROM inv") && st.fetch());
  EXPECT_EQ(st.text(1).value_or(""), jobsBefore) << "nothing was booked";
}

}  // namespace
