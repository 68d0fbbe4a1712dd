// The invoices-billed list on a small company: the range, the three sort orders, the
// totals (worked out by hand below), the proposed PDF and export names, the PDF, the
// Excel workbook (numbers as numbers, dates as dates) and the CSV file, and the
// export names checked against their folder.
#include "accounts/reports/invoices_billed.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dictionary/library/glo.h"
#include "platform/report/xlsx_sheet.h"
#include "services/settings/settings_access.h"
#include "tests/report/report_pages.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// GoogleTest runs a registered environment before the first test, so the database is ready when
// the fixtures start. The framework takes ownership of the object and deletes it, so nothing here
// may do so.
static auto* const invoicesBilledTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("report_accounts"));

namespace {

using vok::test::exec;

void statement(const char* client, const std::string& date, int number, const char* amount, const char* gst,
               const char* outstanding) {
  exec(
      "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, GST_CHARGES, STMNT_AMT_OS) VALUES "
      "(?, ?, ?, ?, ?, ?)",
      {client, date, number, amount, gst, outstanding});
}

// Prints one member of the zip archive to standard output, without unpacking it to disk. The exit
// code is dropped, so a caller needs at least one search that must succeed: an empty result would
// satisfy every "not found" check.
std::string unzipped(const std::string& file, const std::string& member) {
  return test::runTool({"unzip", "-p", file, member}).output;
}

// Each test gets its own fixture, and so its own scratch folder and freshly emptied tables. A test
// inserts its rows, creates a capture, then plays a script through run() and compares what was
// captured or written.
class InvoicesBilled : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    // The totals cover whatever rows lie in the range, so a row left by another test would change
    // the sums worked out by hand.
    test::emptyTables({"CONTROL", "STMNT"});
    exec("INSERT INTO control (REC_NO, COY_NAME) VALUES (1, 'Varno Couriers')");
    // Sends the proposed files into the scratch folder. The expected names lie in its "temp"
    // subfolder, which is not created here.
    SET_SYSTABLE_VALUE("PDF-Folder", dir.path().string());
    folder = (dir.path() / "temp").string();
  }
  // November: ALPHA 103 (15th; 50.00 + 5.00 GST, 55.00 outstanding), BRAVO 102 (15th;
  // 200.00 + 20.00, paid), ALPHA 101 (30th; 100.00 + 10.00, 110.00 outstanding).
  // Totals: 350.00 before GST, 35.00 GST, 385.00, 165.00 outstanding.
  void november() {
    // The insertion order 101, 102, 103 matches none of the three expected sort orders, so a list
    // that was not sorted would fail each case.
    statement("ALPHA", "2026-11-30", 101, "110.00", "10.00", "110.00");
    statement("BRAVO", "2026-11-15", 102, "220.00", "20.00", "0.00");
    statement("ALPHA", "2026-11-15", 103, "55.00", "5.00", "55.00");
    // This row and the next lie one day outside either end of the range. They show that both ends
    // are included but nothing beyond them; either amount would also upset the totals.
    statement("CHARLIE", "2026-12-01", 104, "9.00", "0.00", "9.00");
    statement("DELTA", "2026-10-31", 105, "8.00", "0.00", "8.00");
  }
  // Queues the date range, then the caller's steps, then the start of the run, and plays it all
  // during the PRINTSTMNT_LIST call. The steps come before Pause so that their choices are in
  // place when the list is made. The caller must create its ReportCapture beforehand. Returns the
  // script's problems, empty when it went as expected.
  std::vector<std::string> run(const std::function<void(ui::ScriptedEventSource&)>& steps) {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Invoices Billed within selected date range"); })
        .type("FR_DATE", "01/11/2026")
        .type("TO_DATE", "30/11/2026");
    steps(s);
    s.press("Pause").idle(10000ms);
    PRINTSTMNT_LIST();
    // The local script is about to go out of scope, so the fixture's own source must be put back
    // before returning.
    ui::setEventSource(&script);
    return s.problems();
  }
  // The invoice numbers in the order the list shows them.
  static std::string numbers(const test::ReportCapture& out) {
    std::string order;
    for (const auto& page : out.pages)
      for (const auto& line : page)
        for (const char* n : {"101", "102", "103"})
          if (line.find(std::string("| ") + n + " |") != std::string::npos) order += std::string(n) + " ";
    return order;
  }
  test::ScratchFolder dir;
  std::string folder;
};

}  // namespace

TEST_F(InvoicesBilled, SortOrdersAndTotals) {
  november();
  struct Case {
    const char* radio;
    // SORT_D puts the 15th before the 30th, with ALPHA before BRAVO on the same day. SORT_C keeps
    // ALPHA's two invoices together by date. SORT_A gives the order of falling outstanding
    // amounts: 110.00, 55.00, 0.00.
    const char* order;
  } cases[] = {{"SORT_D", "103 102 101 "}, {"SORT_C", "103 101 102 "}, {"SORT_A", "101 103 102 "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    // A fresh capture for each case starts the preview and print counts at zero again.
    test::ReportCapture out;
    auto problems = run([&](ui::ScriptedEventSource& s) { s.press(c.radio); });
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_EQ(numbers(out), c.order) << out.text();
    // 50.00 is not stored anywhere: it is the amount 55.00 less the GST 5.00.
    EXPECT_EQ(out.lineWith("| 103 |"), "ALPHA | 15/11/2026 | 103 | 50.00 | 5.00 | 55.00 | 55.00");
    EXPECT_EQ(out.lineWith("Totals"), "Totals | 350.00 | 35.00 | 385.00 | 165.00");
    EXPECT_EQ(out.text().find("104"), std::string::npos);
    // Preview on: printed once the preview is confirmed, although "Print Report" was not asked again.
    EXPECT_EQ(out.previews, 1);
    EXPECT_EQ(out.prints, 1);
  }
  EXPECT_FALSE(fs::exists(folder + "/InvoicesBilled_20261101_20261130.pdf"));  // no PDF asked
}

TEST_F(InvoicesBilled, WritesThePdfUnderTheProposedName) {
  november();
  test::ReportCapture out;
  // The check is queued after the press, so it sees the name that CREATE_PDF has just filled in,
  // built from the two typed dates.
  auto problems = run([&](ui::ScriptedEventSource& s) {
    s.press("CREATE_PDF").check([&](ui::Window& w) {
      EXPECT_EQ(w["PDF_FILENAME"].value, folder + "/InvoicesBilled_20261101_20261130.pdf");
    });
    s.press("PREVIEW").press("PRINT_IT");  // only the PDF
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string pdf = folder + "/InvoicesBilled_20261101_20261130.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(test::qpdfChecks(pdf));
  std::string text = test::pdfText(pdf);
  EXPECT_NE(text.find("Invoices Billed from 01/11/2026 to 30/11/2026"), std::string::npos) << text;
  EXPECT_NE(text.find("385.00"), std::string::npos) << text;
  // The window chooses no document properties: none reach the file from elsewhere.
  EXPECT_EQ(test::pdfInfo(pdf).find("Varno Couriers"), std::string::npos);
  // Neither count can be negative, so a zero sum means there was neither a preview nor a print.
  EXPECT_EQ(out.previews + out.prints, 0);
  // For looking at the result by eye: the variable names an existing folder that receives a copy.
  // Without it nothing is copied.
  if (const char* look = std::getenv("VOK_REPORT_LOOK"))
    fs::copy_file(pdf, fs::path(look) / "InvoicesBilled.pdf", fs::copy_options::overwrite_existing);
}

TEST_F(InvoicesBilled, PreviewClosedUnconfirmedWritesAndPrintsNothing) {
  november();
  // The argument makes the capture leave the preview unconfirmed. PREVIEW is not pressed here, so
  // it stays on and the PDF has to wait for that confirmation.
  test::ReportCapture out(false);
  run([&](ui::ScriptedEventSource& s) { s.press("CREATE_PDF"); });
  EXPECT_EQ(out.previews, 1);
  EXPECT_EQ(out.prints, 0);
  // is_empty throws for a folder that does not exist, so this also needs the run to have created
  // it.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(InvoicesBilled, ExcelWorkbookHoldsNumbersAndDates) {
  november();
  test::ReportCapture out;
  auto problems = run([&](ui::ScriptedEventSource& s) {
    s.press("PREVIEW").press("PRINT_IT");
    // Pressing XLS replaces a name already typed with the proposed one, which is why any text will
    // do here.
    s.type("EXP_FILE_NAME", "anything").press("XLS").check([&](ui::Window& w) {
      EXPECT_EQ(w["EXP_FILE_NAME"].value, folder + "/InvoicesBilled_20261101_20261130.xlsx");
    });
    s.type("EXP_FILE_NAME", "billed.xls");  // the operator's own name: an Excel workbook is .xlsx
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string book = folder + "/billed.xlsx";
  ASSERT_TRUE(fs::exists(book));
  EXPECT_FALSE(fs::exists(folder + "/billed.xls"));
  // A workbook keeps its texts in a shared table and puts just their index in the cell, so
  // headings are looked for in one member and numbers in the other.
  std::string sheet = unzipped(book, "xl/worksheets/sheet1.xml");
  std::string strings = unzipped(book, "xl/sharedStrings.xml");
  for (const char* head :
       {"Client", "Date", "Inv. No.", "Amt. Ex.GST", "GST", "Total Inv.", "Amt. OS", "ALPHA"})
    EXPECT_NE(strings.find(std::string(">") + head + "<"), std::string::npos) << head << strings;
  // Row 2 is invoice 103 of 15 November 2026: the client a text, the date Excel's day
  // number (days from 30 December 1899), the number and the amounts numbers.
  const int serial = Date::fromYmd(2026, 11, 15) - Date::fromYmd(1899, 12, 30);
  EXPECT_NE(sheet.find("<c r=\"A2\" t=\"s\""), std::string::npos) << sheet;
  // For 15 November 2026 the day number is 46341.
  EXPECT_NE(sheet.find("<v>" + std::to_string(serial) + "</v>"), std::string::npos) << sheet;
  // In the sheet format a cell without a t attribute is a number. Its absence here, with the day
  // number found above, shows that the date was not written as text.
  EXPECT_EQ(sheet.find("<c r=\"B2\" t="), std::string::npos) << sheet;
  for (const char* cell : {"C2", "D2", "E2", "F2", "G2"})
    EXPECT_EQ(sheet.find(std::string("<c r=\"") + cell + "\" t="), std::string::npos) << cell;
  EXPECT_NE(sheet.find("<v>103</v>"), std::string::npos);
  // Stored values carry no trailing zeros, so 50.00 is written as 50. The two decimals come from
  // the number format checked in the styles below.
  EXPECT_NE(sheet.find("<v>50</v>"), std::string::npos);
  EXPECT_NE(sheet.find("<v>110</v>"), std::string::npos);
  std::string styles = unzipped(book, "xl/styles.xml");
  EXPECT_NE(styles.find("dd mmm yyyy"), std::string::npos);
  EXPECT_NE(styles.find("#,##0.00"), std::string::npos);
  // No temporary file may stay beside the finished workbook.
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
}

TEST_F(InvoicesBilled, CsvFileAsTheAccountsPackageReadsIt) {
  november();
  test::ReportCapture out;
  auto problems = run([&](ui::ScriptedEventSource& s) {
    s.press("PREVIEW").press("PRINT_IT").press("CSV");  // no name: nothing proposed, no message
    s.check([](ui::Window& w) { EXPECT_EQ(w["EXP_FILE_NAME"].value, ""); });
    // Once some name is there, CSV replaces it with the proposed one, so the file is read under
    // that name and not as "x".
    s.type("EXP_FILE_NAME", "x").press("CSV");
  });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::string csv = test::readAll(folder + "/InvoicesBilled_20261101_20261130.csv");
  // The whole file is compared, including the line ends. The number is padded to ten characters
  // and is not quoted, while client and amounts are. No sort was chosen, and the order equals that
  // of SORT_D. There is no totals line.
  EXPECT_EQ(csv,
            "Client,Date,Inv.No,Amt.Ex.Gst,GST,Inv.Total,Amt.OS\r\n"
            "\"ALPHA\",15 NOV 2026,       103,\"50.00\",\"5.00\",\"55.00\",\"55.00\"\r\n"
            "\"BRAVO\",15 NOV 2026,       102,\"200.00\",\"20.00\",\"220.00\",\"0.00\"\r\n"
            "\"ALPHA\",30 NOV 2026,       101,\"100.00\",\"10.00\",\"110.00\",\"110.00\"\r\n");
}

TEST_F(InvoicesBilled, BlankDatesListTheFirstOfJanuary) {
  // Taken from today's date because blank dates fall in the current year; a fixed year would soon
  // make the test fail.
  const int year = Date::today().year();
  statement("ALPHA", Date::fromYmd(year, 1, 1).toSql(), 201, "11.00", "1.00", "11.00");
  statement("ALPHA", Date::fromYmd(year, 1, 2).toSql(), 202, "22.00", "2.00", "22.00");
  test::ReportCapture out;
  // The script is built by hand because run() would type a range.
  ui::ScriptedEventSource s;
  ui::setEventSource(&s);
  s.press("Pause").idle(10000ms);
  PRINTSTMNT_LIST();
  ui::setEventSource(&script);
  EXPECT_NE(out.lineWith("| 201 |"), "");
  // lineWith gives an empty string when no line matches, so the invoice of 2 January is not
  // listed.
  EXPECT_EQ(out.lineWith("| 202 |"), "");
}

// The dates go round the 30 days of November, five invoices a day, so all 150 lie inside the
// range. The numbers run from 1000 to 1149.
TEST_F(InvoicesBilled, ManyInvoicesRunOverPages) {
  // 150 invoices of 1.10 (1.00 + 0.10 GST): 150.00, 15.00, 165.00.
  for (int i = 0; i < 150; ++i)
    statement("ALPHA", (Date::fromYmd(2026, 11, 1) + i % 30).toSql(), 1000 + i, "1.10", "0.10", "1.10");
  test::ReportCapture out;
  run([](ui::ScriptedEventSource&) {});
  ASSERT_GE(out.pages.size(), 3u);
  // The column headings must be repeated on each page, not just on the first.
  for (const auto& page : out.pages)
    EXPECT_NE(test::joined(page).find("Amt. Outstanding"), std::string::npos);
  std::string text = out.text();
  // Exactly one match for each number shows that no row is lost or printed twice where a page
  // ends.
  for (int i = 0; i < 150; ++i)
    EXPECT_EQ(test::countOf(text, "| " + std::to_string(1000 + i) + " |"), 1) << i;
  EXPECT_NE(test::joined(out.pages.back()).find("Totals | 150.00 | 15.00 | 165.00 | 165.00"),
            std::string::npos);
}

TEST(InvoicesBilledNames, ExportNamesStayInTheirFolder) {
  // An empty path means the name is refused. A bare name goes into the given folder, and an
  // absolute one keeps its own. A missing extension is added; for XLS ".xls" becomes ".xlsx",
  // while CSV leaves ".txt" alone. Names with ".." or a relative subfolder are refused.
  struct Case {
    const char* name;
    const char* type;
    const char* path;
  } cases[] = {
      {"billed.xls", "XLS", "/data/billed.xlsx"},
      {"billed.XLS", "XLS", "/data/billed.xlsx"},
      {"billed", "XLS", "/data/billed.xlsx"},
      {"billed.xlsx", "XLS", "/data/billed.xlsx"},
      {"billed", "CSV", "/data/billed.csv"},
      {"billed.txt", "CSV", "/data/billed.txt"},
      {"  billed.csv  ", "CSV", "/data/billed.csv"},
      {"/elsewhere/out.xls", "XLS", "/elsewhere/out.xlsx"},
      {"../up.csv", "CSV", ""},
      {"/data/../etc/x.csv", "CSV", ""},
      {"sub/x.csv", "CSV", ""},
      {"..", "CSV", ""},
      {"", "CSV", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(accounts::exportPath(c.name, "/data", c.type), c.path) << c.name;
  EXPECT_EQ(accounts::invoicesBilledStem(Date::fromYmd(2026, 1, 1), Date::fromYmd(2026, 12, 31)),
            "InvoicesBilled_20260101_20261231");
}

TEST(InvoicesBilledNames, AnAbandonedWorkbookLeavesNoFile) {
  test::ScratchFolder dir;
  std::string path = dir / "book.xlsx";
  // The unnamed stream closes at the end of the statement, so the older content is on disk before
  // the sheet is opened.
  std::ofstream(path) << "an older workbook";
  {
    // The inner scope destroys the sheet without finish(), which is what abandons it.
    report::XlsxSheet sheet;
    ASSERT_TRUE(sheet.open(path));
    sheet.text(0, 0, "half");
  }  // never finished
  EXPECT_EQ(test::readAll(path), "an older workbook");
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  // The one file left is the older workbook, so the half-written one was cleared away too.
  EXPECT_EQ(files, 1);
  report::XlsxSheet bad;
  // A bad path may be reported by either call. finish() is tried just when open() succeeded.
  EXPECT_TRUE(!bad.open(dir / "no/such/folder/book.xlsx") || !bad.finish());
  EXPECT_FALSE(fs::exists(dir / "no/such/folder/book.xlsx"));
}

TEST_F(InvoicesBilled, CancelledPdfLeavesNoFinishedFile) {
  // 20 000 invoices: some 380 pages, long enough to cancel while the PDF is drawn.
  std::string sql;
  for (int i = 0; i < 20000; ++i) {
    // Rows are sent in batches of 1000: every thousandth starts a new INSERT and the others are
    // joined on with a comma.
    sql += (i % 1000 ? ",(" : "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT) VALUES (");
    sql += "'C" + std::to_string(i) + "', '2026-11-15', " + std::to_string(i) + ", 1.10)";
    // The last index, 19999, also ends a batch, so nothing stays unsent. Another row count must
    // remain a multiple of 1000.
    if (i % 1000 == 999) exec(sql), sql.clear();
  }
  // The older PDF has to be there before the run, so the test makes the folder itself.
  fs::create_directories(folder);
  const std::string pdf = folder + "/InvoicesBilled_20261101_20261130.pdf";
  std::ofstream(pdf) << "an older list";
  ui::ScriptedEventSource s;
  ui::setEventSource(&s);
  s.type("FR_DATE", "01/11/2026")
      .type("TO_DATE", "30/11/2026")
      .press("CREATE_PDF")
      .press("PREVIEW")
      .press("PRINT_IT");
  // Cancel has to follow Pause, which run() would put last. The short wait lets the drawing begin,
  // and the question that comes up is answered with Yes.
  s.press("Pause").idle(300ms).press("Cancel").answer("Cancel PDF?", Button::Yes);
  PRINTSTMNT_LIST();
  ui::setEventSource(&script);
  EXPECT_EQ(test::readAll(pdf), "an older list");  // never replaced by a half-written one
  // The older PDF must be the sole entry, so no temporary file was left either.
  for (const auto& e : fs::directory_iterator(folder)) EXPECT_TRUE(e.path() == pdf) << e.path();
  auto titles = s.titles();
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Please Wait..."), titles.end());
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
}

TEST_F(InvoicesBilled, ARangeWithoutInvoicesPrintsZeroTotals) {
  november();
  test::ReportCapture out;
  ui::ScriptedEventSource s;
  ui::setEventSource(&s);
  // The range lies before all the rows inserted by november().
  s.type("FR_DATE", "01/01/2025").type("TO_DATE", "31/01/2025").press("Pause").idle(10000ms);
  PRINTSTMNT_LIST();
  ui::setEventSource(&script);
  // An empty range still gives a page, and the totals line below shows zeros, not blanks.
  ASSERT_EQ(out.pages.size(), 1u);
  EXPECT_EQ(numbers(out), "");
  EXPECT_EQ(out.lineWith("Totals"), "Totals | 0.00 | 0.00 | 0.00 | 0.00");
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
}
