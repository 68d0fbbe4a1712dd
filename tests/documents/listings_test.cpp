// The driver, job and client listings through their windows, and the clients not
// trading with its unattended e-mail to a loopback SMTP peer.
#include "accounts/documents/listings.h"

#include <gtest/gtest.h>

#include "accounts/documents/not_trading.h"
#include "accounts/documents/sales_rep.h"
#include "dictionary/library/glo.h"
#include "platform/ui/rights.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/report/report_pages.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace std::chrono_literals;

// Runs the accounts listings over rows stored by each test and looks for exact lines in the
// captured output. Most go through the fixture's run, which plays the operator in a selection
// window, presses Print and returns the capture. The window for a missing print right, the clients
// not trading and the sales representative report are called directly, as they need another script
// or return a result to check. The cut-off date and the PDF name are also tested as plain
// functions. Event sources and rights providers are installed by pointer to local objects, so each
// is replaced before its object goes out of scope.
static auto* const listingsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("documents_listings"));

namespace {

using vok::test::exec;

class Listings : public test::ScriptedTest {
 protected:
  // The tables and the global branch setting outlive a test, so both are reset here; otherwise the
  // rows or setting of one test would reach the listing of the next.
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables(
        {"CONTROL", "DRIVFILE", "DRIVLOG", "INV", "INV_DRIV", "CUSTFILE", "BRANCHES", "SYSTABLE", "SYSUSER"});
    exec("INSERT INTO control (REC_NO, COY_NAME) VALUES (1, 'Varno Couriers')");
    GLO.MULTI_BRANCH = "";
  }
  // Runs a selection window with `steps` typed into it, then "&Print".
  test::ReportCapture run(void (*window)(), std::vector<std::pair<std::string, std::string>> typed,
                          std::vector<std::string> pressed = {}) {
    // The capture must exist before the window opens, as the report is printed while window()
    // runs.
    test::ReportCapture out;
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    // Values are typed before the boxes are pressed, whatever the order in the caller's text, and
    // Print comes last so that it sees them all.
    for (auto& [control, text] : typed) s.type(control, text);
    for (auto& control : pressed) s.press(control);
    s.press("Print").idle(5000ms);
    window();
    ui::setEventSource(&script);
    // A script that runs out of steps is accepted here. Any other problem fails the test, so a
    // mistyped control name is not silently passed over.
    for (const auto& p : s.problems())
      if (p.find("script ended") == std::string::npos) ADD_FAILURE() << p;
    return out;
  }
};

}  // namespace

TEST_F(Listings, DriverLogGroupsDaysUnderTheDriverValidOnTheDay) {
  // Driver 7 was Olga until 30 November; Pete has had the number since 1 December.
  exec(
      "INSERT INTO drivfile (DRIVER_CODE, NAME, PAY_CODE, PAY_RATE, START_DATE, END_DATE) VALUES "
      "(7, 'Olga Old', 'H', 20.00, '2020-01-01', '2026-11-30'), (7, 'Pete New', 'C', 0, '2026-12-01', NULL), "
      "(8, 'Quin Hourly', 'H', 30.00, '2020-01-01', NULL)");
  // The days cover a number that changed hands, a break, a shift of no length and, with driver 9
  // on 20 December, a row outside both the driver and the date range.
  exec(
      "INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, LOG_ON, LOG_OFF, TIME_NOT_WORKING, CHANNEL_NUM) VALUES "
      "(7, '2026-11-29', '08:00', '12:00', NULL, 1), (7, '2026-12-02', '08:00', '17:00', '01:00', 1), "
      "(8, '2026-12-02', '09:00', '09:00', NULL, 2), (8, '2026-12-03', '07:30', '15:30', '00:30', 2), "
      "(9, '2026-12-20', '07:00', '08:00', NULL, 0)");
  // Two jobs of one day, to be added up on the log line: 55.50 + 4.50 = 60.00.
  exec(
      "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, JOB_DATE, JOB_REVENUE) VALUES (1, 7, '2026-12-02', 55.50), "
      "(2, 7, '2026-12-02', 4.50)");
  auto out =
      run(&PRINTDRIVERLOGSEL,
          {{"FR_DRIVER", "7"}, {"TO_DRIVER", "8"}, {"FR_DATE", "01/11/2026"}, {"TO_DATE", "10/12/2026"}},
          {"PRINT_REVENUE"});
  // The heading and the day are matched as one string with its line break, which proves that the
  // day stands under the right name and not just somewhere in the report.
  const std::string text = out.text();
  // Olga's day: 4 hours at 20.00; Pete is not hourly but his revenue shows.
  EXPECT_NE(text.find("7  Olga Old\n29-11-26 | 08:00 | 12:00 | 04:00 | 20.00 | 80.00 | 1\n"),
            std::string::npos)
      << text;
  // 08:00 to 17:00 is nine hours, less the 01:00 not working, so 08:00 worked. No rate or wage is
  // printed for Pete.
  EXPECT_NE(text.find("7  Pete New\n02-12-26 | 08:00 | 17:00 | 01:00 | 08:00 | 60.00 | 1\n"),
            std::string::npos)
      << text;
  // Quin: a day without work, then 7.5 hours at 30.00.
  EXPECT_NE(text.find("02-12-26 | 09:00 | 09:00 | 30.00 | 2"), std::string::npos) << text;
  // 07:30 to 15:30 less 00:30 gives 07:30 worked, and 7.5 x 30.00 = 225.00.
  EXPECT_NE(text.find("03-12-26 | 07:30 | 15:30 | 00:30 | 07:30 | 30.00 | 225.00 | 2"), std::string::npos)
      << text;
  // Three totals for two driver numbers: number 7 is closed once for Olga and once for Pete.
  EXPECT_EQ(test::countOf(text, "Driver Total"), 3);
  // Wages are 80.00 for Olga and 225.00 for Quin, 305.00 together; the 60.00 is Pete's revenue.
  EXPECT_NE(text.find("Report Totals | 305.00 | 60.00"), std::string::npos) << text;
  EXPECT_EQ(text.find("20-12-26"), std::string::npos);
}

// "Select Only Drivers Paid Hourly" keeps the days on which the driver row valid on the
// day is paid by the hour: number 7 was hourly Olga until 30 November, then Pete on
// commission, so only Olga's day of number 7 stays; a day of a number without any
// driver row goes too.
TEST_F(Listings, DriverLogHourlyOnlyKeepsTheDaysOfHourlyDriverRows) {
  exec(
      "INSERT INTO drivfile (DRIVER_CODE, NAME, PAY_CODE, PAY_RATE, START_DATE, END_DATE) VALUES "
      "(7, 'Olga Old', 'H', 20.00, '2020-01-01', '2026-11-30'), (7, 'Pete New', 'C', 0, '2026-12-01', NULL), "
      "(8, 'Quin Hourly', 'H', 30.00, '2020-01-01', NULL), (6, 'Sam Salary', 'W', 0, '2020-01-01', NULL), "
      "(5, 'Hana Later', 'H', 25.00, '2026-12-05', NULL)");
  // Driver 5 has one day before his row starts and one after, and driver 9 has no row at all. Both
  // numbers are inside the range asked for, so only the hourly choice can drop their days.
  exec(
      "INSERT INTO drivlog (DRIVER_CODE, LOG_DATE, LOG_ON, LOG_OFF, TIME_NOT_WORKING, CHANNEL_NUM) VALUES "
      "(7, '2026-11-29', '08:00', '12:00', NULL, 1), (7, '2026-12-02', '08:00', '17:00', '01:00', 1), "
      "(8, '2026-12-03', '07:30', '15:30', '00:30', 2), (6, '2026-12-03', '08:00', '16:00', NULL, 1), "
      "(5, '2026-12-02', '08:00', '10:00', NULL, 1), (5, '2026-12-06', '08:00', '10:00', NULL, 1), "
      "(9, '2026-12-04', '07:00', '08:00', NULL, 0)");
  auto out =
      run(&PRINTDRIVERLOGSEL,
          {{"FR_DRIVER", "1"}, {"TO_DRIVER", "9"}, {"FR_DATE", "01/11/2026"}, {"TO_DATE", "10/12/2026"}},
          {"HOURLY_DRIVERS_ONLY"});
  const std::string text = out.text();
  // Lines that must be missing are given only up to the times, so they would be found whatever
  // amounts were printed after them. Lines that must stay are given with hours, rate and wage.
  const struct {
    const char* line;
    bool kept;
  } days[] = {
      {"29-11-26 | 08:00 | 12:00 | 04:00 | 20.00 | 80.00 | 1", true},           // Olga, hourly on the day
      {"02-12-26 | 08:00 | 17:00", false},                                      // Pete's day under number 7
      {"03-12-26 | 07:30 | 15:30 | 00:30 | 07:30 | 30.00 | 225.00 | 2", true},  // Quin
      {"03-12-26 | 08:00 | 16:00", false},                                      // Sam, on wages
      {"02-12-26 | 08:00 | 10:00", false},                                      // Hana before her start
      {"06-12-26 | 08:00 | 10:00 | 02:00 | 25.00 | 50.00 | 1", true},           // Hana from her start
      {"04-12-26", false},                                                      // a number without a driver
  };
  for (const auto& d : days)
    EXPECT_EQ(text.find(d.line) != std::string::npos, d.kept) << d.line << "\n" << text;
  // Groups remain for Olga, Quin and Hana only: 80.00 + 225.00 + 50.00 = 355.00. A driver whose
  // days are all dropped leaves no empty total behind.
  EXPECT_EQ(test::countOf(text, "Driver Total"), 3) << text;
  EXPECT_NE(text.find("Report Totals | 355.00"), std::string::npos) << text;
}

TEST_F(Listings, DriverFileFullDetailsNeedTheirRight) {
  exec(
      "INSERT INTO drivfile (DRIVER_CODE, NAME, PHONE, LICENCE_NO, DOB, START_DATE, END_DATE) VALUES "
      "(3, 'Ann Current', '02 9999 0000', 'LIC123', '1980-05-17', '2020-01-01', NULL), "
      "(4, 'Bob Gone', '', 'LIC999', '1970-01-01', '2020-01-01', '2025-01-01')");
  auto shortList = run(&PRINTDRIVFILESEL, {});
  EXPECT_EQ(shortList.lineWith("Ann"), "3 | Ann Current | Phone: | 02 9999 0000 | Mobile: | ");
  // Bob's END_DATE is in the past, so the listing leaves him out.
  EXPECT_EQ(shortList.text().find("Bob"), std::string::npos);
  auto full = run(&PRINTDRIVFILESEL, {}, {"PRINT_FULL_DETAILS"});
  EXPECT_NE(full.text().find("LIC123"), std::string::npos);
  EXPECT_NE(full.text().find("17-05-80"), std::string::npos) << full.text();
  // Grants access to the window but no further right. The same box is pressed as before, yet the
  // licence number and the date of birth must not be printed.
  struct NoFullDetails : ui::RightsProvider {
    std::uint32_t allowed(std::string_view) override { return ui::kAccessRight; }
    void editRights(std::string_view, std::string_view) override {}
  } noFull;
  ui::setRightsProvider(&noFull);
  auto refused = run(&PRINTDRIVFILESEL, {}, {"PRINT_FULL_DETAILS"});
  // The provider is a local object, so the pointer to it is taken back before the test ends.
  ui::setRightsProvider(nullptr);
  EXPECT_EQ(refused.text().find("LIC123"), std::string::npos);
  EXPECT_EQ(refused.text().find("17-05-80"), std::string::npos);
}

TEST_F(Listings, CodAndCashJobsWithTheirDrivers) {
  // Job 10 has a COD amount only, 11 is a quote with both a COD amount and the cash flag, 12 is
  // cash only, and 13 would suit both listings but lies after the range.
  exec(
      "INSERT INTO inv (JOB_NO, JOB_DATE, CON_NOTE, CLIENT_CODE, FR_LOC, TO_LOC, SERVICE, STATUS, COD_AMT, "
      "CASH_JOB, "
      "INV_CHG, GST_AMT) VALUES "
      "(10, '2026-12-01', 'CN10', 'ACME', 'Sydney', 'Ryde', 'STD', '', 120.00, 0, 50, 5), "
      "(11, '2026-12-02', 'CN11', 'ACME', 'Sydney', 'Ryde', 'STD', 'Q', 30.00, 1, 20, 2), "
      "(12, '2026-12-02', 'CN12', 'BETA', 'Sydney', 'Botany', 'VIP', 'A', 0, 1, 40.00, 4.00), "
      "(13, '2026-12-09', 'CN13', 'BETA', 'Sydney', 'Botany', 'VIP', '', 10, 1, 40.00, 4.00)");
  exec(
      "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, JOB_DATE) VALUES (10, 12, '2026-12-01'), (10, 7, "
      "'2026-12-01'), "
      "(12, 101, '2026-12-02'), (12, 102, '2026-12-02'), (12, 1003, '2026-12-02')");
  auto cod = run(&PRINTCODJOBSSEL, {{"FR_DATE", "01/12/2026"}, {"TO_DATE", "05/12/2026"}});
  EXPECT_NE(cod.text().find("COD JOBS - From: 01/12/26 To: 05/12/26"), std::string::npos) << cod.text();
  // The amount is COD_AMT, 120.00, and not the charge with GST of 55.00. The drivers come in
  // ascending order, 7 before 12, although 12 was stored first.
  EXPECT_EQ(cod.lineWith("CN10"), "01-12-26 | CN10 | Sydney | Ryde | STD | 120.00 | ACME | 7  12");
  EXPECT_NE(cod.lineWith("CN11"), "");  // a quote with a COD amount is listed
  EXPECT_EQ(cod.lineWith("CN12"), "");
  EXPECT_EQ(cod.lineWith("CN13"), "");
  auto cash = run(&PRINTCASHJOBSSEL, {{"FR_DATE", "01/12/2026"}, {"TO_DATE", "05/12/2026"}});
  EXPECT_EQ(cash.lineWith("CN11"), "");  // never a cash quote
  // 40.00 + 4.00; three drivers cut at ten characters.
  EXPECT_EQ(cash.lineWith("CN12"), "02-12-26 | CN12 | Sydney | Botany | VIP | 44.00 | BETA | 101 10210");
}

TEST_F(Listings, ClientNameAndAddressByStatusAndRight) {
  exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, OP_ADDR1, PHONE, STATUS) VALUES ('ACME', 'Acme', '1 Main "
      "St', "
      "'0299998888777', 'A'), ('BETA', 'Beta', '', '', 'I'), ('GAMMA', 'Gamma', '', '', '')");
  auto all = run(&PRINTCLIENTNAMEADDRSEL, {});
  // The phone number has thirteen digits and is cut to twelve. The address columns without a value
  // keep their places as empty fields.
  EXPECT_EQ(all.lineWith("ACME"), "ACME | Acme | 1 Main St |  |  | 029999888877");
  EXPECT_NE(all.lineWith("GAMMA"), "");
  auto active = run(&PRINTCLIENTNAMEADDRSEL, {}, {"STATUS_ACTIVE"});
  EXPECT_NE(active.lineWith("ACME"), "");
  EXPECT_EQ(active.lineWith("BETA"), "");
  // GAMMA's status is empty, which counts as neither active nor inactive: only the listing without
  // a status choice shows it.
  EXPECT_EQ(active.lineWith("GAMMA"), "");
  auto inactive = run(&PRINTCLIENTNAMEADDRSEL, {}, {"STATUS_INACTIVE"});
  EXPECT_NE(inactive.lineWith("BETA"), "");
  EXPECT_EQ(inactive.lineWith("ACME"), "");
  // From alone: the upper bound is the empty code, so nobody.
  auto fromOnly = run(&PRINTCLIENTNAMEADDRSEL, {{"FR_CLIENT", "B"}});
  EXPECT_EQ(fromOnly.lineWith("BETA"), "");
  struct NoPrint : ui::RightsProvider {
    std::uint32_t allowed(std::string_view) override { return ui::kAccessRight; }
    void editRights(std::string_view, std::string_view) override {}
  } noPrint;
  ui::setRightsProvider(&noPrint);
  // The fixture's run always presses Print, which is disabled here, so this window gets a script
  // of its own that checks the button and leaves by Cancel.
  ui::ScriptedEventSource s;
  ui::setEventSource(&s);
  s.check([](ui::Window& w) { EXPECT_TRUE(w["Print"].disabled); }).press("Cancel");
  PRINTCLIENTNAMEADDRSEL();
  ui::setEventSource(&script);
  ui::setRightsProvider(nullptr);
}

TEST_F(Listings, NotTradingCutOffPassesOverTheWeekend) {
  const Date monday = Date::fromYmd(2026, 12, 14), wednesday = Date::fromYmd(2026, 12, 16);
  // Below seven, the cases count back that many weekdays before today and take the calendar day
  // before the earliest. Wednesday the 16th with 5 passes 15, 14, 11, 10 and 9, giving the 8th;
  // with 2 it passes 15 and 14, giving Sunday the 13th. A frequency of 7 is a plain calendar week:
  // the 16th gives the 9th.
  struct Case {
    Date today;
    int frequency;
    Date cutOff;
  } cases[] = {
      {monday, 7, Date::fromYmd(2026, 12, 7)},
      {wednesday, 7, Date::fromYmd(2026, 12, 9)},
      {monday, 1, Date::fromYmd(2026, 12, 10)},     // the Thursday before
      {wednesday, 2, Date::fromYmd(2026, 12, 13)},  // the Sunday before
      {wednesday, 5, Date::fromYmd(2026, 12, 8)},   // the Tuesday of the week before
      {wednesday, 1, Date::fromYmd(2026, 12, 14)},
      {Date::fromYmd(2026, 12, 12), 1, Date::fromYmd(2026, 12, 10)},  // Saturday
      {Date::fromYmd(2026, 12, 13), 1, Date::fromYmd(2026, 12, 10)},  // Sunday
  };
  for (const auto& c : cases)
    EXPECT_EQ(documents::notTradingCutOff(c.today, c.frequency), c.cutOff)
        << c.today.toSql() << " every " << c.frequency;
}

TEST_F(Listings, NotTradingIsWrittenAndSentUnattended) {
  test::ScratchFolder folder;
  test::LoopbackSmtp smtp;
  ASSERT_TRUE(smtp.running());
  exec(
      "INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('PDF-Folder', ?), ('SmtpDefaultServer', "
      "'127.0.0.1'), ('SmtpDefaultPort', ?), ('SmtpDomain', 'firm.test'), ('SmtpSenderAddress', "
      "'office@firm.test')",
      {folder.path().string(), std::to_string(smtp.port())});
  const Date today = Date::today();
  // Only OLD should be listed. BUSY booked two days ago, GONE is inactive, NOJOBS has no job to
  // measure from, and NEVER has a booking frequency of 0.
  exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, STATUS, FREQ_OF_BOOKINGS) VALUES ('OLD', 'Old Habits', 'A', "
      "7), "
      "('BUSY', 'Busy Bee', 'A', 7), ('GONE', 'Gone Away', 'I', 7), ('NOJOBS', 'No Jobs', 'A', 7), "
      "('NEVER', 'Never Asked', 'A', 0)");
  // Dates are relative to today because the report works from the current date. OLD's latest job
  // is 8 days old, just beyond its 7 days; the one of 30 days ago must not list the client twice.
  exec(
      "INSERT INTO inv (JOB_NO, JOB_DATE, CLIENT_CODE) VALUES (1, ?, 'OLD'), (2, ?, 'OLD'), (3, ?, 'BUSY'), "
      "(4, ?, 'GONE'), (5, ?, 'NEVER')",
      {(today - 30).toSql(), (today - 8).toSql(), (today - 2).toSql(), (today - 30).toSql(),
       (today - 30).toSql()});
  script.idle(5000ms);
  // With an empty address the PDF is still written, but nothing reaches the SMTP peer. That also
  // makes the count of one message after the second call meaningful.
  auto blank = documents::PrintClientsRecentlyNotTrading(1, "", "voksched");
  EXPECT_TRUE(blank.pdfWritten);
  EXPECT_FALSE(blank.sent);
  EXPECT_EQ(blank.listed, 1);
  EXPECT_TRUE(smtp.received().empty());
  const std::string pdf = test::pdfText(blank.pdfFile);
  EXPECT_NE(pdf.find("Old Habits"), std::string::npos) << pdf;
  EXPECT_EQ(pdf.find("Busy Bee"), std::string::npos);

  script.idle(5000ms);
  auto sent = documents::PrintClientsRecentlyNotTrading(1, "boss@firm.test", "voksched");
  EXPECT_TRUE(sent.sent);
  auto mails = smtp.received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].headers["from"].find("admin@firm.test"), std::string::npos) << mails[0].headers["from"];
  EXPECT_NE(mails[0].headers["to"].find("boss@firm.test"), std::string::npos);
  EXPECT_EQ(mails[0].headers["subject"], "Clients that have not booked jobs for the last 3 working days");
  bool attached = false;
  // The parts are searched by file name, so the attachment's position in the message doesn't
  // matter.
  for (const auto& p : mails[0].parts) attached = attached || p.filename == "ClientsNotTrading.pdf";
  EXPECT_TRUE(attached);
}

TEST_F(Listings, SalesRepClientsWithTotalsPerRepresentative) {
  test::ScratchFolder folder;
  exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('Sales Rep. Client Reports', ?)",
       {folder.path().string()});
  exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, SALES_REP) VALUES ('ACME', 'Acme', 'AB'), ('BETA', 'Beta', "
      "'AB'), "
      "('GAMMA', 'Gamma', 'CD'), ('NOREP', 'No Rep', '')");
  // Jobs 1 and 2 give ACME 150.50 without GST. Job 4 is before the range and job 5 belongs to a
  // client without a representative, so neither may enter the totals.
  exec(
      "INSERT INTO inv (JOB_NO, JOB_DATE, CLIENT_CODE, INV_CHG, GST_AMT) VALUES (1, '2026-12-01', 'ACME', "
      "100.00, "
      "10), (2, '2026-12-03', 'ACME', 50.50, 5), (3, '2026-12-02', 'GAMMA', 20.00, 2), (4, '2026-11-01', "
      "'BETA', "
      "99.00, 9), (5, '2026-12-02', 'NOREP', 1.00, 0)");
  test::ReportCapture out;
  ui::ScriptedEventSource s;
  ui::setEventSource(&s);
  s.type("FR_DATE", "01/12/2026").type("TO_DATE", "07/12/2026").press("Pause").idle(5000ms);
  auto totals = documents::PrintSalesRepClients();
  ui::setEventSource(&script);
  const std::string text = out.text();
  EXPECT_NE(text.find("Clients by Sales Rep. - From 01/12/2026 to 07/12/2026"), std::string::npos) << text;
  EXPECT_EQ(out.lineWith("ACME"), "AB | ACME | Acme | 2 | 150.50");
  // BETA's only job is outside the range, yet the client is still listed, with zero jobs.
  EXPECT_EQ(out.lineWith("BETA"), "AB | BETA | Beta | 0 | 0.00");
  EXPECT_EQ(out.lineWith("GAMMA"), "CD | GAMMA | Gamma | 1 | 20.00");
  EXPECT_EQ(text.find("NOREP"), std::string::npos);
  EXPECT_EQ(test::countOf(text, "Sales Rep. Total"), 2);
  // The total of AB must stand directly before the first line of CD, which shows that the group
  // closes when the representative changes.
  EXPECT_NE(text.find("Sales Rep. Total | 2 | 150.50\nCD"), std::string::npos) << text;
  EXPECT_NE(text.find("Sales Rep. Total | 1 | 20.00"), std::string::npos);
  // 2 + 0 + 1 jobs from the three clients listed.
  EXPECT_EQ(totals.jobs, 3u);
  EXPECT_EQ(totals.pdfFile, folder / "REP_ALL_20261201_20261207.PDF");
  EXPECT_TRUE(std::filesystem::exists(totals.pdfFile));
}

TEST_F(Listings, SalesRepPdfNameCompletesTheRanges) {
  const Date d1 = Date::fromYmd(2026, 12, 1), d7 = Date::fromYmd(2026, 12, 7);
  struct Case {
    std::string fromRep, toRep;
    Date from, to;
    std::string name;
  } cases[] = {{"", "", d1, d7, "REP_ALL_20261201_20261207.PDF"},
               {"AB", "", d1, Date(), "REP_AB_20261201.PDF"},
               {"", "CD", Date(), d7, "REP_CD_20261207.PDF"},
               {"AB", "CD", d1, d7, "REP_AB-CD_20261201_20261207.PDF"}};
  // Each case is copied because salesRepPdfName completes the ranges in the variables passed to
  // it.
  for (auto c : cases) {
    std::string part;
    EXPECT_EQ(documents::salesRepPdfName(c.fromRep, c.toRep, c.from, c.to, part), c.name);
    // An open end takes the value of the other: after the call both representatives are filled or
    // both are empty. With "AB" and "", the second becomes filled and the name shows AB once.
    EXPECT_FALSE(c.fromRep.empty() != c.toRep.empty());
  }
  std::string a, b, part;
  Date from, to;
  // Only the first eight characters are compared, as the rest depends on the day of the run. With
  // no dates given, the range becomes the seven days ending yesterday.
  EXPECT_EQ(documents::salesRepPdfName(a, b, from, to, part).substr(0, 8), "REP_ALL_");
  EXPECT_EQ(from, Date::today() - 7);
  EXPECT_EQ(to, Date::today() - 1);
}
