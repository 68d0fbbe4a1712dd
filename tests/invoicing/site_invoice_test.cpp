// The site edition's job invoices: trucks and drivers of a job, freight without the
// extra charges, the number taken like the standard run's, no amounts in the summary,
// and daily billing that sets the billing date only.
#include "accounts/invoicing/site_invoice.h"

#include <gtest/gtest.h>

#include <thread>

#include "dictionary/library/glo.h"
#include "dictionary/library/vokglob.h"
#include "tests/invoicing/invoice_fixture.h"
#include "tests/report/report_pages.h"

using namespace vok;
using namespace std::chrono_literals;
using V = std::vector<std::string>;

// Produces the site edition's job invoices for clients billed daily and weekly and checks the
// pages, the archived PDFs and the rows left in inv, stmnt and stmsum. Most tests go through
// run(), which fills the settings, agrees to billing and collects messages in `told`; one prints a
// single client's invoice directly to look at its pages. The last one runs the standard and the
// site invoices at the same time, each thread with its own dictionary set-up and event source.
static auto* const siteInvoiceTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("invoicing_site"));

namespace {

class SiteInvoice : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::setUpCompany();
    test::emptyTables({"INV_DRIV", "DRIVFILE"});
    // Driver 11 has no trade name and is printed by name, while driver 12 appears as Fast Co.
    // Driver 99, used below, is left out of this table, and his truck GONE1 must then be missing
    // from the invoice.
    test::exec(
        "INSERT INTO drivfile (DRIVER_CODE, NAME, TRADE_NAME) VALUES (11, 'Ned Eleven', ''), "
        "(12, 'Tom Twelve', 'Fast Co')");
    test::exec(
        "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG, JOB_DATE) VALUES (101, 11, 'ABC123', ?), "
        "(101, 12, 'XYZ789', ?), (101, 99, 'GONE1', ?)",
        {test::runDate().toSql(), test::runDate().toSql(), test::runDate().toSql()});
    script.idle(60000ms);
  }
  // Billing is always confirmed here, so a client left unbilled owes that to the period and not to
  // the operator's answer. Messages end up in `told`, which a test can expect to be empty.
  std::vector<invoicing::SiteClientRun> run(const std::string& period) {
    invoicing::SiteRunSettings s;
    s.billingPeriod = period;
    s.runDate = test::runDate();
    s.archiveRoot = dir.path().string();
    s.company = "Varno Couriers";
    invoicing::InvoiceRunHooks hooks;
    hooks.confirmBilling = [](const std::string&) { return true; };
    hooks.tell = [&](const std::string& text, const std::string&) { told.push_back(text); };
    return invoicing::runSiteInvoices(s, hooks);
  }
  test::ScratchFolder dir;
  V told;
};

TEST_F(SiteInvoice, DailyRunPrintsEachJobAndBillsWithoutAmounts) {
  test::ReportCapture capture;
  auto done = run("D");
  // The two daily clients, DAY1 and DAY2; the weekly client WEEK1 is not part of this run.
  ASSERT_EQ(done.size(), 2u);
  EXPECT_GE(capture.previews, 2);
  EXPECT_EQ(done[0].document.statementNo, 1001u);
  EXPECT_TRUE(done[0].billed);
  EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
  // Cash jobs are billed too; the invoice number is left as it was.
  EXPECT_EQ(
      test::rowsOf("SELECT JOB_NO, INVOICE_BILLED FROM inv WHERE CLIENT_CODE = 'DAY1' AND DATE_BILLED = ? "
                   "ORDER BY JOB_NO",
                   {test::runDate().toSql()}),
      (V{"101|0", "102|0", "105|0"}));
  // The zero amounts are intended: the invoices carry charges, but the statement rows do not
  // repeat them.
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, STMNT_NO, STMNT_AMT FROM stmnt ORDER BY STMNT_NO"),
            (V{"DAY1|1001|0.00", "DAY2|1002|0.00"}));
  // Freight of 80.00 and waiting time of 20.00 make up the 100.00 of job 101, so the extra charge
  // is not counted in the freight line as well.
  const std::string text = test::pdfText(done[0].document.pdfFile);
  for (const char* want : {"TRUCK REG:", "ABC123, XYZ789", "Ned Eleven, Fast Co", "Freight Charges:", "80.00",
                           "Waiting time", "20.00", "TOTAL CLIENT CHARGE", "System ID:"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " missing from\n" << text;
  EXPECT_EQ(text.find("GONE1"), std::string::npos);
}

// Each job is its own invoice: a page per job whose header carries the job's number and
// whose footer its own totals (DAY1: 101 of 100.00 + 10.00, the cash job 105 of
// 30.00 + 3.00 and 102 of 50.00 + 5.00, in date order).
TEST_F(SiteInvoice, EachJobsPageShowsItsOwnNumberAndTotals) {
  report::ReportOutput previewOnly;
  previewOnly.preview = 1;
  test::ReportCapture capture;
  const invoicing::SiteInvoiceOutcome out = invoicing::printSiteInvoice("DAY1", test::runDate(), previewOnly);
  ASSERT_TRUE(out.produced);
  // Date order puts 105 before 102. The table below follows the same order because page i is
  // compared with row i.
  EXPECT_EQ(invoicing::jobNumbers(out.jobs), (std::vector<std::uint32_t>{101, 105, 102}));
  const struct {
    const char *job, *charge, *gst, *total;
  } want[] = {{"101", "100.00", "10.00", "110.00"},
              {"105", "30.00", "3.00", "33.00"},
              {"102", "50.00", "5.00", "55.00"}};
  // Fatal on purpose: the loop indexes the pages by the table's size and would read past the end
  // if one were lacking.
  ASSERT_EQ(capture.pages.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const test::PageLines& page = capture.pages[i];
    SCOPED_TRACE(test::joined(page));
    // Each figure is looked up beside its caption on that page only, so a running total would
    // show: the second page must say 33.00, not 143.00.
    EXPECT_EQ(test::figureBeside(page, "System ID:"), want[i].job);
    EXPECT_EQ(test::figureBeside(page, "TOTAL CHARGES"), want[i].charge);
    EXPECT_EQ(test::figureBeside(page, "TAXES"), want[i].gst);
    EXPECT_EQ(test::figureBeside(page, "TOTAL CLIENT CHARGE"), want[i].total);
  }
}

TEST_F(SiteInvoice, WeeklyRunKeepsAnEmptySummaryForThePeriodEnd) {
  auto done = run("W");
  ASSERT_EQ(done.size(), 1u);
  // Although run() confirms billing, a weekly client stays unbilled: its number 1001 waits in
  // stmsum with zero amounts and stmnt stays empty.
  EXPECT_FALSE(done[0].billed);
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, STMNT_NO, STMNT_AMT, TRANSPORT_TOTAL FROM stmsum"),
            V{"WEEK1|1001|0.00|0.00"});
  EXPECT_TRUE(test::column("SELECT CLIENT_CODE FROM stmnt").empty());
}

}  // namespace

namespace {

// A standard run and a site run at once on two threads: each keeps its own report-output
// block, so each writes its own clients' files into its own archive.
TEST_F(SiteInvoice, RunsOnTwoThreadsKeepTheirOutputApart) {
  test::ScratchFolder standardRoot, siteRoot;
  // Each result is written by one thread and read only after both joins, so no lock is needed.
  std::vector<invoicing::ClientRun> standard;
  std::vector<invoicing::SiteClientRun> site;
  std::string standardName, siteName;
  std::thread a([&] {
    dict::DictionaryInit();
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.idle(60000ms);
    invoicing::InvoiceRunSettings settings;
    settings.runDate = test::runDate();
    settings.archiveRoot = standardRoot.path().string();
    invoicing::InvoiceRunHooks hooks;
    // Billing is declined, so this thread only produces documents. The site thread passes empty
    // hooks.
    hooks.confirmBilling = [](const std::string&) { return false; };
    standard = invoicing::runInvoices(settings, hooks);
    if (!standard.empty()) standardName = standard.back().pdfFile;
    // Cleared while `s` still exists, because the pointer must not outlive the local source.
    ui::setEventSource(nullptr);
  });
  std::thread b([&] {
    dict::DictionaryInit();
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.answerAlways("could not be sent to a printer", Button::Ok).idle(60000ms);
    invoicing::SiteRunSettings settings;
    // Weekly picks WEEK1 alone, so the two runs bill different clients and their file names can be
    // told apart.
    settings.billingPeriod = "W";
    settings.runDate = test::runDate();
    settings.archiveRoot = siteRoot.path().string();
    site = invoicing::runSiteInvoices(settings, {});
    if (!site.empty()) siteName = site.back().document.pdfFile;
    ui::setEventSource(nullptr);
  });
  a.join();
  b.join();
  ASSERT_EQ(standard.size(), 2u);
  ASSERT_EQ(site.size(), 1u);
  for (const auto& r : standard) {
    EXPECT_TRUE(r.pdfWritten) << r.client;
    // rfind with position 0 tests for a prefix: the path must begin with this run's own archive
    // folder, which a mixed-up output block would break.
    EXPECT_EQ(r.pdfFile.rfind(standardRoot.path().string(), 0), 0u) << r.pdfFile;
  }
  EXPECT_TRUE(site[0].document.pdfWritten);
  EXPECT_EQ(site[0].document.pdfFile.rfind(siteRoot.path().string(), 0), 0u) << site[0].document.pdfFile;
  EXPECT_NE(standardName.find("DAY2_"), std::string::npos) << standardName;
  EXPECT_NE(siteName.find("WEEK1_"), std::string::npos) << siteName;
  // Numbers: three documents, three numbers.
  EXPECT_EQ(test::column("SELECT COUNT(DISTINCT STMNT_NO) FROM stmsum"), V{"3"});
}

}  // namespace
