// The client activity report: its figures and CSV lines worked out by hand, the
// recipients of each file, and the window's distribution to a loopback SMTP peer.
#include "accounts/documents/client_activity.h"

#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/report/report_pages.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace std::chrono_literals;

// Runs the client activity report over a small set of jobs and compares its printed lines, CSV
// file, recipients and sent messages with fixed figures. The fixture refills the tables before
// each test, so the expected amounts all follow from the rows in SetUp. One test calls
// PrintClientActivity directly with options and another asks activityRecipients alone; the last
// two drive the selection window through a scripted event source. Those two swap in their own
// script and must hand the fixture's back afterwards.
static auto* const clientActivityTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("documents_activity"));

namespace {

using vok::test::exec;

// Cuts the file at each CRLF. A last line without one runs to the end of the text, and a closing
// CRLF adds no empty line: for "a\r\nb\r\n" the position reaches the size after b and the loop
// stops with two lines. The line counts in the tests rely on this.
std::vector<std::string> fileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string all = test::readAll(path);
  for (std::size_t at = 0; at < all.size();) {
    std::size_t end = all.find("\r\n", at);
    if (end == std::string::npos) end = all.size();
    lines.push_back(all.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// ACME takes every format automatically (and a contact takes the CSV); GAMMA takes the
// PDF only; BETA has no activity e-mail.
class ClientActivity : public test::ScriptedTest {
 protected:
  // The base class sets up first, since the tests use its script. The tables are then emptied so
  // that rows of an earlier test can't add to the totals.
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables(
        {"CONTROL", "CUSTFILE", "CUSTCONT", "INV", "INV_FOJ", "INV_ADDC", "BRANCHES", "SYSTABLE", "SYSUSER"});
    exec(
        "INSERT INTO control (REC_NO, COY_NAME, ABN, PRINT_ADDITIONAL_CHGS) VALUES (1, 'Varno Couriers', "
        "'11 222 333 444', 'Y')");
    exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, EMAIL_ACTIVITY, EMAIL_ACTIVITY_FORMAT, "
        "EMAIL_ACTIVITY_TO_ADDRESS, "
        "EMAIL_ACTIVITY_TO_NAME) VALUES ('ACME', 'Acme Widgets', 'A', 'ALL', 'accounts@acme.test', "
        "'Accounts'), "
        "('BETA', 'Beta', '', '', '', ''), ('GAMMA', 'Gamma', 'A', 'PDF', 'gamma@gamma.test', 'Gamma')");
    // Wile and Road differ in the EMAIL_ACTIVITY flag: Road has the format ALL but an empty flag,
    // which must keep him out of the copies. Beta's contact is set up for everything, to show that
    // contacts are taken by client.
    exec(
        "INSERT INTO custcont (CLIENT_CODE, NAME, EMAIL_ADDRESS, EMAIL_ACTIVITY, EMAIL_ACTIVITY_FORMAT) "
        "VALUES "
        "('ACME', 'Wile', 'wile@acme.test', 'Y', 'CSV'), ('ACME', 'Road', 'road@acme.test', '', 'ALL'), "
        "('BETA', 'Other', 'other@beta.test', 'Y', 'ALL')");
    // 501: 110.00 with 10.00 fuel and 5.00 toll in it, GST 11.00; 502: 50.00, GST 5.00.
    exec(
        "INSERT INTO inv (JOB_NO, JOB_DATE, DATE_DELIVERED, TIME_DELIVERED, POD_NAME, CONTACT, CLIENT_CODE, "
        "FR_LOC, "
        "TO_LOC, REFERENCE, SERVICE, ITEMS, WEIGHT, WAIT_TIME, INV_CHG, GST_AMT, FUEL_SURCHARGE_AMT, "
        "TOLL_CHG, "
        "COMMENT, STATUS) VALUES "
        "(501, '2026-12-01', '2026-12-01', '14:30', 'Jo', 'Mrs Longname-Smith', 'ACME', 'Sydney', 'Ryde', "
        "'PO1', "
        "'STD', 2, 12.5, '00:15:00', 110.00, 11.00, 10.00, 5.00, 'Fragile', 'A'), "
        "(502, '2026-12-02', NULL, NULL, '', 'Bob', 'ACME', 'Sydney', 'Botany', 'PO2', 'VIP', 1, 0, NULL, "
        "50.00, "
        "5.00, 0, 0, '', ''), "
        "(503, '2026-12-02', NULL, NULL, '', '', 'ACME', 'Sydney', 'Botany', 'Q1', 'VIP', 1, 0, NULL, 70.00, "
        "7.00, "
        "0, 0, '', 'Q'), "
        "(504, '2026-12-09', NULL, NULL, '', '', 'ACME', 'Sydney', 'Botany', 'LATE', 'VIP', 1, 0, NULL, "
        "70.00, "
        "7.00, 0, 0, '', ''), "
        "(601, '2026-12-02', NULL, NULL, '', '', 'GAMMA', 'Sydney', 'Botany', 'G1', 'VIP', 1, 0, NULL, "
        "20.00, "
        "2.00, 0, 0, '', ''), "
        "(701, '2026-12-02', NULL, NULL, '', '', 'BETA', 'Sydney', 'Botany', 'B1', 'VIP', 1, 0, NULL, 20.00, "
        "2.00, 0, 0, '', '')");
    // A further leg of job 501. It must come out as an "On To:" line under the job, with no
    // amounts of its own, so the totals stay those of 501 and 502.
    exec(
        "INSERT INTO inv_foj (JOB_NO, POSITION, TO_LOC, SERVICE, ITEMS, POD_NAME, AT_SITE) VALUES (501, 3, "
        "'Penrith', 'STD', 1, 'Al', '15:05')");
    exec(
        "INSERT INTO inv_addc (JOB_NO, LINE_NO, DESCRIPTION, CHARGE_AMT) VALUES (501, 1, 'Tail lift', "
        "15.00), "
        "(501, 2, 'Wait', 2.50)");
  }
  test::ScratchFolder folder;
};

}  // namespace

// Jobs 503 and 504 both belong to ACME but must be missing: 503 has status Q, and 504 is dated 9
// December while the range ends on the 5th.
TEST_F(ClientActivity, FiguresAndCsvLinesOfOneClient) {
  test::ReportCapture out;
  documents::ActivityOptions o;
  o.output.preview = 1;
  o.client = "ACME";
  o.from = Date::fromYmd(2026, 12, 1);
  o.to = Date::fromYmd(2026, 12, 5);
  o.csvFile = folder / "ACME.csv";
  script.idle(5000ms);
  auto result = documents::PrintClientActivity(o);
  ASSERT_TRUE(result.csvWritten);
  const std::string text = out.text();
  EXPECT_NE(text.find("Report for Account: | ACME  Acme Widgets"), std::string::npos) << text;
  EXPECT_NE(text.find("ABN: 11 222 333 444"), std::string::npos);
  // 110.00 less the 5.00 toll; the fuel stays in the charge without the fuel column.
  EXPECT_EQ(
      out.lineWith("PO1"),
      "01-12-26 | 501 | Sydney | Ryde | PO1 | STD | 2 | 12.5 | 00:15 | 105.00 | 5.00 | 11.00 | 121.00 | Jo "
      "14:30")
      << text;
  EXPECT_EQ(out.lineWith("Penrith"), "On To: | Penrith | STD | 1 | Al 15:05");
  EXPECT_NE(out.lineWith("Tail lift"), "");
  EXPECT_NE(out.lineWith("Wait ( $2.50 )"), "");
  EXPECT_NE(out.lineWith("Fragile"), "");
  EXPECT_EQ(out.lineWith("Q1"), "");    // a quote
  EXPECT_EQ(out.lineWith("LATE"), "");  // after the range
  // 105.00 + 50.00; GST 16.00; 121.00 + 55.00.
  EXPECT_EQ(out.lineWith("Report Totals"),
            "Report Totals: | Fuel: | Toll: | 5.00 | GST: | 16.00 | Job Charge: | 155.00 | Total: | 176.00");
  // Five lines: the heading, job 501, its leg to Penrith, job 502 and the totals. The extra leg
  // has a line of its own, whereas the two additional charges are joined in the last field of job
  // 501.
  auto csv = fileLines(o.csvFile);
  ASSERT_EQ(csv.size(), 5u) << test::readAll(o.csvFile);
  EXPECT_EQ(
      csv[0],
      "\"Account\",\"Date\",\"Job No.\",\"Pickup\",\"Delivery\",\"Reference\",\"Comment\",\"Service\","
      "\"Items\",\"Weight\",\"Cubic\",\"Wait Time\",\"Hire Time\",\"Job Charge\",\"GST\",\"Total\",\"POD "
      "Name & Time\",\"Additional Charge Details\"");
  EXPECT_EQ(
      csv[1],
      "\"ACME\",\"01/12/2026\",\"501\",\"Sydney\",\"Ryde\",\"PO1\",\"Fragile\",\"STD\",\"2\",\"12.50\",\"\","
      "\"00:15:00\",\"\",\"105.00\",\"11.00\",\"121.00\",\"Jo 14:30\",\"Tail lift ( $15.00 ), Wait ( $2.50 "
      ")\"");
  EXPECT_EQ(csv[2],
            "\"\",\"\",\"\",\"   On "
            "To:\",\"Penrith\",\"\",\"\",\"STD\",\"1\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"");
  EXPECT_EQ(csv[4],
            "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"  "
            "TOTAL:\",\"155.00\",\"16.00\",\"176.00\","
            "\"\",\"\"");

  // With the fuel and contact columns, by delivery date: only 501 was delivered.
  test::ReportCapture fuelOut;
  // The same options are used again, so the client, range and CSV path stay and the file is
  // written anew. The fuel now leaves the charge: 105.00 - 10.00 = 95.00, and 95.00 + 10.00 + 5.00
  // + 11.00 is still 121.00. The contact stands where the job number was, cut to ten characters:
  // "Mrs Longna".
  o.fuelColumn = o.contactColumn = true;
  o.dateOption = 'C';
  script.idle(5000ms);
  documents::PrintClientActivity(o);
  EXPECT_EQ(
      fuelOut.lineWith("PO1"),
      "01-12-26 | Mrs Longna | Sydney | Ryde | PO1 | STD | 2 | 12.5 | 00:15 | 95.00 | 10.00 | 5.00 | 11.00 | "
      "121.00 | Jo 14:30")
      << fuelOut.text();
  // Job 502 has no DATE_DELIVERED, so a selection by delivery date passes it over although its job
  // date is in the range.
  EXPECT_EQ(fuelOut.lineWith("PO2"), "");
  csv = fileLines(o.csvFile);
  EXPECT_NE(csv[0].find("\"Contact\""), std::string::npos);
  EXPECT_NE(csv[0].find("\"Hire Time\",\"Fuel\",\"Job Charge\""), std::string::npos);
}

// The client's own address goes in To and its contacts in Cc, each only if its format covers the
// file asked for. ACME's ALL covers both files, while Wile's CSV leaves the PDF without a copy.
TEST_F(ClientActivity, RecipientsOfEachFormat) {
  auto acmePdf = documents::activityRecipients("ACME", "PDF", "");
  EXPECT_EQ(acmePdf.to, "Accounts <accounts@acme.test>");
  EXPECT_EQ(acmePdf.cc, "");
  auto acmeCsv = documents::activityRecipients("ACME", "CSV", "");
  EXPECT_EQ(acmeCsv.to, "Accounts <accounts@acme.test>");
  EXPECT_EQ(acmeCsv.cc, "wile@acme.test");  // Road takes no activity reports; Beta's contact is never one
  // GAMMA takes the PDF only, so the CSV has no recipient; the distribution test below shows what
  // the window does with that.
  auto gammaCsv = documents::activityRecipients("GAMMA", "CSV", "");
  EXPECT_EQ(gammaCsv.to, "");
  // A given address replaces the client's and drops the copies as well, so a rerouted file can't
  // reach Wile. The blanks around it are trimmed.
  auto rerouted = documents::activityRecipients("ACME", "CSV", "  boss@firm.test ");
  EXPECT_EQ(rerouted.to, "boss@firm.test");
  EXPECT_EQ(rerouted.cc, "");
}

TEST_F(ClientActivity, DistributionSendsEachClientsFilesToItsRecipients) {
  test::LoopbackSmtp smtp;
  ASSERT_TRUE(smtp.running());
  // The output folder and the port are known only at run time, so they are bound as parameters.
  // The settings must be stored before the window runs, as they direct its files and mail here.
  exec(
      "INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('PDF-Folder-Activity', ?), "
      "('SmtpDefaultServer', "
      "'127.0.0.1'), ('SmtpDefaultPort', ?), ('SmtpDomain', 'firm.test'), ('SmtpSenderAddress', "
      "'office@firm.test')",
      {folder.path().string(), std::to_string(smtp.port())});
  test::ReportCapture out;
  ui::ScriptedEventSource s;
  ui::setEventSource(&s);
  s.answerAlways("Email", Button::Ok);
  s.type("FR_DATE", "01/12/2026").type("TO_DATE", "05/12/2026").press("Print").idle(8000ms);
  PRINTCLIENTACTIVITYSEL();
  ui::setEventSource(&script);
  // Both codes empty: the clients set up for activity e-mail, both files each.
  EXPECT_TRUE(std::filesystem::exists(folder / "ACME_20261201_20261205.pdf"));
  EXPECT_TRUE(std::filesystem::exists(folder / "ACME_20261201_20261205.csv"));
  EXPECT_TRUE(std::filesystem::exists(folder / "GAMMA_20261201_20261205.pdf"));
  // BETA has a job in the range, but its client row asks for no activity e-mail, so not even a
  // file is made.
  EXPECT_FALSE(std::filesystem::exists(folder / "BETA_20261201_20261205.pdf"));
  std::vector<std::string> sent;
  // Each message becomes one string of To, Cc and attachment names. Parts without a file name,
  // such as a text body, are skipped.
  for (const auto& m : smtp.received()) {
    std::string files;
    for (const auto& p : m.parts)
      if (!p.filename.empty()) files += p.filename;
    sent.push_back(m.header("to") + "|" + m.header("cc") + "|" + files);
  }
  // Sorting makes the comparison independent of the sending order. ACME's CSV comes before its PDF
  // because the "w" of the Cc address sorts before the "|" that follows an empty Cc.
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "Accounts <accounts@acme.test>|wile@acme.test|ACME_20261201_20261205.csv",
                      "Accounts <accounts@acme.test>||ACME_20261201_20261205.pdf",
                      "Gamma <gamma@gamma.test>||GAMMA_20261201_20261205.pdf"}))
      << ::testing::PrintToString(sent);
  // Gamma takes no CSV: the operator is told instead of a message without a recipient.
  bool told = false;
  for (const auto& m : s.messages())
    told = told || m.text.find("CSV activity report of client GAMMA") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(ClientActivity, SavedSelectionAndTheSingleClientCheck) {
  // The checks run between the inputs, in script order, so each sees the window as the steps
  // before it left it.
  ui::ScriptedEventSource s;
  ui::setEventSource(&s);
  // A first start reads empty settings: the preview is off. ACME's format ticks both
  // files; a range disables them.
  s.check([](ui::Window& w) {
     EXPECT_EQ(w["PREVIEW_REPORT"].value, "");
     EXPECT_TRUE(w["CREATE_PDF"].disabled);
   })
      .type("FR_CLIENT", "ACME")
      .check([](ui::Window& w) {
        EXPECT_FALSE(w["CREATE_PDF"].disabled);
        EXPECT_EQ(w["CREATE_PDF"].value, "1");
        EXPECT_EQ(w["CREATE_CSV"].value, "1");
      })
      .type("TO_CLIENT", "GAMMA")
      .check([](ui::Window& w) { EXPECT_TRUE(w["CREATE_CSV"].disabled); })
      .press("PRINT_FUEL")
      .press("DATE_OPTION_C")
      .press("SaveSelection")
      .press("Cancel");
  PRINTCLIENTACTIVITYSEL();
  ui::setEventSource(&script);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  // Tells three results apart: the stored text, "NULL" for a null value, and "missing" when no row
  // is fetched. An empty Preview below therefore means that the unticked box was saved as an empty
  // value.
  auto setting = [](const char* name) {
    db::Statement st;
    return st.run("SELECT VARIABLEVALUE FROM systable WHERE VARIABLENAME = ?", {name}) && st.fetch()
               ? st.text(1).value_or("NULL")
               : std::string("missing");
  };
  EXPECT_EQ(setting("_REP.ClientActivity.FuelColumn"), "1");
  EXPECT_EQ(setting("_REP.ClientActivity.DateOption"), "C");
  EXPECT_EQ(setting("_REP.ClientActivity.Preview"), "");
  // A second start with a new script must show the saved choices. The first window was left by
  // Cancel, so what appears here came from SaveSelection and not from leaving the window.
  ui::ScriptedEventSource again;
  ui::setEventSource(&again);
  again
      .check([](ui::Window& w) {
        EXPECT_EQ(w["PRINT_FUEL"].value, "1");
        EXPECT_EQ(w["DATE_OPTION"].value, "C");
      })
      .press("Cancel");
  PRINTCLIENTACTIVITYSEL();
  ui::setEventSource(&script);
  EXPECT_TRUE(again.problems().empty()) << ::testing::PrintToString(again.problems());
}
