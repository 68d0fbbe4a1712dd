// The revenue and profit report on the March company: per client and per driver (a job
// counts in full for each of its drivers), subtotals and totals worked out by hand, the
// export as CSV and as a workbook (numbers, sums as formulas, a frozen heading row),
// the right to export, the defaults and the margin rule. ALPHA's quote with driver 11
// (march_quote.h) earns nothing: neither the client's nor the driver's figures count it.
#include "accounts/analysis/revenue_profit.h"

#include <gtest/gtest.h>

#include "tests/analysis/analysis_fixture.h"
#include "tests/analysis/march_quote.h"
#include "tests/ui/rights_fixture.h"

using namespace vok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Drives the revenue and profit report with scripted input and compares what comes out, as pages,
// CSV, workbook or PDF, with figures worked out by hand. A fixture test loads the company, queues
// its input through run(), which calls PRINTREVENUEPROFIT(), and then reads the captured pages or
// the exported file. The last test calls the date defaults and the margin rule directly, without
// window or tables. GoogleTest owns the environment registered here.
static auto* const revenueProfitTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("analysis_revenue"));

namespace {

class RevenueProfit : public test::ScriptedTest {
 protected:
  // The tables are emptied before the company is loaded, since the expected totals are exact and
  // leftover rows would add to them. The last line sends exported files to a folder that belongs
  // to this test alone.
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "CUSTFILE", "DRIVFILE", "INV", "INV_DRIV"});
    test::loadMarch();
    test::bookMarchQuote();
    SET_SYSTABLE_VALUE("Revenue And Profit Reports", dir.path().string());
  }
  // The calls on s only queue input; PRINTREVENUEPROFIT() consumes it once its window is open. The
  // caller's steps sit between the dates and the Pause key, so they act on a window that already
  // has its period.
  std::vector<std::string> run(const std::function<void(ui::ScriptedEventSource&)>& steps) {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Revenu & Profit Report"); })
        .type("FR_DATE", "01/03/2026")
        .type("TO_DATE", "31/03/2026");
    steps(s);
    s.press("Pause").idle(10000ms);
    PRINTREVENUEPROFIT();
    // s dies when this method returns, so the fixture's own script takes over first; otherwise a
    // pointer to a dead object would stay registered.
    ui::setEventSource(&script);
    return s.problems();
  }
  test::ScratchFolder dir;
};

}  // namespace

TEST_F(RevenueProfit, PerClientAndService) {
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource&) {});
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  // ALPHA: EXP 300.00 - 210.00 (2 jobs) = 90.00, 30.00 %; STD 50.00 - 40.00 = 10.00, 20.00 %;
  // 350.00 - 250.00 = 100.00, 28.57 %. BRAVO: EXP 0.00 against 40.00 shows no profit and no
  // margin; STD 300.00 - 200.00 = 100.00, 33.33 %; 300.00 - 240.00 = 60.00, 20.00 %.
  // GHOST has no client row. Total 730.00 - 510.00 = 220.00, 30.14 %.
  std::string text = out.text();
  EXPECT_TRUE(test::lineHas(text, "ALPHA | Alpha Freight | EXP | 300.00 | 210.00 | 2 | 90.00 | 30.00"))
      << text;
  EXPECT_TRUE(test::lineHas(text, "ALPHA | Alpha Freight | STD | 50.00 | 40.00 | 1 | 10.00 | 20.00")) << text;
  EXPECT_TRUE(test::lineHas(text, "Sub Totals | 350.00 | 250.00 | 3 | 100.00 | 28.57")) << text;
  EXPECT_TRUE(test::lineHas(text, "BRAVO | Bravo \"Parts\", Ltd | EXP | 0.00 | 40.00 | 1 | 0.00 | 0.00"))
      << text;
  // A subtotal's profit is its charge less its cost, not the sum of the profit column: BRAVO's
  // lines show 0.00 and 100.00, yet the subtotal is 60.00.
  EXPECT_TRUE(test::lineHas(text, "Sub Totals | 300.00 | 240.00 | 2 | 60.00 | 20.00")) << text;
  EXPECT_TRUE(
      test::lineHas(text, "GHOST | *** CLIENT NOT ON FILE *** | STD | 80.00 | 20.00 | 1 | 60.00 | 75.00"))
      << text;
  EXPECT_TRUE(test::lineHas(text, "*** REPORT TOTALS *** | 730.00 | 510.00 | 6 | 220.00 | 30.14")) << text;
  EXPECT_EQ(text.find("999.00"), std::string::npos);
  EXPECT_EQ(out.previews, 1);
}

// Job 2 has both drivers, so its 200.00 and 150.00 appear under 11 and again under 12. The total
// therefore shows 2 + 3 = 5 jobs, although only jobs 1 to 4 take part.
TEST_F(RevenueProfit, PerDriverCountsAJobForEachOfItsDrivers) {
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource& s) { s.press("BY_DRIVER"); });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  // 11: jobs 1 and 2 (EXP 300.00 - 210.00). 12 (the current driver's name): job 2
  // (EXP 200.00 - 150.00), jobs 3 and 4 (STD 350.00 - 240.00); 550.00 - 390.00 = 160.00,
  // 29.09 %. Total 850.00 - 600.00 = 250.00, 29.41 %: more than the client total.
  std::string text = out.text();
  EXPECT_TRUE(test::lineHas(text, "11 | Dan Driver | EXP | 300.00 | 210.00 | 2 | 90.00 | 30.00")) << text;
  EXPECT_TRUE(test::lineHas(text, "12 | Eve Carrier | EXP | 200.00 | 150.00 | 1 | 50.00 | 25.00")) << text;
  EXPECT_TRUE(test::lineHas(text, "12 | Eve Carrier | STD | 350.00 | 240.00 | 2 | 110.00 | 31.43")) << text;
  EXPECT_TRUE(test::lineHas(text, "Sub Totals | 550.00 | 390.00 | 3 | 160.00 | 29.09")) << text;
  EXPECT_TRUE(test::lineHas(text, "*** REPORT TOTALS *** | 850.00 | 600.00 | 5 | 250.00 | 29.41")) << text;
}

// An empty upper bound narrows the range to the one code typed: from BRAVO gives 300.00, without
// GHOST's 80.00. An empty lower bound leaves the start open: up to BRAVO gives 350.00 + 300.00 =
// 650.00, and 160.00 / 650.00 rounds to 24.62 %.
TEST_F(RevenueProfit, ClientAndDriverRanges) {
  struct Case {
    const char *field, *from, *to, *total;
  } cases[] = {
      {"CLIENT", "BRAVO", "", "*** REPORT TOTALS *** | 300.00 | 240.00 | 2 | 60.00 | 20.00"},
      {"CLIENT", "", "BRAVO", "*** REPORT TOTALS *** | 650.00 | 490.00 | 5 | 160.00 | 24.62"},
      {"DRIVER", "11", "", "*** REPORT TOTALS *** | 300.00 | 210.00 | 2 | 90.00 | 30.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.from + "-" + c.to);
    test::ReportCapture out;
    run([&](ui::ScriptedEventSource& s) {
      if (std::string(c.field) == "DRIVER") s.press("BY_DRIVER");
      s.type(std::string("FR_") + c.field, c.from).type(std::string("TO_") + c.field, c.to);
    });
    EXPECT_TRUE(test::lineHas(out.text(), c.total)) << out.text();
  }
}

TEST_F(RevenueProfit, CsvExport) {
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource& s) {
    // This check runs while the window is still open, so it sees the proposed name and not the
    // finished file. The empty client codes leave two underscores in a row.
    s.press("PREVIEW").press("PRINT_IT").press("CSV").check([](ui::Window& w) {
      // The name follows the codes and dates typed so far (no client codes here).
      EXPECT_NE(w["EXP_FILE_NAME"].value.find("/Revenue_Profit__2026-03-01_2026-03-31.CSV"),
                std::string::npos);
    });
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string csv = test::readAll(dir / "Revenue_Profit__2026-03-01_2026-03-31.CSV");
  // The whole file is compared, so line ends, quoting and blank lines count as much as the
  // figures. BRAVO's name holds quotation marks and a comma: the marks are doubled, and the
  // surrounding quotes keep the comma from splitting the cell.
  EXPECT_EQ(csv,
            "Client,Name,Service,Charge,Cost,# Jobs,% Profit\r\n"
            "\"ALPHA\",\"Alpha Freight\",\"EXP\",\"300.00\",\"210.00\",\"2\",\"30.00\"\r\n"
            "\"ALPHA\",\"Alpha Freight\",\"STD\",\"50.00\",\"40.00\",\"1\",\"20.00\"\r\n"
            ",,\"Client Total\",\"350.00\",\"250.00\",\"3\",\"28.57\"\r\n"
            "\r\n"
            "\"BRAVO\",\"Bravo \"\"Parts\"\", Ltd\",\"EXP\",\"0.00\",\"40.00\",\"1\",\"0.00\"\r\n"
            "\"BRAVO\",\"Bravo \"\"Parts\"\", Ltd\",\"STD\",\"300.00\",\"200.00\",\"1\",\"33.33\"\r\n"
            ",,\"Client Total\",\"300.00\",\"240.00\",\"2\",\"20.00\"\r\n"
            "\r\n"
            "\"GHOST\",\"*** CLIENT NOT ON FILE ***\",\"STD\",\"80.00\",\"20.00\",\"1\",\"75.00\"\r\n"
            ",,\"Client Total\",\"80.00\",\"20.00\",\"1\",\"75.00\"\r\n"
            "\r\n"
            ",,\"*** REPORT TOTAL ***\",\"730.00\",\"510.00\",\"6\",\"30.14\"\r\n");
  EXPECT_EQ(out.previews + out.prints, 0);
}

// The row numbers in the formulas follow from the layout: headings in row 1, ALPHA in 2 and 3 with
// its total in 4, BRAVO in 6 and 7 with its total in 8, GHOST in 10 with its total in 11, and the
// report total in 13. Rows 5, 9 and 12 are empty.
TEST_F(RevenueProfit, WorkbookHoldsNumbersAndSums) {
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource& s) { s.press("PREVIEW").press("PRINT_IT").press("XLS"); });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string book = dir / "Revenue_Profit__2026-03-01_2026-03-31.xlsx";
  ASSERT_TRUE(fs::exists(book));
  std::string cells = test::workbookCells(book);
  EXPECT_TRUE(test::lineHas(cells, "freeze=A2")) << cells;
  EXPECT_TRUE(
      test::lineHas(cells,
                    "A1=*Client Code|B1=*Client Name|C1=*Service|D1=*Client Charge|E1=*Cost|F1=*# Jobs|"
                    "G1=*% Profit"))
      << cells;
  EXPECT_TRUE(test::lineHas(cells, "A2=ALPHA|B2=Alpha Freight|C2=EXP|D2=300|E2=210|F2=2|G2=30")) << cells;
  EXPECT_TRUE(test::lineHas(cells, "A3=ALPHA|B3=Alpha Freight|C3=STD|D3=50|E3=40|F3=1|G3=20")) << cells;
  // The first = separates cell and content, the second begins the formula. The margin is a plain
  // value because percentages cannot be summed: 100.00 / 350.00 gives 28.57.
  EXPECT_TRUE(test::lineHas(cells, "C4=Client Total|D4==SUM(D2:D3)|E4==SUM(E2:E3)|F4==SUM(F2:F3)|G4=28.57"))
      << cells;
  EXPECT_TRUE(test::lineHas(cells, "C8=Client Total|D8==SUM(D6:D7)|E8==SUM(E6:E7)|F8==SUM(F6:F7)|G8=20"))
      << cells;
  // SUMIF adds only the rows whose column C reads Client Total, so D4 + D8 + D11 = 350 + 300 + 80
  // = 730 and the detail rows are not counted twice. The listing puts an extra star before cells
  // of this row, hence four stars before the label.
  EXPECT_TRUE(
      test::lineHas(cells,
                    "C13=**** REPORT TOTAL ***|D13=*=SUMIF(C2:C12,\"Client Total\",D2:D12)|"
                    "E13=*=SUMIF(C2:C12,\"Client Total\",E2:E12)|F13=*=SUMIF(C2:C12,\"Client Total\",F2:F12)|"
                    "G13=*30.14"))
      << cells;
  // The values of the sums are stored with them, for readers that do not calculate.
  std::string values = test::runTool({"/usr/bin/python3", "-c",
                                      "import sys, openpyxl\n"
                                      "ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active\n"
                                      "print(ws['D4'].value, ws['D13'].value, ws['F13'].value)\n",
                                      book})
                           .output;
  // openpyxl does not calculate formulas; with data_only it returns the results stored in the
  // file, so these numbers must have been written there.
  EXPECT_EQ(values, "350 730 6\n");
}

TEST_F(RevenueProfit, TheWorkbookOpensInLibreOffice) {
  const char* office = nullptr;
  // There is no early exit, so soffice is used when both paths exist.
  for (const char* p : {"/usr/bin/libreoffice", "/usr/bin/soffice"})
    if (fs::exists(p)) office = p;
  if (!office) GTEST_SKIP() << "LibreOffice is not installed";
  run([](ui::ScriptedEventSource& s) { s.press("PREVIEW").press("PRINT_IT").press("XLS"); });
  const std::string book = dir / "Revenue_Profit__2026-03-01_2026-03-31.xlsx";
  test::ScratchFolder converted;
  test::runTool({office, "--headless", "--convert-to", "csv", "--outdir", converted.path().string(), book});
  std::string csv = test::readAll(converted / "Revenue_Profit__2026-03-01_2026-03-31.csv");
  // The sums calculated by LibreOffice itself.
  EXPECT_NE(csv.find("Client Total,350"), std::string::npos) << csv;
  EXPECT_NE(csv.find("*** REPORT TOTAL ***,730"), std::string::npos) << csv;
}

// Without the export right both export controls are disabled and the folder stays empty, yet the
// report still runs.
TEST_F(RevenueProfit, TheExportNeedsItsRight) {
  test::TestRights rights;
  rights.set("PrintRevenueProfit", 1);  // "Access" alone
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource& s) {
    s.check([](ui::Window& w) {
      EXPECT_TRUE(w["XLS_OR_CSV"].disabled);
      EXPECT_TRUE(w["EXP_FILE_NAME"].disabled);
    });
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_EQ(out.previews, 1);  // the report itself needs no more than access
}

TEST_F(RevenueProfit, WritesThePdf) {
  test::ReportCapture out;
  auto problems =
      run([](ui::ScriptedEventSource& s) { s.press("CREATE_PDF").press("PREVIEW").press("PRINT_IT"); });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string pdf = dir / "Revenue_Profit__2026-03-01_2026-03-31.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(test::qpdfChecks(pdf));
  std::string text = test::pdfText(pdf);
  EXPECT_NE(text.find("*** REPORT TOTALS ***"), std::string::npos) << text;
  EXPECT_NE(text.find("Varno Couriers"), std::string::npos) << text;
  // Setting VOK_REPORT_LOOK to an existing folder keeps a copy to look at, replacing an earlier
  // one. copy_file throws if the folder is missing, which fails the test.
  if (const char* look = std::getenv("VOK_REPORT_LOOK"))
    fs::copy_file(pdf, fs::path(look) / "RevenueProfit.pdf", fs::copy_options::overwrite_existing);
}

// The default period runs from the first of the month to yesterday: on 15 March, 1 to 14 March.
TEST(RevenueProfitRules, DefaultsAndMargins) {
  const Date today = Date::fromYmd(2026, 3, 15);
  accounts::RevenueProfitSelection s;
  s.applyDefaults(today);
  EXPECT_EQ(s.fromDate, Date::fromYmd(2026, 3, 1));
  EXPECT_EQ(s.toDate, Date::fromYmd(2026, 3, 14));
  accounts::RevenueProfitSelection first;  // on the 1st: 1 March to 28 February, nothing
  first.applyDefaults(Date::fromYmd(2026, 3, 1));
  EXPECT_GT(first.fromDate, first.toDate);
  // A charge of zero gives zero profit and zero margin whatever the cost, as there is nothing to
  // divide by. With a charge, a loss shows in full: one cent against 50.00 gives -49.99 / 0.01 =
  // -499900.00 %, so the margin needs room for six digits before the point.
  struct Case {
    const char *charge, *cost, *profit, *margin;
  } cases[] = {{"200.00", "150.00", "50.00", "25.00"},
               {"0.00", "40.00", "0.00", "0.00"},
               {"350.00", "250.00", "100.00", "28.57"},
               {"10.00", "30.00", "-20.00", "-200.00"},
               {"0.01", "50.00", "-49.99", "-499900.00"}};
  for (const Case& c : cases) {
    auto p = accounts::profitOf(*Decimal::parse(c.charge), *Decimal::parse(c.cost));
    EXPECT_EQ(p.amount.toString(), c.profit) << c.charge;
    EXPECT_EQ(p.margin.toString(), c.margin) << c.charge;
  }
}
