// The period-end summary and the receipts listing through their windows on a small
// company: the summary lines of one period end in sequence with their blank lines, the
// driver summary's blank billing period, and the current period's receipts of one
// billing period with their total (worked out by hand below).
#include "accounts/reports/period_end_reports.h"

#include <gtest/gtest.h>

#include "platform/ui/rights.h"
#include "tests/report/report_pages.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace std::chrono_literals;

// Drives the period-end summary and the receipts listing through scripted windows and compares the
// previewed pages, read back as text, with rows the tests insert. The fixture empties the tables
// and sets the next period ends. A test then adds its rows, puts a ReportCapture in place and
// queues window events before it calls the report procedure, because the call plays the queue and
// returns with the report done. A test that swaps the event source puts the fixture's own back
// before its substitute goes away.
static auto* const periodEndReportsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("report_accounts"));

namespace {

using vok::test::exec;

class PeriodEndReports : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "CUSTFILE", "PENDSUM", "PCJFILE"});
    // The three next period ends differ, so the date in a receipts heading shows which billing
    // period was used: 18 December for weekly, 31 December for monthly.
    exec(
        "INSERT INTO control (REC_NO, COY_NAME, NEXT_PEND_W, NEXT_PEND_F, NEXT_PEND_M) VALUES "
        "(1, 'Varno Couriers', '2026-12-18', '2026-12-25', '2026-12-31')");
  }
  void pend(const char* date, const char* type, const char* period, int seq, const char* action,
            const char* text, const char* amount) {
    exec(
        "INSERT INTO pendsum (PEND_DATE, TYPE, BILLING_PERIOD, SEQ, PRINT_ACTION, DESCRIPTION, AMOUNT) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {date, type, period, seq, action, text, amount});
  }
  // Each entry gets the date 10 December 2026 and deposit D17, which is why the expected rows
  // below share those cells. The values are bound in column order, so ref comes before type
  // although it is a later parameter.
  void entry(int recNo, const char* client, const char* type, const char* status, const char* amount,
             const char* unalloc, const char* ref, const char* notes = "") {
    exec(
        "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TRAN_DATE, REFERENCE, TYPE, STATUS, AMOUNT, UNALLOC_AMT, "
        "BANK_DEPOSIT, NOTES) VALUES (?, ?, '2026-12-10', ?, ?, ?, ?, ?, 'D17', ?)",
        {recNo, client, ref, type, status, amount, unalloc, notes});
  }
};

}  // namespace

TEST_F(PeriodEndReports, SummaryListsOnePeriodEndInSequence) {
  // Inserted out of order; the weekly client period end of 27 November has three lines.
  pend("2026-11-27", "C", "W", 3, "", "Closing balance", "1150.00");
  pend("2026-11-27", "C", "W", 1, "B", "Opening balance", "1000.00");
  pend("2026-11-27", "C", "W", 2, "P", "Sales for the period", "-1234567.89");
  // This row has another billing period, the next an earlier date, and the last another type with
  // a blank period. Each has sequence 1, like the opening balance, so a dropped condition would
  // bring one of them in.
  pend("2026-11-27", "C", "M", 1, "", "Monthly line", "5.00");
  pend("2026-11-20", "C", "W", 1, "", "Last week", "6.00");
  pend("2026-11-27", "D", "", 1, "", "Driver pay", "700.00");
  test::ReportCapture out;
  // The script types just the date: the client type and weekly period that the expected lines need
  // are the window's starting choices.
  script.check([](ui::Window& w) { EXPECT_EQ(w.title, "Print Period End Report"); })
      .type("PEND_DATE", "27/11/2026")
      .press("Print")
      .idle(5000ms);
  PRINTPENDREPORTSEL();
  ASSERT_EQ(out.pages.size(), 1u);
  const test::PageLines& lines = out.pages[0];
  auto at = [&](const std::string& what) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(what) != std::string::npos) return i;
    return lines.size();
  };
  EXPECT_NE(at("Client Period End Report - for Period Ending 27 NOV 2026"), lines.size())
      << test::joined(lines);
  std::size_t open = at("Opening balance"), sales = at("Sales for the period"), close = at("Closing balance");
  ASSERT_LT(close, lines.size()) << test::joined(lines);
  EXPECT_EQ(lines[open], "Opening balance | 1,000.00");
  EXPECT_EQ(lines[sales], "Sales for the period | -1,234,567.89");
  // pageLines keeps only rows that hold text, so the empty line after the opening balance has no
  // entry and the indexes still follow one another. The gap shows in lineTops instead.
  EXPECT_EQ(sales, open + 1);
  EXPECT_EQ(close, sales + 1);
  // 'B' leaves one empty line after its line; 'P' adds nothing.
  const auto& top = out.lineTops[0];
  // The tops are rounded to whole points, so a tolerance of 0.6 accepts exactly 26, which is two
  // lines of 13: the printed one and the empty one.
  EXPECT_NEAR(top[sales] - top[open], 26, 0.6);
  EXPECT_NEAR(top[close] - top[sales], 13, 0.6);
  std::string text = out.text();
  for (const char* other : {"Monthly line", "Last week", "Driver pay"})
    EXPECT_EQ(text.find(other), std::string::npos) << other;
  EXPECT_EQ(out.previews, 1);
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
}

TEST_F(PeriodEndReports, DriverSummaryIgnoresTheBillingPeriod) {
  pend("2026-11-27", "D", "", 1, "", "Driver pay", "700.00");
  pend("2026-11-27", "C", "M", 1, "", "Monthly line", "5.00");
  test::ReportCapture out;
  // The monthly period is chosen before the driver type, yet the driver line is stored with a
  // blank period. A search that still used M would find no driver line.
  script.type("PEND_DATE", "27/11/2026").press("PERIOD_M").press("TYPE_D").press("Print").idle(5000ms);
  PRINTPENDREPORTSEL();
  std::string text = out.text();
  EXPECT_NE(text.find("Driver Period End Report - for Period Ending 27 NOV 2026"), std::string::npos) << text;
  EXPECT_EQ(out.lineWith("Driver pay"), "Driver pay | 700.00");
  EXPECT_EQ(text.find("Monthly line"), std::string::npos);
}

TEST_F(PeriodEndReports, APeriodEndWithoutLinesHasNoPages) {
  test::ReportCapture out;
  for (bool print : {true, false}) {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    if (print)
      s.type("PEND_DATE", "01/01/2026").press("Print").idle(5000ms);
    else
      s.press("Cancel");
    PRINTPENDREPORTSEL();
    EXPECT_EQ(out.previews + out.prints, 0);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    // s is destroyed at the end of this turn, so the fixture's script has to be back in place
    // before anything else asks for events.
    ui::setEventSource(&script);
  }
}

TEST_F(PeriodEndReports, ReceiptsOfTheCurrentPeriodForOneBillingPeriod) {
  // The entries themselves carry no billing period; ALPHA's W and BRAVO's M decide which listing
  // they join.
  exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, BILLING_PER) VALUES ('ALPHA', 'Alpha', 'W'), ('BRAVO', "
      "'Bravo', 'M')");
  entry(1, "ALPHA", "CSH", "NEW", "100.00", "20.00", "CHQ1", "Paid at the counter");
  entry(2, "ALPHA", "CSH", "NEW", "1050.50", "0.00", "CHQ2");
  entry(3, "BRAVO", "CSH", "NEW", "70.00", "0.00", "CHQ3");   // a monthly client
  entry(4, "ALPHA", "CSH", "OLD", "999.00", "0.00", "CHQ4");  // closed
  entry(5, "ALPHA", "C/N", "NEW", "-30.00", "-30.00", "CN1");
  ui::ScriptedEventSource s1, s2, s3;
  {
    ui::setEventSource(&s1);
    // Each block has its own capture, destroyed before the next is made. The destructor clears the
    // hooks, so overlapping lifetimes would leave the newer capture without them.
    test::ReportCapture out;
    s1.check([](ui::Window& w) { EXPECT_EQ(w.title, "Print Payments/Cash Receipts"); })
        .press("Print")
        .idle(5000ms);
    PRINTCASHCURRENTSEL();
    std::string text = out.text();
    EXPECT_NE(text.find("Cash Receipts for the period ending 18 DEC 2026"), std::string::npos) << text;
    EXPECT_EQ(out.lineWith("CHQ1"), "ALPHA | 10-12-26 | CHQ1 | CSH | 100.00 | 20.00 | D17");
    EXPECT_EQ(out.lineWith("CHQ2"), "ALPHA | 10-12-26 | CHQ2 | CSH | 1,050.50 | 0.00 | D17");
    EXPECT_EQ(out.lineWith("Paid at"), "Paid at the counter");
    for (const char* absent : {"CHQ3", "CHQ4", "CN1"})
      EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    // 100.00 + 1,050.50
    EXPECT_EQ(out.lineWith("Total Cash"), "Total Cash Receipts for the period | 1,150.50");
  }
  {
    ui::setEventSource(&s2);
    test::ReportCapture out;
    s2.chooseText("TYPE2", "C/N").press("Print").idle(5000ms);
    PRINTCASHCURRENTSEL();
    EXPECT_NE(out.text().find("Credit Notes for the period ending 18 DEC 2026"), std::string::npos);
    EXPECT_EQ(out.lineWith("CN1"), "ALPHA | 10-12-26 | CN1 | C/N | -30.00 | -30.00 | D17");
    EXPECT_EQ(out.lineWith("Total Credit"), "Total Credit Notes for the period | -30.00");
  }
  {
    ui::setEventSource(&s3);
    test::ReportCapture out;
    // Choosing monthly changes both the heading date, taken from NEXT_PEND_M, and the clients:
    // CHQ3 alone remains, hence the total of 70.00.
    s3.press("PERIOD_M").press("Print").idle(5000ms);
    PRINTCASHCURRENTSEL();
    EXPECT_NE(out.text().find("Cash Receipts for the period ending 31 DEC 2026"), std::string::npos);
    EXPECT_NE(out.lineWith("CHQ3"), "");
    EXPECT_EQ(out.lineWith("Total Cash"), "Total Cash Receipts for the period | 70.00");
  }
  ui::setEventSource(&script);
  for (auto* s : {&s1, &s2, &s3})
    EXPECT_TRUE(s->problems().empty()) << ::testing::PrintToString(s->problems());
}

TEST_F(PeriodEndReports, ManyReceiptsRunOverPagesWithTheTotalAtTheEnd) {
  exec("INSERT INTO custfile (CLIENT_CODE, NAME, BILLING_PER) VALUES ('ALPHA', 'Alpha', 'W')");
  // 120 receipts of 1.00 .. 120.00: 7,260.00; every tenth has two lines of notes.
  for (int i = 1; i <= 120; ++i)
    entry(100 + i, "ALPHA", "CSH", "NEW", (std::to_string(i) + ".00").c_str(), "0.00",
          ("R" + std::to_string(1000 + i)).c_str(), i % 10 ? "" : "First line of the note\nSecond line");
  test::ReportCapture out;
  script.press("Print").idle(5000ms);
  PRINTCASHCURRENTSEL();
  ASSERT_GE(out.pages.size(), 3u);
  std::string text = out.text();
  // The references run from R1001 to R1120, equal in length, so none is contained in another. A
  // count of exactly 1 shows that a page break neither drops nor repeats a receipt.
  for (int i = 1; i <= 120; ++i) EXPECT_EQ(test::countOf(text, "R" + std::to_string(1000 + i)), 1) << i;
  EXPECT_EQ(test::countOf(text, "Second line"), 12);
  for (const auto& page : out.pages) EXPECT_NE(test::joined(page).find("Chq.No/Ref."), std::string::npos);
  EXPECT_NE(test::joined(out.pages.back()).find("Total Cash Receipts for the period | 7,260.00"),
            std::string::npos);
}

TEST_F(PeriodEndReports, SummaryWindowNeedsItsAccessRight) {
  // Refuses the summary procedure by returning no rights, grants everything else, and notes each
  // name it is asked about so the test can show that the question was put.
  struct Deny : ui::RightsProvider {
    std::uint32_t allowed(std::string_view procedure) override {
      asked.emplace_back(procedure);
      return procedure == "PrintPendReportSel" ? 0u : ui::kAllRights;
    }
    void editRights(std::string_view, std::string_view) override {}
    std::vector<std::string> asked;
  } deny;
  // The provider is a local object, so it is taken out again below before it goes out of scope.
  ui::setRightsProvider(&deny);
  // A printable row is present, so the empty output below comes from the refusal and not from
  // missing data.
  pend("2026-11-27", "C", "W", 1, "", "Opening balance", "1000.00");
  test::ReportCapture out;
  script.answer("AccessRestricted", Button::Ok);
  PRINTPENDREPORTSEL();
  ui::setRightsProvider(nullptr);
  EXPECT_EQ(out.previews + out.prints, 0);
  EXPECT_NE(std::find(deny.asked.begin(), deny.asked.end(), "PrintPendReportSel"), deny.asked.end());
  auto titles = script.titles();
  EXPECT_EQ(std::find(titles.begin(), titles.end(), "Print Period End Report"), titles.end());
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
}

// Unlike the summary, which has no pages without lines, the receipts listing prints one page with
// its total line when nothing matches.
TEST_F(PeriodEndReports, NoReceiptsPrintsAZeroTotal) {
  test::ReportCapture out;
  script.press("Print").idle(5000ms);
  PRINTCASHCURRENTSEL();
  ASSERT_EQ(out.pages.size(), 1u);
  EXPECT_EQ(out.lineWith("Total Cash"), "Total Cash Receipts for the period | 0.00");
}
