// The windows of the client period end and the balance tools: the dates the period end
// proposes per series (a typed next date kept until the series changes), the runs from
// OK, and OK doing nothing without the right to write.
#include <gtest/gtest.h>

#include "accounts/periodend/period_end_windows.h"
#include "platform/base/picture.h"
#include "tests/periodend/period_end_fixture.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Runs the client period end and the two balance tools through their windows, on a database of its
// own. Each test first queues a script of typing, checks, button presses and message answers for a
// window title, then calls the procedure that opens that window, so the script has to be complete
// before the call. Results are read back from the tables afterwards, where a snapshot taken before
// the call shows whether anything changed.
static auto* const periodEndWindowTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("periodend_window"));

namespace {

// Runs the scripted base set-up first and then refills the tables, so each test starts from the
// same company whatever the test before it closed or rebuilt.
class PeriodEndWindow : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::setUpCompany();
  }
};

// Compares controls by their displayed text, which is why dates in the tests go through
// formatDate. The control must exist in the window, as the result of find is dereferenced
// unchecked.
std::string shown(Window& w, const char* control) { return w.find(control)->value; }

TEST_F(PeriodEndWindow, ProposesDatesPerSeriesAndClosesTheWeek) {
  const std::string e0 = formatDate(test::openEnd(), "@d6"), e7 = formatDate(test::openEnd() + 7, "@d6");
  script.expectWindow("Client Period End")
      .check([&](Window& w) {
        EXPECT_EQ(shown(w, "BILLING_PER"), "W");
        EXPECT_EQ(shown(w, "CURR_PEND_DATE"), e0);
        EXPECT_EQ(shown(w, "NEXT_PEND_DATE"), e7);
        EXPECT_EQ(shown(w, "PEND_OPTION"), "Period");
      })
      .type("NEXT_PEND_DATE", formatDate(test::openEnd() + 8, "@d6"))
      .type("BILLING_PER", "M")
      .check([](Window& w) {
        // The monthly date comes from NEXT_PEND_M in the control row, 2040-01-31. The proposal
        // after it is the end of the next month, 29 February because 2040 is a leap year.
        EXPECT_EQ(shown(w, "CURR_PEND_DATE"), "31/01/2040");
        EXPECT_EQ(shown(w, "NEXT_PEND_DATE"), "29/02/2040");
      })
      .type("BILLING_PER", "W")
      .check([&](Window& w) { EXPECT_EQ(shown(w, "NEXT_PEND_DATE"), e7); })
      .press("&OK");
  PeriodEndForClients();
  expectCleanRun();
  // The closed week's end becomes the first aged date and the older ones move down. With the open
  // end at today + 3, the next end is today + 10, AGE_PER1 is today + 3 and AGE_PER13 is today -
  // 81.
  EXPECT_EQ(test::weeklyDates(), test::expectWeeklyDates(test::openEnd() + 7, test::openEnd()));
  EXPECT_BOOKS_BALANCE();
}

TEST_F(PeriodEndWindow, ReachingOkWithoutANextDateGoesBackToIt) {
  script.expectWindow("Client Period End")
      .type("NEXT_PEND_DATE", "")
      .focus("OK")
      .check([](Window& w) { EXPECT_EQ(w.focus, w.find("NEXT_PEND_DATE")->id); })
      .press("&Cancel");
  PeriodEndForClients();
  expectCleanRun();
}

TEST_F(PeriodEndWindow, RefusalIsShownAndNothingChanges) {
  test::exec("DELETE FROM stmsum");
  // Taken after the delete, so the comparison at the end covers only what the refused run did.
  const auto before = test::everything();
  script.expectWindow("Client Period End")
      .press("&OK")
      .answer("No Invoice/Statement printed for account ACME", Button::Ok);
  PeriodEndForClients();
  expectCleanRun();
  EXPECT_EQ(test::everything(), before);
}

TEST_F(PeriodEndWindow, WithoutUpdateOkDoesNothing) {
  test::TestRights rights;
  rights.set("PeriodEndForClients", 1u);
  const auto before = test::everything();
  script.expectWindow("Client Period End")
      .check([](Window& w) { EXPECT_TRUE(w.find("OK")->disabled); })
      .press("&Cancel");
  PeriodEndForClients();
  EXPECT_EQ(test::everything(), before);
}

TEST_F(PeriodEndWindow, BalanceToolWindowsRunTheirToolAndHideOkWithoutTheRight) {
  // Spoils three balances: the first tool is expected to put right the current one, and PER_BAL3
  // stays wrong until the rebuild.
  test::exec(
      "UPDATE custfile SET CURR_OS = 99.00, TOTAL_OS = 1.00, PER_BAL3 = 7.00 WHERE CLIENT_CODE = 'ACME'");
  script.expectWindow("Check Client Current Balances").type("From", "ACME").press("&OK");
  CheckClientCurrBal();
  // The current balance returns to 30.00, the charge plus GST of jobs 11 and 12 (22.00 + 8.00).
  // The total moves by the same correction and is not recomputed: 1.00 + (30.00 - 99.00) = -68.00.
  EXPECT_EQ(test::rowsOf("SELECT CURR_OS, TOTAL_OS FROM custfile WHERE CLIENT_CODE = 'ACME'"),
            (V{"30.00|-68.00"}));
  script.expectWindow("Rebuild Client Balances").type("Client", "ACME").press("&OK");
  RebuildClientBalances();
  expectCleanRun();
  EXPECT_BOOKS_BALANCE();

  // Set only now, because the runs above need OK to be available.
  test::TestRights rights;
  rights.set("RebuildClientBalances", 1u);
  rights.set("CheckClientCurrBal", 1u);
  script.expectWindow("Rebuild Client Balances")
      .check([](Window& w) { EXPECT_TRUE(w.find("OK")->hidden); })
      .press("&Cancel");
  RebuildClientBalances();
  script.expectWindow("Check Client Current Balances")
      .check([](Window& w) { EXPECT_TRUE(w.find("OK")->hidden); })
      .press("&Cancel");
  CheckClientCurrBal();
}

}  // namespace
