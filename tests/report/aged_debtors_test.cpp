// The aged debtors ledgers on a small company: which clients are listed, the ageing
// columns and report totals (worked out by hand below), the billing period's ageing
// dates, the client range, the split by branch with the branch's company name, totals
// across a page end, the month buckets across a year end, and the window's own Go,
// preview and cancel.
#include "accounts/reports/aged_debtors.h"

#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "tests/report/report_pages.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace std::chrono_literals;

static auto* const agedDebtorsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("report_accounts"));

namespace {

using vok::test::exec;

void client(const std::string& code, const std::string& branch, const std::string& period,
            const std::string& balances) {
  exec(
      "INSERT INTO custfile (CLIENT_CODE, NAME, BRANCH, BILLING_PER, PHONE, CONTACT1, TOTAL_OS, CURR_OS, "
      "PER_BAL1, PER_BAL6, PER_BAL13, UNALLOC_AMT) VALUES (?, ?, ?, ?, '02 9999 0000', 'Pat', " +
          balances + ")",
      {code, code + " Pty Ltd", branch, period});
}

class AgedDebtors : public test::ScriptedTest {
 protected:
  // The script's last idle step is still waiting when the report window closes.
  void expectCleanRun() {
    EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  }
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"CONTROL", "CUSTFILE", "STMNT", "BRANCHES"});
    exec(
        "INSERT INTO control (REC_NO, COY_NAME, AGE_PER1_W, AGE_PER2_W, AGE_PER3_W, AGE_PER4_W, AGE_PER5_W, "
        "AGE_PER6_W, AGE_PER1_M, AGE_PER6_M) VALUES (1, 'Varno Couriers', '2026-11-27', '2026-11-20', "
        "'2026-11-13', '2026-11-06', '2026-10-30', '2026-10-23', '2026-11-30', '2026-06-30')");
    exec("INSERT INTO branches (BRANCH, COY_NAME) VALUES ('SYD', 'Varno Sydney')");
  }
  // Four clients: ALPHA owes 1,250.50 (1,000.00 current, 250.50 a period back); BRAVO
  // owes nothing but holds 75.25 of unallocated cash; CHARLIE is billed monthly; DELTA
  // owes 10.00 six periods back and 5.00 thirteen back (15.00 in "6+").
  void smallCompany() {
    client("ALPHA", "", "W", "1250.50, 1000.00, 250.50, 0, 0, 0");
    client("BRAVO", "SYD", "W", "0, 0, 0, 0, 0, 75.25");
    client("CHARLIE", "", "M", "999.00, 999.00, 0, 0, 0, 0");
    client("DELTA", "SYD", "W", "15.00, 0, 0, 10.00, 5.00, 0");
  }
};

}  // namespace

TEST_F(AgedDebtors, WeeklyLedgerListsWhatIsOwedWithTheTotals) {
  smallCompany();
  test::ReportCapture out;
  script.check([](ui::Window& w) { EXPECT_EQ(w.title, "Client Aged Debtors Report"); })
      .press("Pause")
      .idle(5000ms);
  PRINTAGEDDEBTORS();
  ASSERT_EQ(out.pages.size(), 1u) << out.text();
  std::string text = out.text();
  // The weekly ageing dates label the columns and stay in GLO.DATE1..6.
  EXPECT_NE(text.find("27-11-26"), std::string::npos) << text;
  EXPECT_NE(text.find("23-10-26"), std::string::npos) << text;
  EXPECT_EQ(GLO.DATE1, Date::fromYmd(2026, 11, 27));
  EXPECT_EQ(GLO.DATE6, Date::fromYmd(2026, 10, 23));
  EXPECT_EQ(out.lineWith("ALPHA Pty Ltd"), "ALPHA Pty Ltd | 02 9999 0000 | 1,250.50 | 250.50 | 0.00");
  EXPECT_EQ(out.lineWith("DELTA |"), "DELTA | 0.00 | 0.00 | 0.00") << text;
  EXPECT_EQ(out.lineWith("SYD |"), "SYD | Pat | 0.00 | 0.00 | 15.00") << text;
  // BRAVO owes nothing and CHARLIE is monthly: neither is listed.
  EXPECT_EQ(text.find("BRAVO"), std::string::npos);
  EXPECT_EQ(text.find("CHARLIE"), std::string::npos);
  // Totals: O/S 1,250.50 + 15.00; current 1,000.00; period 1 250.50; 6+ 15.00; BRAVO's
  // unallocated 75.25 counts although BRAVO is not listed.
  EXPECT_EQ(out.lineWith("REPORT TOTALS"), "***** REPORT TOTALS ***** | 1,265.50 | 250.50 | 0.00");
  EXPECT_NE(text.find("1,000.00 | 0.00 | 0.00\n75.25 | 0.00 | 15.00"), std::string::npos) << text;
  EXPECT_EQ(out.previews, 1);
  EXPECT_EQ(out.prints, 1);
  expectCleanRun();
}

// Ageing columns the control record has no dates for are headed by their period's number.
TEST_F(AgedDebtors, UndatedPeriodsHaveHeadings) {
  client("CHARLIE", "", "M", "999.00, 999.00, 0, 0, 0, 0");
  test::ReportCapture out;
  script.press("BILLING_PER_M").press("Pause").idle(5000ms);
  PRINTAGEDDEBTORS();
  const std::string text = out.text();
  EXPECT_NE(text.find("CHARLIE Pty Ltd"), std::string::npos) << text;
  // The monthly ageing dates are those of periods 1 and 6 only.
  for (const char* heading : {"30-11-26", "Period 2", "Period 3", "Period 4", "Period 5", "30-06-26"})
    EXPECT_NE(text.find(heading), std::string::npos) << heading << "\n" << text;
  expectCleanRun();
}

// The report starts on "Weekly" whatever period the clients are billed by.
TEST_F(AgedDebtors, StartsOnWeeklyWhateverTheClientsAreBilledBy) {
  for (const char* periods : {"WMM", "FFM", "M", ""}) {  // one letter per client
    test::emptyTables({"CUSTFILE"});
    for (std::size_t i = 0; periods[i]; ++i)
      client("C" + std::to_string(i), "", std::string(1, periods[i]), "0, 0, 0, 0, 0, 0");
    script.check([&](ui::Window& w) { EXPECT_EQ(w["BILLING_PER"].value, "W") << periods; }).press("Cancel");
    PRINTAGEDDEBTORS();
    expectCleanRun();
  }
}

TEST_F(AgedDebtors, MonthlyPeriodAndRangeChooseTheClients) {
  smallCompany();
  struct Case {
    const char* from;
    const char* to;
    const char* period;
    const char* listed;
    const char* totals;
  } cases[] = {
      {"", "", "BILLING_PER_M", "CHARLIE", "***** REPORT TOTALS ***** | 999.00 | 0.00 | 0.00"},
      // A blank upper end selects the lower code alone: BRAVO, not listed, its cash in the totals.
      {"BRAVO", "", "BILLING_PER_W", nullptr, "***** REPORT TOTALS ***** | 0.00 | 0.00 | 0.00"},
      {"ALPHA", "CHARLIE", "BILLING_PER_W", "ALPHA", "***** REPORT TOTALS ***** | 1,250.50 | 250.50 | 0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "-" + c.to);
    test::ReportCapture out;
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.type("FR_CLIENT", c.from).type("TO_CLIENT", c.to).press(c.period).press("Pause").idle(5000ms);
    PRINTAGEDDEBTORS();
    std::string text = out.text();
    for (const char* code : {"ALPHA", "BRAVO", "CHARLIE", "DELTA"})
      EXPECT_EQ(text.find(std::string(code) + " Pty"), c.listed && std::string(code) == c.listed
                                                           ? text.find(std::string(code) + " Pty")
                                                           : std::string::npos)
          << code;
    if (c.listed) {
      EXPECT_NE(text.find(std::string(c.listed) + " Pty"), std::string::npos) << text;
    }
    EXPECT_EQ(out.lineWith("REPORT TOTALS"), c.totals) << text;
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    ui::setEventSource(&script);
  }
  EXPECT_EQ(GLO.DATE1, Date::fromYmd(2026, 11, 27));  // the last run was weekly
}

TEST_F(AgedDebtors, SplitByBranchTotalsEachBranchUnderItsOwnName) {
  smallCompany();
  test::ReportCapture out;
  script.press("SPLIT_BRANCHES").press("Pause").idle(5000ms);
  PRINTAGEDDEBTORS();
  ASSERT_EQ(out.pages.size(), 2u) << out.text();
  std::string first = test::joined(out.pages[0]), second = test::joined(out.pages[1]);
  // Clients without a branch sort first, under the company's own name.
  EXPECT_NE(first.find("Varno Couriers"), std::string::npos) << first;
  EXPECT_NE(first.find("ALPHA Pty Ltd"), std::string::npos);
  EXPECT_NE(first.find("***** REPORT TOTALS ***** | 1,250.50 | 250.50 | 0.00"), std::string::npos) << first;
  EXPECT_NE(second.find("Varno Sydney"), std::string::npos) << second;
  EXPECT_EQ(second.find("Varno Couriers"), std::string::npos) << second;
  EXPECT_NE(second.find("DELTA Pty Ltd"), std::string::npos);
  EXPECT_NE(second.find("***** REPORT TOTALS ***** | 15.00 | 0.00 | 0.00"), std::string::npos) << second;
  EXPECT_NE(second.find("75.25 | 0.00 | 15.00"), std::string::npos) << second;
  expectCleanRun();
}

TEST_F(AgedDebtors, ABranchEnteredListsOnlyThatBranch) {
  smallCompany();
  test::ReportCapture out;
  script.type("BRANCH", "SYD").press("SPLIT_BRANCHES").press("Pause").idle(5000ms);
  PRINTAGEDDEBTORS();
  ASSERT_EQ(out.pages.size(), 1u);
  std::string text = out.text();
  EXPECT_NE(text.find("Varno Sydney"), std::string::npos) << text;
  EXPECT_EQ(text.find("ALPHA"), std::string::npos);
  EXPECT_EQ(out.lineWith("REPORT TOTALS"), "***** REPORT TOTALS ***** | 15.00 | 0.00 | 0.00");
}

TEST_F(AgedDebtors, TotalsAndBranchesRunAcrossPageEnds) {
  // 25 clients of branch AAA owing 1.00 .. 25.00 (325.00), 15 of BBB owing 26.00 .. 40.00
  // (495.00): AAA fills more than a page.
  for (int i = 1; i <= 40; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "C%02d", i);
    std::string amount = std::to_string(i) + ".00";
    client(code, i <= 25 ? "AAA" : "BBB", "W", amount + ", " + amount + ", 0, 0, 0, 0");
  }
  for (bool split : {false, true}) {
    SCOPED_TRACE(split);
    test::ReportCapture out;
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    if (split) s.press("SPLIT_BRANCHES");
    s.press("Pause").idle(5000ms);
    PRINTAGEDDEBTORS();
    ASSERT_GE(out.pages.size(), 3u);
    std::string text = out.text();
    for (int i = 1; i <= 40; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "C%02d Pty Ltd", i);
      EXPECT_EQ(test::countOf(text, name), 1) << name;
    }
    for (const auto& page : out.pages)
      EXPECT_NE(test::joined(page).find("AGED DEBTORS LEDGER"), std::string::npos);
    if (!split) {
      EXPECT_EQ(out.lineWith("REPORT TOTALS"), "***** REPORT TOTALS ***** | 820.00 | 0.00 | 0.00");
    } else {
      EXPECT_EQ(test::countOf(text, "***** REPORT TOTALS ***** | 325.00 | 0.00 | 0.00"), 1) << text;
      EXPECT_EQ(test::countOf(text, "***** REPORT TOTALS ***** | 495.00 | 0.00 | 0.00"), 1) << text;
      // The AAA totals close a page of their own branch; BBB starts on the next page.
      std::size_t bbbPage = 0;
      for (std::size_t p = 0; p < out.pages.size(); ++p)
        if (test::joined(out.pages[p]).find("C26 Pty Ltd") != std::string::npos) bbbPage = p;
      ASSERT_GT(bbbPage, 1u);
      EXPECT_NE(test::joined(out.pages[bbbPage - 1]).find("325.00"), std::string::npos);
      EXPECT_EQ(test::joined(out.pages[bbbPage]).find("C25 Pty Ltd"), std::string::npos);
    }
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    ui::setEventSource(&script);
  }
}

TEST_F(AgedDebtors, PreviewOffPrintsStraightAndCancelPrintsNothing) {
  smallCompany();
  {
    test::ReportCapture out;
    script.press("REPORT_PREVIEW").press("Pause").idle(5000ms);
    PRINTAGEDDEBTORS();
    EXPECT_EQ(out.previews, 0);
    EXPECT_EQ(out.prints, 1);
  }
  {
    test::ReportCapture out;
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    s.type("FR_CLIENT", "ALPHA").press("Cancel");
    PRINTAGEDDEBTORS2();
    EXPECT_EQ(out.previews + out.prints, 0);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    ui::setEventSource(&script);
  }
}

TEST(AgedDebtorsMonths, BucketsRunAcrossTheYearEnd) {
  struct Case {
    Date statement, today;
    int bucket;
  } cases[] = {
      {Date::fromYmd(2026, 12, 31), Date::fromYmd(2027, 1, 5), 1},  // January: last month is December
      {Date::fromYmd(2026, 11, 1), Date::fromYmd(2027, 1, 5), 2},
      {Date::fromYmd(2026, 10, 31), Date::fromYmd(2027, 1, 5), 3},
      {Date::fromYmd(2025, 1, 31), Date::fromYmd(2027, 1, 5), 3},
      {Date::fromYmd(2027, 1, 1), Date::fromYmd(2027, 1, 5), 0},
      {Date::fromYmd(2027, 3, 1), Date::fromYmd(2027, 1, 5), 0},  // a future month counts as current
  };
  for (const Case& c : cases) EXPECT_EQ(accounts::monthBucket(c.statement, c.today), c.bucket);
}

TEST_F(AgedDebtors, AgedByMonthListsStatementsAndUnallocatedCash) {
  Date today = Date::today();
  auto monthsBack = [&](int n) {
    int m = today.year() * 12 + (today.month() - 1) - n;
    return Date::fromYmd(m / 12, m % 12 + 1, 15).toSql();
  };
  // ECHO: 100.00 this month and 3.00 next month (current: 103.00), 50.00 last month,
  // 20.00 two months back, 7.00 four months back; a paid statement (0.00 outstanding) is
  // not aged. FOXTROT holds only 12.00 of unallocated cash and is listed all the same.
  client("ECHO", "", "W", "180.00, 0, 0, 0, 0, 0");
  client("FOXTROT", "", "W", "0, 0, 0, 0, 0, 12.00");
  client("GOLF", "", "W", "0, 0, 0, 0, 0, 0");
  struct Stmt {
    int back;
    int number;
    const char* amount;
    const char* outstanding;
  } statements[] = {{0, 901, "100.00", "100.00"}, {-1, 902, "3.00", "3.00"}, {1, 903, "80.00", "50.00"},
                    {2, 904, "20.00", "20.00"},   {4, 905, "7.00", "7.00"},  {5, 906, "60.00", "0.00"}};
  for (const Stmt& s : statements)
    exec(
        "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS) VALUES ('ECHO', ?, "
        "?, "
        "?, ?)",
        {monthsBack(s.back), s.number, std::string(s.amount), std::string(s.outstanding)});
  test::ReportCapture out;
  script.check([](ui::Window& w) { EXPECT_EQ(w.title, "Client Aged Debtors Report - Aged by Month"); })
      .press("PRINT_DETAILS")
      .press("Pause")
      .idle(5000ms);
  PRINTAGEDDEBTORS2();
  std::string text = out.text();
  EXPECT_EQ(out.lineWith("ECHO |"),
            "ECHO | ECHO Pty Ltd | 180.00 | 0.00 | 103.00 | 50.00 | 20.00 | 7.00 | 0.00")
      << text;
  EXPECT_EQ(out.lineWith("FOXTROT |"),
            "FOXTROT | FOXTROT Pty Ltd | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 12.00");
  EXPECT_EQ(text.find("GOLF"), std::string::npos);
  // Only ECHO has statements to list under it.
  EXPECT_EQ(test::countOf(text, "Statement Date | Statement Number"), 1) << text;
  EXPECT_NE(out.lineWith("| 903 | 80.00 | 50.00"), "") << text;
  EXPECT_EQ(text.find("| 906 |"), std::string::npos);
  EXPECT_EQ(out.lineWith("REPORT TOTALS"),
            "***** REPORT TOTALS ***** | 180.00 | 0.00 | 103.00 | 50.00 | 20.00 | 7.00 | 12.00");
  expectCleanRun();
}
