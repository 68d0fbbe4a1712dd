// The client invoice jobs export on the March company: the invoice of a closed period
// and of the current one, the nineteen columns as CSV and in a workbook, the BRQ line
// format a client's setting asks for, the file names, a missing invoice (nothing
// written), the right to export and the e-mail with the file.
#include "accounts/analysis/client_invoice_jobs.h"

#include <gtest/gtest.h>

#include "tests/analysis/analysis_fixture.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/ui/rights_fixture.h"

using namespace vok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Exports the jobs of one client's invoice through the window and compares the resulting file,
// message or e-mail with what the March data should give. The fixture sets up two situations:
// ALPHA with a statement already made, and BRAVO with a period still open. run() types the client
// and billing date first, so a test's own steps see the file name and address the window derived
// from them. The file naming rules have a table of cases at the end that needs neither window nor
// database.
static auto* const clientInvoiceJobsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("analysis_invoice_jobs"));

namespace {

class ClientInvoiceJobs : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "CUSTFILE", "DRIVFILE", "INV", "INV_DRIV", "STMNT", "STMSUM", "SYSTABLE"});
    test::loadMarch();
    SET_SYSTABLE_VALUE("Client Invoice Jobs in Excel Format", dir.path().string());
    // ALPHA's invoice 501 of 5 March billed jobs 1 to 3; BRAVO's month is still open.
    test::exec("INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO) VALUES ('ALPHA', '2026-03-05', 501)");
    // The billing date equals the statement date, which ties these three jobs to invoice 501.
    // ALPHA's jobs 7 and 8 stay unbilled and must not appear in its files.
    test::exec("UPDATE inv SET DATE_BILLED = '2026-03-05', STATUS = 'B' WHERE JOB_NO IN (1, 2, 3)");
    // Only job 1 gets the optional details, so jobs 2 and 3 show how missing ones are written. The
    // comma and the quotes in its texts exercise the CSV quoting.
    test::exec(
        "UPDATE inv SET FR_LOC = 'Sydney', TO_LOC = 'Parramatta, NSW', REFERENCE = 'PO \"7\"', CON_NOTE = "
        "'C1', "
        "ITEMS = 2, WEIGHT = 12.5, CUBIC = 0.125, WT_AT_PICKUP = '00:15:00', WAIT_TIME = '01:05:00' WHERE "
        "JOB_NO "
        "= 1");
    // BRAVO is billed monthly, so this period end is the date its open invoice is asked for by.
    test::exec("UPDATE control SET NEXT_PEND_M = '2026-03-31'");
    test::exec("INSERT INTO stmsum (CLIENT_CODE, STMNT_NO) VALUES ('BRAVO', 777)");
  }
  // Plays the client, the date and then the caller's steps. A warning is passed only when the run
  // is expected to stop with one.
  std::vector<std::string> run(const char* client, const char* billed,
                               const std::function<void(ui::ScriptedEventSource&)>& steps,
                               const char* warning = nullptr) {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Create CSV/XLS file with invoice jobs for client"); })
        .type("FOR_CLIENT", client)
        .type("BILLED_DATE", billed);
    steps(s);
    if (warning) s.answerAlways(warning, Button::Ok);
    s.press("Pause").idle(10000ms);
    CLIENTINVOICEJOBSINEXCEL();
    // The window must not keep pointing at s, which is destroyed on return. The messages are saved
    // for the same reason.
    ui::setEventSource(&script);
    shown = s.messages();
    return s.problems();
  }
  test::ScratchFolder dir;
  std::vector<ui::MessageRecord> shown;
};

}  // namespace

// Text columns are quoted even when empty, while missing numbers and times leave nothing between
// the commas. Times lose their seconds, so 00:15:00 becomes 00:15. Job 2 has no fuel, so its
// charge stays 200.00 and its total is 200.00 + 20.00 = 220.00.
TEST_F(ClientInvoiceJobs, CsvOfAClosedInvoice) {
  auto problems = run("ALPHA", "05/03/2026", [&](ui::ScriptedEventSource& s) {
    // The name starts out as a workbook's, and pressing CSV changes just the extension. The
    // address is cleared so that the run writes the file without mailing it.
    s.check([&](ui::Window& w) {
       EXPECT_EQ(w["FILE_NAME"].value, dir / "ALPHA_20260305_INV.xlsx");
       EXPECT_EQ(test::trimmed(w["EMAIL_ADDR"].value), "inv@alpha.test");  // the client's invoice address
     })
        .type("EMAIL_ADDR", "")
        .press("CSV")
        .check([&](ui::Window& w) { EXPECT_EQ(w["FILE_NAME"].value, dir / "ALPHA_20260305_INV.CSV"); });
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  // Job 1: 100.00 with 10.00 fuel and 10.00 GST: 90.00 before fuel, 110.00 in all.
  EXPECT_EQ(
      test::readAll(dir / "ALPHA_20260305_INV.CSV"),
      "Invoice #,Job Date,Job No,Pickup,P/U Waiting,Delivery,Del Waiting,Reference,Line #,Service,Items,"
      "Weight,Cubic,Total Waiting,Hire Time,Charge ex.GST,Fuel,GST,Total\r\n"
      "501,02/03/2026,1,\"Sydney\",00:15,\"Parramatta, NSW\",,\"PO \"\"7\"\"\",\"C1\",\"EXP\",2,12.5,0.125,"
      "01:05,,90.00,10.00,10.00,110.00\r\n"
      "501,02/03/2026,2,\"\",,\"\",,\"\",\"\",\"EXP\",,,,,,200.00,0.00,20.00,220.00\r\n"
      "501,03/03/2026,3,\"\",,\"\",,\"\",\"\",\"STD\",,,,,,50.00,0.00,5.00,55.00\r\n");
}

TEST_F(ClientInvoiceJobs, WorkbookOfTheCurrentPeriod) {
  // BRAVO bills monthly and its month ends on 31 March with no statement yet: its jobs in
  // accounts go out under the summary's number.
  auto problems = run("BRAVO", "31/03/2026", [](ui::ScriptedEventSource& s) { s.type("EMAIL_ADDR", ""); });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string cells = test::workbookCells(dir / "BRAVO_20260331_INV.xlsx");
  // A pane frozen at A2 keeps the heading row in view while the jobs scroll.
  EXPECT_TRUE(test::lineHas(cells, "freeze=A2")) << cells;
  EXPECT_NE(cells.find("A1=*Invoice #|B1=*Job Date|C1=*Job No"), std::string::npos) << cells;
  // Job 4 has no fuel, so its charge before GST is the full 300 and the total is 300 + 30 = 330.
  EXPECT_TRUE(test::lineHas(cells, "A2=777|B2=2026-03-10|C2=4|J2=STD|P2=300|Q2=0|R2=30|S2=330")) << cells;
  // A job charged at nothing is still listed, with zeros in its amount columns instead of empty
  // cells.
  EXPECT_TRUE(test::lineHas(cells, "A3=777|B3=2026-03-16|C3=5|J3=EXP|P3=0|Q3=0|R3=0|S3=0")) << cells;
}

TEST_F(ClientInvoiceJobs, BrqLinesWhenTheClientAsksForThem) {
  // The setting's name ends in the client code, so it affects this client alone. It switches the
  // proposed file to CSV without the button being pressed.
  SET_SYSTABLE_VALUE("Client Invoice Jobs in CSV Format for: ALPHA", "BRQ");
  auto problems = run("ALPHA", "05/03/2026", [&](ui::ScriptedEventSource& s) {
    s.check([&](ui::Window& w) {
       EXPECT_EQ(w["FILE_NAME"].value, dir / "ALPHA_20260305_INV.CSV");
     }).type("EMAIL_ADDR", "");
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  // Each job gives a HDR line numbered invoice-job, with the charge including fuel and then the
  // total with GST. The DET lines split that charge: for job 1, 90.00 for the service and 10.00
  // for fuel make 100.00. Jobs without fuel have no FUEL line, and a missing item count stays
  // blank.
  EXPECT_EQ(test::readAll(dir / "ALPHA_20260305_INV.CSV"),
            "\"HDR\",\"QORVEN\",\"501-1\",\"02032026\",\"PO \"\"7\"\"\",100.00,110.00\r\n"
            "\"DET\",\"EXP\",2,90.00,\"Y\"\r\n"
            "\"DET\",\"FUEL\",1,10.00,\"Y\"\r\n"
            "\"HDR\",\"QORVEN\",\"501-2\",\"02032026\",\"\",200.00,220.00\r\n"
            "\"DET\",\"EXP\",,200.00,\"Y\"\r\n"
            "\"HDR\",\"QORVEN\",\"501-3\",\"03032026\",\"\",50.00,55.00\r\n"
            "\"DET\",\"STD\",,50.00,\"Y\"\r\n");
}

TEST_F(ClientInvoiceJobs, NoInvoiceWritesNothing) {
  // ALPHA bills weekly; 6 March is neither a statement nor its current period's end.
  auto problems = run(
      "ALPHA", "06/03/2026", [](ui::ScriptedEventSource&) {},
      "No invoice exists for the selected client/billing period.");
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // One warning and no second message: the run ends at the missing invoice. The check also guards
  // the access to shown[0].
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Warning");
}

TEST_F(ClientInvoiceJobs, TheExportNeedsItsRight) {
  test::TestRights rights;
  // At level 1 the client and date can still be entered. The refusal comes as a warning when the
  // report is run, and no file is left behind.
  rights.set("ClientInvoiceJobsInExcel", 1);
  auto problems = run(
      "ALPHA", "05/03/2026", [](ui::ScriptedEventSource&) {},
      "You do not have the right to export this report.");
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Warning");
}

TEST_F(ClientInvoiceJobs, EmailsTheFile) {
  test::LoopbackSmtp smtp;
  // Without a listening server the mail checks below would fail for a reason that has nothing to
  // do with the report, so the test ends here with its own message.
  ASSERT_TRUE(smtp.running()) << "the loopback SMTP server (python3-aiosmtpd) did not start";
  // The server, port and sender are read from settings, so they must point to the loopback server
  // before the window runs.
  SET_SYSTABLE_VALUE("SmtpDefaultServer", "127.0.0.1");
  SET_SYSTABLE_VALUE("SmtpDefaultPort", std::to_string(smtp.port()));
  SET_SYSTABLE_VALUE("SmtpSenderAddress", "office@firm.test");
  GLO.FIRSTTIME = 0;
  // No step clears the address this time, so the file goes to the client's invoice address that
  // the window filled in.
  auto problems = run("ALPHA", "05/03/2026", [](ui::ScriptedEventSource&) {});
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  auto mails = smtp.received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].header("subject"), "Excel file for invoice jobs to: Alpha Freight");
  EXPECT_NE(mails[0].header("to").find("inv@alpha.test"), std::string::npos);
  const auto* file = mails[0].attachment("ALPHA_20260305_INV.xlsx");
  // The attachment is looked up by file name and comes back as a pointer, so it must be checked
  // before its body is read.
  ASSERT_NE(file, nullptr);
  // The attachment must match the file on disk byte for byte.
  EXPECT_EQ(file->body, test::readAll(dir / "ALPHA_20260305_INV.xlsx"));
}

// A known extension is replaced whatever its case, so ABC.XLSX becomes ABC.CSV, while an unknown
// one is kept and added to, as in ABC.txt.CSV. A BRQ client gets CSV even when XLS is chosen. A
// name that is nothing but ".csv" counts as a name, not as an extension, and a blank name stays
// empty so that no file called just ".CSV" results.
TEST(ClientInvoiceJobsNames, Extensions) {
  struct Case {
    const char *name, *type;
    bool brq;
    const char* want;
  } cases[] = {{"d:/x/jobs.xls", "CSV", false, "d:/x/jobs.CSV"},
               {"/e/ABC_20260305_INV", "XLS", false, "/e/ABC_20260305_INV.xlsx"},
               {"/e/ABC.csv", "XLS", false, "/e/ABC.xlsx"},
               {"/e/ABC.XLSX", "CSV", false, "/e/ABC.CSV"},
               {"/e/ABC.xls", "XLS", true, "/e/ABC.CSV"},
               {"/e/ABC.txt", "CSV", false, "/e/ABC.txt.CSV"},
               {".csv", "CSV", false, ".csv.CSV"},
               {"  ", "CSV", false, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(accounts::invoiceJobsFileName(c.name, c.type, c.brq), c.want) << c.name;
}
