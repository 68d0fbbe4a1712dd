// The rate tools' windows: a rate date not in the Rate Increase Dates table opens their
// selection and the chosen date comes back; the copy reports how many rates it added;
// a refusal is shown and changes nothing.
#include <gtest/gtest.h>

#include "accounts/periodend/period_end_windows.h"
#include "platform/base/picture.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

static auto* const rateWindowsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("periodend_rate_windows"));

namespace {

class RateWindows : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"RATES", "RATES_WBREAK", "RATEDATES", "CUSTFILE"});
    test::exec("INSERT INTO ratedates (RATE_DATE) VALUES ('2026-01-01'), (?)", {next.toSql()});
    test::exec(
        "INSERT INTO rates (RATE_DATE, SERVICE, FR_LOC, TO_LOC, RATE_CODE, MIN_CHG) VALUES ('2026-01-01', "
        "'STD', "
        "'A', 'B', '', 3.00), ('2026-01-01', 'STD', 'A', 'B', 'X', 4.00)");
  }
  const Date next = Date::today() + 30;
};

TEST_F(RateWindows, CopyLooksUpItsDatesAndReportsTheCount) {
  script.expectWindow("Copy Rate Records ")
      .type("FR_RATE_DATE", "01/01/2026")
      .type("TO_RATE_DATE", formatDate(next + 1, "@d6"))
      .chooseText("List", formatDate(next, "@d6"))  // the selection opened on the unknown date
      .press("Select")
      .check([&](Window& w) { EXPECT_EQ(w.find("TO_RATE_DATE")->value, formatDate(next, "@d6")); })
      .type("TO_RATE_CODE", "zzzzzz")
      .press("Copy Rates")
      .answer("         2 new rate records added to rate table.", Button::Ok);
  RatesCopy();
  expectCleanRun();
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM rates WHERE RATE_DATE = ?", {next.toSql()}), V{"2"});
}

TEST_F(RateWindows, IncreaseRefusalIsShown) {
  script.expectWindow("Rate Increase Selection")
      .type("SEL_RATE_DATE", "01/01/2026")
      .type("CHG_PERCENT", "10")
      .press("Change &Rates")
      .answer(
          "You are trying to perform global rate increases on rates that are already active. You have "
          "probably selected the wrong set of rates.",
          Button::Ok);
  RateIncreaseSel();
  expectCleanRun();
  EXPECT_EQ(test::column("SELECT MIN_CHG FROM rates ORDER BY RATE_CODE"), (V{"3.00", "4.00"}));
}

// An increase that cannot raise a rate (its minimum charge would be beyond its field)
// raises the others and says which it left.
TEST_F(RateWindows, IncreaseNamesTheRatesItLeft) {
  test::exec(
      "INSERT INTO rates (RATE_DATE, SERVICE, FR_LOC, TO_LOC, RATE_CODE, MIN_CHG, LAST_REVIEW) VALUES (?, "
      "'STD', 'A', 'B', '', 3.00, '2025-12-01'), (?, 'STD', 'A', 'B', 'X', 9999999.00, NULL)",
      {next.toSql(), next.toSql()});
  script.expectWindow("Rate Increase Selection")
      .type("SEL_RATE_DATE", formatDate(next, "@d6"))
      .type("CHG_PERCENT", "10")
      .press("Change &Rates")
      .answer(
          "1 rates were changed. These rates could not be changed and were left as they were:\nSTD X: a "
          "price "
          "would be more than its field can hold",
          Button::Ok);
  RateIncreaseSel();
  expectCleanRun();
  EXPECT_EQ(test::column("SELECT MIN_CHG FROM rates WHERE RATE_DATE = ? ORDER BY RATE_CODE", {next.toSql()}),
            (V{"3.30", "9999999.00"}));
}

}  // namespace
