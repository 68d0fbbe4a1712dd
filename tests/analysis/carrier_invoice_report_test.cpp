// The carrier invoice report: a job's quotes with their invoices and payments (one row
// per payment, a quote without one on a row of its own), by job number or by dates and
// client, as CSV (twelve fields, no amount paid) and as a workbook (thirteen columns),
// the proposed names and the right to export.
#include "accounts/analysis/carrier_invoice_report.h"

#include <gtest/gtest.h>

#include "tests/analysis/analysis_fixture.h"
#include "tests/ui/rights_fixture.h"

using namespace vok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Drives the report window with scripted typing and button presses, then reads back the file it
// wrote and compares it with the expected text or cells. The fixture refills the tables before
// each test and points the report at a scratch folder, so the expected paths are built from the
// same folder. The window tests go through run(), which lends the window its own event source and
// returns the problems the script met. The naming rules are tested apart, by calling
// carrierInvoiceFileName without a window.
static auto* const carrierInvoiceReportTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("analysis_carrier"));

namespace {

class CarrierInvoiceReport : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    // loadMarch inserts fixed job numbers and codes, so rows left by an earlier test would collide
    // with them or show up in the report.
    test::emptyTables(
        {"CONTROL", "CUSTFILE", "DRIVFILE", "INV", "INV_DRIV", "INV_CARRINV", "INV_CARRINV_PAY", "SYSTABLE"});
    test::loadMarch();
    // The report writes to the "temp" folder below this setting, which is why folder is derived
    // from the same path.
    SET_SYSTABLE_VALUE("PDF-Folder", dir.path().string());
    folder = dir / "temp";
    // Job 1 has two quotes and job 4 has one. CARB is never paid, so it shows a quote without a
    // payment.
    test::exec(
        "INSERT INTO inv_carrinv (JOB_NO, CARR_CODE, CARR_QUOTE_AMT, CARR_QUOTE_NO, NOTES) VALUES "
        "(1, 'CARA', 150.00, 'Q-1', 'first'), (1, 'CARB', 1200.00, 'Q-2', ''), (4, 'CARA', 80.00, 'Q-9', "
        "'')");
    // Payments belong to a quote by job number and carrier code. The two for CARA on job 1 add up
    // to its quote: 100.00 + 50.00 = 150.00.
    test::exec(
        "INSERT INTO inv_carrinv_pay (JOB_NO, CARR_CODE, CARR_INV_NO, CARR_INV_DATE, CARR_CHARGE, DATE_PAID, "
        "AMOUNT_PAID, NOTES) VALUES (1, 'CARA', 'I1', '2026-03-10', 100.00, '2026-03-20', 100.00, 'part'), "
        "(1, 'CARA', 'I2', '2026-03-12', 50.00, NULL, 0.00, ''), "
        "(4, 'CARA', 'I9', '2026-03-11', 80.00, '2026-03-12', 80.00, ''), "
        "(4, 'CARX', 'I0', '2026-03-11', 5.00, NULL, 0.00, 'no quote')");
  }
  // The whole script, with the answer to an expected message, is laid down before the report call
  // plays it. The caller's steps come after the title check and before Pause.
  std::vector<std::string> run(const std::function<void(ui::ScriptedEventSource&)>& steps,
                               const char* message = nullptr) {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Accounts Activity Report"); });
    steps(s);
    if (message) s.answerAlways(message, Button::Ok);
    s.press("Pause").idle(10000ms);
    PRINTCARRIERINVOICEREPORT();
    // The script s is local to this method, so the fixture's own source must be back in place
    // before s is destroyed.
    ui::setEventSource(&script);
    return s.problems();
  }
  test::ScratchFolder dir;
  std::string folder;
};

}  // namespace

TEST_F(CarrierInvoiceReport, OneJobAsCsv) {
  auto problems = run([&](ui::ScriptedEventSource& s) {
    // The job number wins over the client and the dates.
    s.type("CLIENT_CODE", "BRAVO").type("FR_DATE", "01/01/2020").type("TO_DATE", "02/01/2020");
    // Job 1 is ALPHA's, of 2 March 2026, so a filter on BRAVO or on the 2020 dates would have left
    // it out.
    s.type("JOB_NUMBER", "1").press("CSV").check([&](ui::Window& w) {
      EXPECT_EQ(w["EXP_FILE_NAME"].value, folder + "/Carrier_Invoices_1.CSV");
    });
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_EQ(
      test::readAll(folder + "/Carrier_Invoices_1.CSV"),
      "\"client_code\",\"job_no\",\"job_date\",\"carr_code\",\"carr_quote_amt\",\"carr_quote_no\",\"notes\","
      "\"carr_inv_no\",\"carr_inv_date\",\"carr_charge\",\"date_paid\",\"notes\"\r\n"
      "\"ALPHA\",\"1\",\"02/03/2026\",\"CARA\",\"150.00\",\"Q-1\",\"first\",\"I1\",\"10/03/2026\",\"100.00\","
      "\"20/03/2026\",\"part\"\r\n"
      "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"I2\",\"12/03/2026\",\"50.00\",\"\",\"\"\r\n"
      "\"ALPHA\",\"1\",\"02/03/2026\",\"CARB\",\"1,200.00\",\"Q-2\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

TEST_F(CarrierInvoiceReport, ARangeAsAWorkbook) {
  auto problems = run([&](ui::ScriptedEventSource& s) {
    s.type("FR_DATE", "01/03/2026").type("TO_DATE", "31/03/2026").press("XLS").check([&](ui::Window& w) {
      EXPECT_EQ(w["EXP_FILE_NAME"].value, folder + "/Carrier_Invoices_20260301_20260331.xlsx");
    });
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string cells = test::workbookCells(folder + "/Carrier_Invoices_20260301_20260331.xlsx");
  // The star comes from workbookCells and marks a bold cell. Unlike the CSV, the sheet has
  // amount_paid in column L, which moves the second notes to M.
  EXPECT_TRUE(test::lineHas(cells,
                            "A1=*client_code|B1=*job_no|C1=*job_date|D1=*carr_code|E1=*carr_quote_amt|"
                            "F1=*carr_quote_no|G1=*notes|H1=*carr_inv_no|I1=*carr_inv_date|J1=*carr_charge|"
                            "K1=*date_paid|L1=*amount_paid|M1=*notes"))
      << cells;
  // Amounts and dates are real cell values here: 150.00 reads back as 150, and the date in ISO
  // form.
  EXPECT_TRUE(test::lineHas(cells,
                            "A2=ALPHA|B2=1|C2=2026-03-02|D2=CARA|E2=150|F2=Q-1|G2=first|H2=I1|I2=2026-03-10|"
                            "J2=100|K2=2026-03-20|L2=100|M2=part"))
      << cells;
  // The second payment of a quote leaves columns A to G empty. An amount paid of 0.00 gives no
  // value in L3 either.
  EXPECT_TRUE(test::lineHas(cells, "H3=I2|I3=2026-03-12|J3=50")) << cells;
  EXPECT_TRUE(test::lineHas(cells, "A4=ALPHA|B4=1|C4=2026-03-02|D4=CARB|E4=1200|F4=Q-2")) << cells;
  // A payment whose carrier quoted nothing on the job is not reported.
  EXPECT_TRUE(test::lineHas(cells,
                            "A5=BRAVO|B5=4|C5=2026-03-10|D5=CARA|E5=80|F5=Q-9|H5=I9|I5=2026-03-11|J5=80|"
                            "K5=2026-03-12|L5=80"))
      << cells;
  EXPECT_EQ(cells.find("A6="), std::string::npos) << cells;
}

// Dates are required only when there is no job number. The result carries either a message or a
// name.
TEST_F(CarrierInvoiceReport, NamesAskForWhatIsMissing) {
  accounts::CarrierInvoiceSelection s;
  EXPECT_EQ(accounts::carrierInvoiceFileName(s, "/f", "CSV").message, "Enter a date range.");
  s.jobNumber = 12345;
  EXPECT_EQ(accounts::carrierInvoiceFileName(s, "/f", "").message, "Select export file type.");
  EXPECT_EQ(accounts::carrierInvoiceFileName(s, "/f", "CSV").name, "/f/Carrier_Invoices_12345.CSV");
  // Zero means no job number, so the name is now made from the client and the dates.
  s.jobNumber = 0;
  s.client = "K100";
  s.fromDate = Date::fromYmd(2009, 6, 1);
  s.toDate = Date::fromYmd(2009, 6, 30);
  EXPECT_EQ(accounts::carrierInvoiceFileName(s, "/f", "XLS").name,
            "/f/Carrier_Invoices_K100_20090601_20090630.xlsx");
  // A client code never names another folder.
  s.client = "../../etc/x";
  const std::string name = accounts::carrierInvoiceFileName(s, "/f", "CSV").name;
  EXPECT_EQ(name.rfind("/f/Carrier_Invoices_", 0), 0u) << name;
  // The search starts at index 3, just past "/f/", so a slash that came from the client code would
  // be found.
  EXPECT_EQ(name.find('/', 3), std::string::npos) << name;
}

TEST_F(CarrierInvoiceReport, NoFileNameNoFile) {
  auto problems = run([](ui::ScriptedEventSource&) {}, "Some Parameters might be missing.");
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  // is_empty throws when the path does not exist, so this also requires the folder itself to be
  // there.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(CarrierInvoiceReport, TheExportNeedsItsRight) {
  test::TestRights rights;
  // At level 1 the window still opens, but the file name field is disabled and the run ends in the
  // missing parameters message.
  rights.set("PrintCarrierInvoiceReport", 1);
  auto problems = run(
      [](ui::ScriptedEventSource& s) {
        s.check([](ui::Window& w) { EXPECT_TRUE(w["EXP_FILE_NAME"].disabled); });
      },
      "Some Parameters might be missing.");
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_TRUE(fs::is_empty(folder));
}
