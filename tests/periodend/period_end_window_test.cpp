// The client period end's window: the dates it proposes per series (a typed next date
// kept until the series changes), the run from OK, and OK doing nothing without the
// right "Update".
#include <gtest/gtest.h>

#include "accounts/periodend/period_end_windows.h"
#include "platform/base/picture.h"
#include "tests/periodend/period_end_fixture.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

static auto* const env = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("periodend_window"));

namespace {

class PeriodEndWindow : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::setUpCompany();
  }
};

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
        EXPECT_EQ(shown(w, "CURR_PEND_DATE"), "31/01/2040");
        EXPECT_EQ(shown(w, "NEXT_PEND_DATE"), "29/02/2040");
      })
      .type("BILLING_PER", "W")
      .check([&](Window& w) { EXPECT_EQ(shown(w, "NEXT_PEND_DATE"), e7); })
      .press("&OK");
  PeriodEndForClients();
  expectCleanRun();
  EXPECT_EQ(test::weeklyDates(), test::expectWeeklyDates(test::openEnd() + 7, test::openEnd()));
  EXPECT_BOOKS_BALANCE();
}

TEST_F(PeriodEndWindow, RefusalIsShownAndNothingChanges) {
  test::exec("DELETE FROM stmsum");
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

}  // namespace
