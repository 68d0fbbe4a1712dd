// "Print Client Invoice/Statement" driven headless: the checks before the run, the
// billing period's effect on the date and the print option, the saved settings, the
// run with the operator's answers, and the rights that switch off the redirect address
// and the re-creation.
#include <gtest/gtest.h>

#include "accounts/invoicing/invoicing.h"
#include "dictionary/library/glo.h"
#include "services/settings/settings_access.h"
#include "tests/invoicing/invoice_fixture.h"
#include "tests/report/report_pages.h"
#include "tests/ui/rights_fixture.h"

using namespace vok;
using namespace std::chrono_literals;
using V = std::vector<std::string>;

// Drives the invoice selection window without a screen. Each test first stores the settings or
// rights the window reads, queues presses, answers and checks on `script`, and only then calls
// PRINTCLIENTINVOICESEL(), which plays them; a step queued after that call would come too late.
// What the run left is then read from the statement table or the system table.
static auto* const invoiceRunWindowTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("invoicing_window"));

namespace {

class InvoiceRunWindow : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::setUpCompany();
    SET_SYSTABLE_VALUE("PDF-Folder-Invoices", dir.path().string());
    // SaveSettingsKeepsTheChoices writes the first three of these and
    // CustomerFormatFixesThePageFormat the fourth; blanking them here keeps each test independent
    // of the order they run in.
    for (const char* name : {"Invoice-Statement-Page-Format", "Invoice-OR-Statement",
                             "Invoice-Statement-Fuel-Column", "Invoice/Statement Detail Lines Format"})
      SET_SYSTABLE_VALUE(name, "");
  }
  test::ScratchFolder dir;
};

TEST_F(InvoiceRunWindow, ChecksThenRunsAndBillsOnTheOperatorsAnswer) {
  // The first Print is refused for want of a billing period, the second for want of a page format.
  // Statement is pressed before the daily period on purpose: the period must turn the choice back
  // to invoices. CURR_PEND is closed for weekly and open again for daily.
  script.press("Print")
      .answer("Please select the Billing Period", Button::Ok)
      .press("BILLING_PER_W")
      .check([](ui::Window& w) { EXPECT_TRUE(w["CURR_PEND"].disabled); })
      .press("INV_OR_STMNT_S")
      .press("BILLING_PER_D")
      .check([](ui::Window& w) { EXPECT_FALSE(w["CURR_PEND"].disabled); })
      .press("Print")
      .answer("Please select Portrait or Landscape.", Button::Ok)
      .press("PAGE_FORMAT_P")
      .answerAlways("Mark jobs for account", Button::Yes)
      .press("Print")
      .idle(60000ms);
  PRINTCLIENTINVOICESEL();
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  // Daily: yesterday's date, invoices (not the statement chosen first), both clients billed.
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, STMNT_DATE, STMNT_NO FROM stmnt ORDER BY STMNT_NO"),
            (V{"DAY1|" + test::runDate().toSql() + "|1001", "DAY2|" + test::runDate().toSql() + "|1002"}));
}

TEST_F(InvoiceRunWindow, SaveSettingsKeepsTheChoices) {
  // Cancel follows SaveSettings, so the values read back below were stored by the button itself
  // and not by a run.
  script.press("PAGE_FORMAT_L")
      .press("SEPARATE_FUEL_COLUMN")
      .press("INV_OR_STMNT_S")
      .press("PREVIEW")
      .press("SaveSettings")
      .press("Cancel");
  PRINTCLIENTINVOICESEL();
  expectCleanRun();
  EXPECT_EQ(GET_SYSTABLE_VALUE("Invoice-Statement-Page-Format"), "L");
  EXPECT_EQ(GET_SYSTABLE_VALUE("Invoice-Statement-Fuel-Column"), "Y");
  EXPECT_EQ(GET_SYSTABLE_VALUE("Invoice-OR-Statement"), "S");
  EXPECT_EQ(GET_SYSTABLE_VALUE("Invoice-Statement-Preview"), "Yes");
}

TEST_F(InvoiceRunWindow, CustomerFormatFixesThePageFormat) {
  // Must be set before the window opens, as the check is the script's first step.
  SET_SYSTABLE_VALUE("Invoice/Statement Detail Lines Format", "kdw");
  script
      .check([](ui::Window& w) {
        EXPECT_TRUE(w["PAGE_FORMAT"].disabled);
        EXPECT_TRUE(w["SEPARATE_FUEL_COLUMN"].disabled);
      })
      .press("Cancel");
  PRINTCLIENTINVOICESEL();
  expectCleanRun();
}

TEST_F(InvoiceRunWindow, RightsSwitchOffTheRedirectAndTheRecreation) {
  test::TestRights rights;
  rights.set("PrintClientInvoiceSel", 1);  // Access alone
  rights.set("RecreateClientInvoiceSel", 0);
  // Only queued here; the check runs inside the window call below, when both rights are already in
  // place.
  script
      .check([](ui::Window& w) {
        EXPECT_TRUE(w["REDIRECT_EMAIL_ADDR"].disabled);
        EXPECT_TRUE(w["Recreate"].disabled);
      })
      .press("Cancel");
  PRINTCLIENTINVOICESEL();
  expectCleanRun();
}

}  // namespace
