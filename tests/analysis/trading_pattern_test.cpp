// The client trading pattern on the March company: days and 7-day blocks per client,
// client totals, the class filter, the two sort orders, the defaults and the PDF name.
// ALPHA's quote of 02/03/2026 (march_quote.h) is no trade: no figure counts it.
#include "accounts/analysis/trading_pattern.h"

#include <gtest/gtest.h>

#include "tests/analysis/analysis_fixture.h"
#include "tests/analysis/march_quote.h"
#include "tests/ui/rights_fixture.h"

using namespace vok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs the trading pattern report with scripted input and compares the client lines and totals it
// prints with figures worked out by hand. run() queues the dates and the test's own steps, calls
// PRINTTRADINGPATTERN() and returns the problems noted; listed() then reduces the captured pages
// to the lines that matter. The access test scripts the report without run(), and the last test
// checks the default ranges with no window at all.
static auto* const tradingPatternTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("analysis_trading"));

namespace {

class TradingPattern : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "CUSTFILE", "DRIVFILE", "INV", "INV_DRIV", "BRANCHES"});
    test::loadMarch();
    test::bookMarchQuote();
  }
  // The period ends on GHOST's only trading day, 20 March, so the expected lines also prove that
  // the last day is included. The fixture's script is put back before s goes out of scope.
  std::vector<std::string> run(const std::function<void(ui::ScriptedEventSource&)>& steps) {
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Print Trading Pattern Report"); })
        .type("FR_DATE", "01/03/2026")
        .type("TO_DATE", "20/03/2026");
    steps(s);
    s.press("Pause").idle(10000ms);
    PRINTTRADINGPATTERN();
    ui::setEventSource(&script);
    return s.problems();
  }
  // The lines that hold a client code or a total, in order.
  static std::string listed(const test::ReportCapture& out) {
    // rfind(text, 0) == 0 tests for a prefix, so page headings and other lines drop out and page
    // breaks do not affect the comparison.
    std::string all;
    for (const auto& page : out.pages)
      for (const auto& line : page)
        if (line.rfind("ALPHA", 0) == 0 || line.rfind("BRAVO", 0) == 0 || line.rfind("GHOST", 0) == 0 ||
            line.rfind("Client Totals", 0) == 0)
          all += line + "\n";
    return all;
  }
};

}  // namespace

// The average is value over jobs: ALPHA's 350.00 / 3 gives 116.67, not the mean of 150.00 and
// 50.00. BRAVO's job of 0.00 on the 16th still counts as a job and a day, which halves its average
// to 150.00. GHOST has no client row and so no class cell.
TEST_F(TradingPattern, DaysPerClientByCode) {
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource& s) { s.type("SORT_BY", "Client Code"); });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_EQ(listed(out),
            "ALPHA | ABC X1 | 02/03/2026 | 2 | 150.00 | 300.00\n"
            "ALPHA | ABC X1 | 03/03/2026 | 1 | 50.00 | 50.00\n"
            "Client Totals for: | Alpha Freight | 2 days | 3 | 116.67 | 350.00\n"
            "BRAVO | DEF X1 | 10/03/2026 | 1 | 300.00 | 300.00\n"
            "BRAVO | DEF X1 | 16/03/2026 | 1 | 0.00 | 0.00\n"
            "Client Totals for: | Bravo \"Parts\", Ltd | 2 days | 2 | 150.00 | 300.00\n"
            "GHOST | 20/03/2026 | 1 | 80.00 | 80.00\n"
            "Client Totals for: | *** CLIENT NOT ON FILE *** | 1 days | 1 | 80.00 | 80.00\n");
  EXPECT_NE(out.text().find("Clients Trading Pattern - From 01/03/2026 to 20/03/2026"), std::string::npos);
}

// The blocks are counted from the first day of the range, not from a weekday. The client total
// still counts trading days: ALPHA has one block line but 2 days. No order is typed here, so the
// order by class is the default.
TEST_F(TradingPattern, SevenDayBlocksByClass) {
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource& s) { s.press("GROUP_DAYS"); });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  // Blocks start on 1, 8 and 15 March; the 16th and the 20th fall in the block of the 15th,
  // whose last day (the 21st) lies past the range. No class sorts first.
  EXPECT_EQ(listed(out),
            "GHOST | 15/03/2026 - 21/03/2026 | 1 | 80.00 | 80.00\n"
            "Client Totals for: | *** CLIENT NOT ON FILE *** | 1 days | 1 | 80.00 | 80.00\n"
            "ALPHA | ABC X1 | 01/03/2026 - 07/03/2026 | 3 | 116.67 | 350.00\n"
            "Client Totals for: | Alpha Freight | 2 days | 3 | 116.67 | 350.00\n"
            "BRAVO | DEF X1 | 08/03/2026 - 14/03/2026 | 1 | 300.00 | 300.00\n"
            "BRAVO | DEF X1 | 15/03/2026 - 21/03/2026 | 1 | 0.00 | 0.00\n"
            "Client Totals for: | Bravo \"Parts\", Ltd | 2 days | 2 | 150.00 | 300.00\n");
}

// The number of total lines is the number of clients listed. X1 matches ALPHA and BRAVO but not
// GHOST, which has no class. The range B to H compares as text and takes in BRAVO and GHOST, and
// GHOST leads because an empty class sorts first.
TEST_F(TradingPattern, ClassesAndCodes) {
  struct Case {
    std::function<void(ui::ScriptedEventSource&)> steps;
    const char* first;
    int totals;
  } cases[] = {
      {[](ui::ScriptedEventSource& s) { s.type("CLASS1", "ABC"); }, "ALPHA", 1},
      {[](ui::ScriptedEventSource& s) { s.type("CLASS2", "X1"); }, "ALPHA", 2},
      {[](ui::ScriptedEventSource& s) { s.type("FR_CLIENT", "BRAVO"); }, "BRAVO", 1},
      {[](ui::ScriptedEventSource& s) { s.type("FR_CLIENT", "B").type("TO_CLIENT", "H"); }, "GHOST", 2},
  };
  for (const Case& c : cases) {
    test::ReportCapture out;
    run(c.steps);
    std::string text = listed(out);
    EXPECT_EQ(test::countOf(text, "Client Totals"), c.totals) << text;
    EXPECT_EQ(text.rfind(c.first, 0), 0u) << text;
  }
}

TEST_F(TradingPattern, APdfOnlyUnderItsName) {
  test::ScratchFolder dir;
  SET_SYSTABLE_VALUE("Client Trading Pattern Reports", dir.path().string());
  test::ReportCapture out;
  auto problems = run([](ui::ScriptedEventSource& s) { s.press("CREATE_PDF"); });
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_EQ(out.previews + out.prints, 0);
  // The empty first client leaves nothing before the hyphen, and the empty last client has become
  // its default of ten z's.
  std::string pdf = dir / "TP_-zzzzzzzzzz_20260301-20260320.PDF";
  ASSERT_TRUE(fs::exists(pdf)) << pdf;
  EXPECT_NE(test::pdfText(pdf).find("Client Totals for:"), std::string::npos);
}

// run() is not used because it would queue typing for a window that must not open. With the right
// at 0 the operator gets one message, and neither a window nor a preview.
TEST_F(TradingPattern, OnlyForOperatorsWithAccess) {
  test::TestRights rights;
  rights.set("PrintTradingPattern", 0);
  test::ReportCapture out;
  ui::ScriptedEventSource s;
  ui::setEventSource(&s);
  s.answerAlways("AccessRestricted", Button::Ok);
  PRINTTRADINGPATTERN();
  ui::setEventSource(&script);
  EXPECT_TRUE(s.opened().empty());
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_EQ(s.messages()[0].caption, "AccessRestricted");
  EXPECT_EQ(out.previews, 0);
}

// A missing end is yesterday, or six days after a given start; a missing start is six days before
// the end. Both ends count, so 8 to 14 March makes 7 days.
TEST(TradingPatternRules, Defaults) {
  const Date today = Date::fromYmd(2026, 3, 15);
  struct Case {
    Date from, to, wantFrom, wantTo;
  } cases[] = {{{}, {}, Date::fromYmd(2026, 3, 8), Date::fromYmd(2026, 3, 14)},
               {{}, Date::fromYmd(2026, 3, 14), Date::fromYmd(2026, 3, 8), Date::fromYmd(2026, 3, 14)},
               {Date::fromYmd(2026, 3, 1), {}, Date::fromYmd(2026, 3, 1), Date::fromYmd(2026, 3, 7)}};
  for (const Case& c : cases) {
    accounts::TradingSelection s;
    s.fromDate = c.from;
    s.toDate = c.to;
    s.applyDefaults(today);
    EXPECT_EQ(s.fromDate, c.wantFrom);
    EXPECT_EQ(s.toDate, c.wantTo);
    EXPECT_EQ(s.toClient, "zzzzzzzzzz");
  }
  // With a first client typed, the empty last client copies it, which limits the report to that
  // one client.
  accounts::TradingSelection one;
  one.fromClient = "ABC";
  one.applyDefaults(today);
  EXPECT_EQ(one.toClient, "ABC");
}
