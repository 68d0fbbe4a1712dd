// The client credit adjustment note on the real tables: its lines in statement-date
// order, the missing statement number, the blank ABN, and no output for an adjustment
// that does not exist or has no items.
#include <gtest/gtest.h>

#include <filesystem>

#include "accounts/reports/print_client_credit_adjustment.h"
#include "dictionary/library/glo.h"
#include "services/reporting/report_run.h"
#include "tests/report/report_test_support.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace std::chrono_literals;

// Runs the credit adjustment report against a scratch database and judges it by the PDF it leaves
// on disk. SetUp refills the tables and presets the shared output settings before each test. A
// test then names the file, queues idle time on the event source and calls
// runClientCreditAdjustment, whose outcome gives both the file path and the flag that
// emailReportPdf is tested with.
static auto* const creditAdjustmentTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("report_credit_adjustment"));

namespace {

using vok::test::exec;

class CreditAdjustment : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    // Record numbers are fixed, so leftovers must go first: 501 and 502 are inserted again for
    // each test, and one test adds a 503 of its own.
    test::emptyTables({"CONTROL", "CUSTFILE", "PCJFILE", "PCJITEMS", "STMNT"});
    exec(
        "INSERT INTO control (REC_NO, COY_NAME, ABN, INV_MSG1) VALUES (1, 'Varno Couriers', '', 'Thank "
        "you')");
    exec(
        "INSERT INTO custfile (CLIENT_CODE, NAME, ADDR1, ADDR2, ADDR3, PCODE) "
        "VALUES ('ACME', 'Acme Freight', '1 Dock Rd', 'Botany', 'NSW', '2019')");
    exec(
        "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TRAN_DATE, REFERENCE, TYPE, AMOUNT) "
        "VALUES (501, 'ACME', '2026-11-20', 'CN77', 'CRN', -150.00)");
    // 502 stays a header without items; giving it one would defeat
    // NoAdjustmentOrNoItemsPrintsNothing.
    exec(
        "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TRAN_DATE, REFERENCE, TYPE, AMOUNT) "
        "VALUES (502, 'ACME', '2026-11-21', 'CN78', 'CRN', -10.00)");
    // Inserted out of date order; the note lists them by statement date.
    exec(
        "INSERT INTO pcjitems (REC_NO, CLIENT_CODE, STMNT_DATE, STMNT_AMT, AMOUNT, GST_CREDIT) "
        "VALUES (501, 'ACME', '2026-10-31', 880.00, -100.00, -9.09)");
    // With the item above this makes up the header's amount: -100.00 - 50.00 = -150.00.
    exec(
        "INSERT INTO pcjitems (REC_NO, CLIENT_CODE, STMNT_DATE, STMNT_AMT, AMOUNT, GST_CREDIT) "
        "VALUES (501, 'ACME', '2026-09-30', 440.00, -50.00, -4.55)");
    exec("INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO) VALUES ('ACME', '2026-09-30', 3141)");
    // The file name is not set here, so each test must assign output.fileName before it runs the
    // report.
    output.createPdf = 1;
    output.folder = dir.path().string();
    output.title = "Credit Adjustment";
    output.author = "Varno Couriers";
  }
  test::ScratchFolder dir;
  report::ReportOutput output;  // a PDF alone
};

}  // namespace

TEST_F(CreditAdjustment, ListsTheCreditedInvoices) {
  output.fileName = dir / "ACME_CreditAdjustment_501.pdf";
  script.idle(30000ms);
  accounts::ReportOutcome out = accounts::runClientCreditAdjustment(501, output);
  ASSERT_TRUE(out.pdfWritten);
  EXPECT_EQ(out.pdfFile, dir / "ACME_CreditAdjustment_501.pdf");
  EXPECT_TRUE(test::qpdfChecks(out.pdfFile));
  // When the variable holds a path, the PDF is copied there, replacing what was there, so it can
  // be looked at after the run. A failed copy throws and fails the test.
  if (const char* keep = std::getenv("VOK_REPORT_LOOK"))
    std::filesystem::copy_file(out.pdfFile, keep, std::filesystem::copy_options::overwrite_existing);
  std::string text = test::pdfText(out.pdfFile);
  for (std::string expected : {"Varno Couriers", "ADJUSTMENT NOTE", "Thank you", "Acme Freight", "1 Dock Rd",
                               "2019", "Account:", "ACME", "Credit Date:", "20/11/2026", "$-150.00", "CN77",
                               "Original Invoice Anount", "3141", "-100.00", "-9.09"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  EXPECT_NE(text.find("ABN:"), std::string::npos);
  // Statement-date order; the October statement has no row, so its number prints as 0.
  std::size_t september = text.find("30/09/2026"), october = text.find("31/10/2026");
  // Both dates must be found before they are used: substr throws when it starts at npos.
  ASSERT_NE(september, std::string::npos);
  ASSERT_NE(october, std::string::npos);
  EXPECT_LT(september, october);
  // Cuts the text from the October date to the end of its line, so the lone 0 has to stand in that
  // row. Amounts such as -100.00 cannot match, because the pattern needs a space on both sides.
  std::string octoberLine = text.substr(october, text.find('\n', october) - october);
  EXPECT_NE(octoberLine.find(" 0 "), std::string::npos) << octoberLine;
  EXPECT_NE(test::pdfInfo(out.pdfFile).find("Author:          Varno Couriers"), std::string::npos);
  int sent = 0;
  EXPECT_TRUE(
      report::emailReportPdf(out.pdfWritten, out.pdfFile, [&](const std::string&) { return ++sent; }));
}

TEST_F(CreditAdjustment, NoAdjustmentOrNoItemsPrintsNothing) {
  // 999 has no header at all, while 502 has a header but no items.
  for (std::uint32_t recNo : {999u, 502u}) {
    SCOPED_TRACE(recNo);
    std::string file = dir / ("none" + std::to_string(recNo) + ".pdf");
    output.fileName = file;
    test::ScratchFolder unused;
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.idle(3000ms);
    accounts::ReportOutcome out = accounts::runClientCreditAdjustment(recNo, output);
    EXPECT_FALSE(out.pdfWritten);
    EXPECT_FALSE(std::filesystem::exists(file));
    // This sender would report success, so the false result has to come from emailReportPdf
    // itself.
    EXPECT_FALSE(
        report::emailReportPdf(out.pdfWritten, out.pdfFile, [](const std::string&) { return true; }));
    // The local source ends with this pass, so the fixture's script has to be put back before
    // then.
    ui::setEventSource(&script);
  }
}

// A note whose client is no longer on file prints an empty address block: never the
// address of the client the thread read before it.
TEST_F(CreditAdjustment, MissingClientPrintsNoEarlierClient) {
  exec(
      "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TRAN_DATE, REFERENCE, TYPE, AMOUNT) "
      "VALUES (503, 'GONE', '2026-11-22', 'CN79', 'CRN', -20.00)");
  // The item matters: without it 503 would print nothing, as 502 does, and the address block could
  // not be checked.
  exec(
      "INSERT INTO pcjitems (REC_NO, CLIENT_CODE, STMNT_DATE, STMNT_AMT, AMOUNT, GST_CREDIT) "
      "VALUES (503, 'GONE', '2026-10-31', 220.00, -20.00, -1.82)");
  output.fileName = dir / "ACME_first.pdf";
  script.idle(30000ms);
  // This run has to succeed, or there would be no earlier client whose details could leak into the
  // next note.
  ASSERT_TRUE(accounts::runClientCreditAdjustment(501, output).pdfWritten);  // reads Acme Freight
  output.fileName = dir / "GONE_CreditAdjustment_503.pdf";
  script.idle(30000ms);
  accounts::ReportOutcome out = accounts::runClientCreditAdjustment(503, output);
  ASSERT_TRUE(out.pdfWritten);
  std::string text = test::pdfText(out.pdfFile);
  // Finding 503's own reference and date shows that the text was extracted, so the absence checks
  // below cannot pass on an empty page.
  EXPECT_NE(text.find("CN79"), std::string::npos) << text;
  EXPECT_NE(text.find("22/11/2026"), std::string::npos) << text;
  for (std::string stale : {"Acme Freight", "1 Dock Rd", "Botany", "ACME"})
    EXPECT_EQ(text.find(stale), std::string::npos) << stale << " in\n" << text;
}
