// The site edition's despatch and client documents: a truck's run sheet (its share of
// each job, whole kilograms, two containers, the job type filter), the delivery note of
// every truck of a job, the window's refusal while detail lines lack a truck, the
// pre-alert's lines, and its window e-mailing only the PDF it wrote.
#include "accounts/site_documents/site_documents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/picture.h"
#include "services/settings/settings_access.h"
#include "tests/invoicing/invoice_fixture.h"
#include "tests/mail/loopback_smtp.h"
#include "tests/report/report_pages.h"

using namespace vok;
using namespace std::chrono_literals;
using V = std::vector<std::string>;

// Runs the site edition's run sheet, delivery note and pre-alert against a small set of jobs,
// trucks and detail lines that SetUp inserts. Printed reports are read through a ReportCapture and
// PDFs as text from a scratch folder. Two tests go through the selection windows instead, with the
// operator's steps queued before the call, and look at what was printed or mailed. The figures in
// SetUp are chosen so that job totals, truck shares and single lines can be told apart, so
// changing one may blunt several tests.
static auto* const siteDocumentsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("invoicing_site_docs"));

namespace {

class SiteDocuments : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::setUpCompany();
    test::emptyTables({"INV_DRIV", "DRIVFILE", "INV_DETAIL", "INV_PACKID", "CUST_EMAIL"});
    const std::string d = test::runDate().toSql();
    test::exec(
        "INSERT INTO drivfile (DRIVER_CODE, NAME, MOBILE_PHONE, VEH_DESCR) VALUES (11, 'Ned Eleven', "
        "'0400 111', 'Prime mover'), (12, 'Tom Twelve', '0400 222', 'Rigid')");
    // The job's own 7 items and 21.2 kg differ from its detail lines, which add up to 10 items and
    // 66.2 kg, so a document shows which of the two it used.
    test::exec(
        "UPDATE inv SET JOB_TYPE = 'LCL', DEL_REQ_DATE = ?, PUP_REQ_DATE = ?, CUSTOMS_FORMALITY = 'Cleared', "
        "ITEMS = 7, WEIGHT = 21.2 WHERE JOB_NO = 101",
        {d, d});
    // A second job type on the same truck and day gives the run sheet's filter something to leave
    // out.
    test::exec("UPDATE inv SET JOB_TYPE = 'FCL' WHERE JOB_NO = 201");
    test::exec(
        "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG, JOB_DATE) VALUES (101, 11, 'ABC123', ?), "
        "(201, 11, 'ABC123', ?), (101, 12, 'XYZ789', ?)",
        {d, d, d});
    // ABC123 carries three containers of job 101, one more than the run sheet shows, and XYZ789 a
    // fourth. Only the first line has dimensions, and the job 201 line has no container at all.
    test::exec(
        "INSERT INTO inv_detail (JOB_NO, POSITION, DESCRIPTION, ITEMS, WEIGHT, CONTAINER_NO, TRUCK_REG, "
        "BILL_OF_LADING, LENGTH, WIDTH, HEIGHT) VALUES "
        "(101, 1, 'Crates', 3, 10.6, 'CONT-A', 'ABC123', 'BL-1', 120, 80, 90), "
        "(101, 2, 'Boxes', 4, 10.6, 'CONT-B', 'ABC123', '', 0, 0, 0), "
        "(101, 3, 'Drums', 1, 5.0, 'CONT-C', 'ABC123', '', 0, 0, 0), "
        "(101, 4, 'Pipes', 2, 40.0, 'CONT-D', 'XYZ789', 'BL-2', 0, 0, 0), "
        "(201, 1, 'Bales', 5, 50.0, '', 'ABC123', '', 0, 0, 0)");
    // A pack line names no truck, so it belongs to the job as a whole.
    test::exec(
        "INSERT INTO inv_packid (JOB_NO, PACK_ID, ITEMS, WEIGHT, CUBIC) VALUES (101, 'PK-9', 1, 2.0, 0.5)");
  }
  test::ScratchFolder dir;
};

TEST_F(SiteDocuments, RunSheetShowsTheTrucksShareOfEachJob) {
  test::ReportCapture capture;
  // Driver 77 gets a job line but no row in drivfile, which the last run sheet of this test needs.
  test::exec("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG, JOB_DATE) VALUES (101, 77, 'NONE', ?)",
             {test::runDate().toSql()});
  script.idle(60000ms);
  site::PrintDriverRunSheet_ZENTA("11", "ABC123", test::runDate().toSql(), "ALL");
  const std::string text = capture.text();
  // Job 101 on ABC123: 3 + 4 + 1 packages, 10.6 + 10.6 + 5.0 kg taken whole as they add.
  const std::string line = capture.lineWith("101");
  // The bars pin a whole cell; a bare 8 could match inside another figure.
  EXPECT_NE(line.find("| 8 |"), std::string::npos) << line;
  // 10.6 gives 10, another 10.6 gives 20 and 5.0 gives 25. Adding first and cutting afterwards
  // would give 26 from 26.2.
  EXPECT_NE(line.find("| 25 |"), std::string::npos) << line;
  EXPECT_NE(line.find("CONT-A"), std::string::npos) << line;
  // Searched in the whole text, since the second container need not stand on the line with the job
  // number.
  EXPECT_NE(text.find("CONT-B"), std::string::npos);
  EXPECT_EQ(text.find("CONT-C"), std::string::npos);  // only the first two are shown
  EXPECT_NE(text.find("Ned Eleven"), std::string::npos);
  EXPECT_NE(text.find("201"), std::string::npos);

  // Takes over from the first capture, so both sheets printed below land in `lcl`. Job 201 is
  // looked for before the second one is added.
  test::ReportCapture lcl;
  site::PrintDriverRunSheet_ZENTA("11", "ABC123", test::runDate().toSql(), "LCL");
  EXPECT_EQ(lcl.lineWith("201"), "");
  site::PrintDriverRunSheet_ZENTA("77", "NONE", test::runDate().toSql(), "ALL");
  EXPECT_NE(lcl.text().find("*** NOT ON FILE ***"), std::string::npos);
}

TEST_F(SiteDocuments, DeliveryNoteHasABlockPerTruckAndTheJobsTotals) {
  const report::ReportOutput pdfOnly = test::pdfOnlyInto(dir.path(), "101.pdf");
  script
      .answerAlways("Delivery Note can only be produced when a job has at least one truck allocated",
                    Button::Ok)
      .idle(60000ms);
  // An empty truck registration asks for every truck of the job.
  auto out = site::PrintDriverDeliveryNote_ZENTA(101, "", "ALL", pdfOnly);
  ASSERT_TRUE(out.pdfWritten);
  const std::string text = test::pdfText(out.pdfFile);
  // The containers are those of ABC123 alone, all three of them, unlike on the run sheet. 21.2 is
  // the job's weight; the trucks' lines add up to 26.2 and 40.0.
  for (const char* want : {"DELIVERY NOTE/TRUCK CONSIGNMENT NOTE", "Truck Reg.: ABC123", "Truck Reg.: XYZ789",
                           "Driver Name: Ned Eleven", "120 x 80 x 90 cm", "Pipes", "PK-9",
                           "CONT-A CONT-B CONT-C", "BL-1", "21.2", "ETD:", "ETA:"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " missing from\n" << text;
  EXPECT_LT(text.find("Truck Reg.: ABC123"), text.find("Truck Reg.: XYZ789"));
  EXPECT_EQ(test::countOf(text, "PK-9"), 2);  // the pack lines follow every truck's block

  // SetUp allocates trucks to jobs 101 and 201 only, so job 102 brings up the message answered
  // above and prints nothing.
  auto none = site::PrintDriverDeliveryNote_ZENTA(102, "", "ALL", pdfOnly);
  EXPECT_FALSE(none.printedAny);
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
}

TEST_F(SiteDocuments, WindowRefusesWhileDetailLinesLackATruck) {
  // Job 101 keeps a truck on every line, yet one unassigned job is enough to stop the whole run.
  test::exec("UPDATE inv_detail SET TRUCK_REG = '' WHERE JOB_NO = 201");
  test::ReportCapture capture;
  script.type("FR_DRIVER", "11")
      .type("FR_DATE", formatDate(test::runDate(), "@d6"))
      .press("Print")
      .answer("Job Number: 201 has Shipment Detail lines not assigned to a Truck Reg.", Button::Ok)
      .answer("There are 1 jobs that require Truck Reg. in Shipment Detail lines.", Button::Ok);
  PRINTDRIVERRUNDOCSSEL_ZENTA();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  EXPECT_EQ(capture.previews + capture.prints, 0);
}

TEST_F(SiteDocuments, PreAlertLinesByKind) {
  const report::ReportOutput pdfOnly = test::pdfOnlyInto(dir.path(), "101.pdf");
  script.idle(60000ms);
  auto local = site::PrintClientPreAlert_ZENTA(101, "LPA", pdfOnly);
  ASSERT_TRUE(local.pdfWritten);
  std::string text = test::pdfText(local.pdfFile);
  EXPECT_NE(text.find("Shipment Pre-alert for Local Customers"), std::string::npos);
  EXPECT_NE(text.find("ETA:"), std::string::npos);
  EXPECT_EQ(text.find("ETD:"), std::string::npos);
  EXPECT_EQ(text.find("Driver Name:"), std::string::npos);
  // The pre-alert is not tied to a truck, so CONT-D from XYZ789 joins the three of ABC123.
  EXPECT_NE(text.find("Container Number: CONT-A CONT-B CONT-C CONT-D"), std::string::npos) << text;
  EXPECT_EQ(test::countOf(text, "Shipper:"), 2);  // the job block twice
  // Both kinds write to 101.pdf; left in place, the local file could be read as the cross-border
  // run's result.
  std::filesystem::remove(local.pdfFile);
  auto cross = site::PrintClientPreAlert_ZENTA(101, "CBPA", pdfOnly);
  text = test::pdfText(cross.pdfFile);
  EXPECT_NE(text.find("Customs Formalities: Cleared"), std::string::npos);
  EXPECT_NE(text.find("Driver Name: Ned Eleven"), std::string::npos);
}

// The operator leaves the preview without printing: no new PDF, so the older file of the
// job lying in the folder is not e-mailed in its place.
TEST_F(SiteDocuments, PreAlertWindowNeverSendsAnOlderFile) {
  test::LoopbackSmtp smtp;
  ASSERT_TRUE(smtp.running());
  SET_SYSTABLE_VALUE("SmtpDefaultServer", "127.0.0.1");
  // The port is known only once the server runs, so it has to be stored before either window
  // opens.
  SET_SYSTABLE_VALUE("SmtpDefaultPort", std::to_string(smtp.port()));
  SET_SYSTABLE_VALUE("SmtpSenderAddress", "despatch@varno.test");
  SET_SYSTABLE_VALUE("Folder - Client Pre Alert", dir.path().string());
  // Has the very name the window's own PDF would get. The temporary stream closes at the end of
  // the statement, so the file is complete on disk before the window looks.
  std::ofstream(dir / "101.pdf") << "%PDF-1.4 an older pre-alert";
  test::exec(
      "INSERT INTO cust_email (CLIENT_CODE, ADDR_TYPE, EMAIL_ADDR) VALUES ('DAY1', 'Pre-Alert', "
      "'alerts@dayone.test')");
  {
    // `false` makes the capture decline the preview; the block ends it before the confirming
    // capture is set up.
    test::ReportCapture declined(false);
    ui::ScriptedEventSource first;
    // The declined round has its own event source, leaving `script` untouched for the second.
    // `script` must be put back before `first` goes out of scope, or the window code would keep a
    // pointer to a dead object.
    ui::setEventSource(&first);
    first.press("REPORT_TYPE_LPA").press("PREVIEW").press("EMAIL_SILENTLY").press("Print").idle(60000ms);
    PRINTCLIENTPREALERTSEL_ZENTA(101, "LCL", "DAY1");
    ui::setEventSource(&script);
  }
  EXPECT_TRUE(smtp.received().empty());
  // Confirmed, the new PDF goes to the saved address.
  test::ReportCapture confirmed;
  // The same presses as before, so the confirmed preview is the only thing that can account for
  // the mail.
  script.press("REPORT_TYPE_LPA").press("PREVIEW").press("EMAIL_SILENTLY").press("Print").idle(60000ms);
  PRINTCLIENTPREALERTSEL_ZENTA(101, "LCL", "DAY1");
  auto mails = smtp.received();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].header("to").find("alerts@dayone.test"), std::string::npos);
  EXPECT_EQ(mails[0].header("subject"), "Pre-Alert for Job Number 101 from Varno Couriers");
  // Fatal on purpose, as the next line dereferences the attachment.
  ASSERT_NE(mails[0].attachment("101.pdf"), nullptr);
  EXPECT_EQ(mails[0].attachment("101.pdf")->body, test::readAll(dir / "101.pdf"));
}

}  // namespace
