// The driver revenue report on the March company: the cost of a line (its pay, else its
// override, else the job's cost), detailed and summary, the branch, the exports and the
// proposed names. Driver 11's line on ALPHA's quote (march_quote.h) earns nothing: no
// figure counts it.
#include "accounts/analysis/driver_revenue.h"

#include <gtest/gtest.h>

#include "tests/analysis/analysis_fixture.h"
#include "tests/analysis/march_quote.h"

using namespace vok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Plays the driver revenue report through its window with scripted input and compares the pages,
// the CSV, the workbook and the proposed PDF name with figures worked out by hand. The fixture
// books the jobs and prices their driver lines, then run() queues the common choices, adds the
// test's own and calls the report. Globals and the ReportCapture have to be in place before run(),
// since the report is made inside that call.
static auto* const driverRevenueTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("analysis_driver_revenue"));

namespace {

class DriverRevenue : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "CUSTFILE", "DRIVFILE", "INV", "INV_DRIV", "BRANCHES", "SYSTABLE"});
    test::loadMarch();
    // Needs the clients of loadMarch(): it raises ALPHA's credit limit with an UPDATE, which
    // changes nothing while the row is missing. The quote becomes job 101, so the updates below,
    // by job numbers 1 to 4, leave its line alone.
    test::bookMarchQuote();
    SET_SYSTABLE_VALUE("Ad-Hoc Reports Folder", dir.path().string());
    // 11: job 1 paid 30.00 (70.00 revenue), job 2 by its override 12.50 (100.00).
    // 12: job 2 at the job's cost 150.00 (100.00), job 3 20.00 (30.00), job 4 of branch
    // MEL 80.00 (220.00).
    test::exec("UPDATE inv_driv SET JOB_PAY = 30.00, JOB_REVENUE = 70.00 WHERE JOB_NO = 1");
    // Job 2 has two drivers. By job number alone driver 12 would get the override as well and no
    // longer fall back to the job's cost.
    test::exec(
        "UPDATE inv_driv SET PAY_OVERRIDE = 12.50, JOB_REVENUE = 100.00 WHERE JOB_NO = 2 AND DRIVER_CODE = "
        "11");
    test::exec("UPDATE inv_driv SET JOB_REVENUE = 100.00 WHERE JOB_NO = 2 AND DRIVER_CODE = 12");
    test::exec("UPDATE inv_driv SET JOB_PAY = 20.00, JOB_REVENUE = 30.00 WHERE JOB_NO = 3");
    test::exec("UPDATE inv_driv SET JOB_PAY = 80.00, JOB_REVENUE = 220.00 WHERE JOB_NO = 4");
  }
  void TearDown() override {
    GLO.MULTI_BRANCH = "";
    test::ScriptedTest::TearDown();
  }
  // Returns the script's problems for the test to check. steps only queues events, which play once
  // PRINTDRIVERREVENUE() has its window open, so whatever they capture must live until run()
  // returns.
  std::vector<std::string> run(const std::function<void(ui::ScriptedEventSource&)>& steps) {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Report Progress..."); })
        .type("FR_DRIVER", "1")
        .type("TO_DRIVER", "99")
        .type("FR_DATE", "01/03/2026")
        .type("TO_DATE", "31/03/2026");
    steps(s);
    s.press("Pause").idle(10000ms);
    PRINTDRIVERREVENUE();
    // s ends with this call, so the event source must point back at the fixture's script first.
    ui::setEventSource(&script);
    return s.problems();
  }
  test::ScratchFolder dir;
};

}  // namespace

TEST_F(DriverRevenue, Summary) {
  test::ReportCapture out;
  // No further choice gives the summary. Driver 11 costs 30.00 + 12.50 = 42.50 and brings 70.00 +
  // 100.00 = 170.00; with the quote's line it would be 82.50 and 670.00.
  auto problems = run([](ui::ScriptedEventSource&) {});
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string text = out.text();
  EXPECT_TRUE(test::lineHas(text, "11 | Dan Driver | 42.50 | 170.00")) << text;
  EXPECT_TRUE(test::lineHas(text, "12 | Eve Carrier | 250.00 | 350.00")) << text;
  EXPECT_TRUE(test::lineHas(text, "Report Totals | 292.50 | 520.00")) << text;
  EXPECT_EQ(text.find("Driver Total"), std::string::npos) << text;
}

TEST_F(DriverRevenue, DetailedWithItsExport) {
  test::ReportCapture out;
  // Pressing CSV replaces the typed x by the proposed name, under which the file is read below.
  auto problems =
      run([](ui::ScriptedEventSource& s) { s.press("OPTION_D").type("EXP_FILE_NAME", "x").press("CSV"); });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string text = out.text();
  EXPECT_TRUE(test::lineHas(text, "11 | Dan Driver")) << text;
  EXPECT_TRUE(test::lineHas(text, "02/03/2026 | ALPHA | EXP | 30.00 | 70.00")) << text;
  EXPECT_TRUE(test::lineHas(text, "02/03/2026 | ALPHA | EXP | 12.50 | 100.00")) << text;
  EXPECT_TRUE(test::lineHas(text, "02/03/2026 | ALPHA | EXP | 150.00 | 100.00")) << text;
  EXPECT_TRUE(test::lineHas(text, "Driver Total | 42.50 | 170.00")) << text;
  EXPECT_TRUE(test::lineHas(text, "Driver Total | 250.00 | 350.00")) << text;
  EXPECT_TRUE(test::lineHas(text, "Report Totals | 292.50 | 520.00")) << text;
  EXPECT_EQ(test::readAll(dir / "DriverRevenue_20260301_20260331.CSV"),
            "Driver,Name,Jobs Date,Client,Service,From,To,Cost,Revenue\r\n"
            "11,\"Dan Driver\",\"02/03/2026\",\"ALPHA\",\"EXP\",\"\",\"\",30.00,70.00\r\n"
            "11,\"Dan Driver\",\"02/03/2026\",\"ALPHA\",\"EXP\",\"\",\"\",12.50,100.00\r\n"
            "12,\"Eve Carrier\",\"02/03/2026\",\"ALPHA\",\"EXP\",\"\",\"\",150.00,100.00\r\n"
            "12,\"Eve Carrier\",\"03/03/2026\",\"ALPHA\",\"STD\",\"\",\"\",20.00,30.00\r\n"
            "12,\"Eve Carrier\",\"10/03/2026\",\"BRAVO\",\"STD\",\"\",\"\",80.00,220.00\r\n");
}

TEST_F(DriverRevenue, SummaryWorkbookAndBranch) {
  GLO.MULTI_BRANCH = "Y";
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource& s) {
    s.type("SEL_BRANCH", "SYD").type("EXP_FILE_NAME", "x").press("XLS");
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  // Job 4 of MEL drops out: 292.50 - 80.00 = 212.50 and 520.00 - 220.00 = 300.00, the whole
  // difference being driver 12's.
  EXPECT_TRUE(test::lineHas(out.text(), "Report Totals | 212.50 | 300.00")) << out.text();
  std::string cells = test::workbookCells(dir / "DriverRevenue_20260301_20260331.xlsx");
  EXPECT_TRUE(test::lineHas(cells, "A1=*Driver|B1=*Name|C1=*Cost|D1=*Revenue")) << cells;
  EXPECT_TRUE(test::lineHas(cells, "A2=11|B2=Dan Driver|C2=42.5|D2=170")) << cells;
  EXPECT_TRUE(test::lineHas(cells, "A3=12|B3=Eve Carrier|C3=170|D3=130")) << cells;
}

TEST_F(DriverRevenue, TheProposedPdfName) {
  test::ReportCapture out;
  auto problems = run([&](ui::ScriptedEventSource& s) {
    // The first press proposes a name from the dates run() typed; the second takes it away again.
    s.press("CREATE_PDF")
        .check([&](ui::Window& w) {
          EXPECT_EQ(w["PDF_FILENAME"].value, dir / "DriverRevenue_20260301_20260331.pdf");
        })
        .press("CREATE_PDF")
        .check([](ui::Window& w) { EXPECT_EQ(w["PDF_FILENAME"].value, ""); });
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}
