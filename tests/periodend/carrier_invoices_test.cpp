// The carrier invoice windows: the list from the menu starts empty and lists what the
// selection asks (a job number winning), each line adding up its invoices; the form
// looks its carrier up and keeps the invoice list closed until the carrier is known;
// an invoice added through the form shows under it.
#include <gtest/gtest.h>

#include "accounts/periodend/period_end_windows.h"
#include "platform/ui/request.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Plays an operator's steps through the carrier invoice windows and checks the list columns, the
// form's fields and finally the stored rows. Each test queues its whole script before it calls
// BROWSEINV_CARRINV, and the checks inside the script run while the window they look at is open.
// The fixture refills the three carrier tables before each test, so the rows added by one are not
// seen by the other.
static auto* const carrierInvoicesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("periodend_carriers"));

namespace {

class CarrierInvoices : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"CARRIER", "INV_CARRINV", "INV_CARRINV_PAY"});
    test::exec("INSERT INTO carrier (CODE, NAME) VALUES ('FAST', 'Fast Freight'), ('SLOW', 'Slow Haul')");
    test::exec(
        "INSERT INTO inv_carrinv (JOB_NO, CARR_CODE, CARR_QUOTE_AMT, CARR_QUOTE_NO) VALUES (100, 'FAST', "
        "250.00, 'Q1'), (101, 'SLOW', 80.00, 'Q2')");
    // Both invoices belong to job 100 with FAST, so its line must show charges of 100.00 + 50.00 =
    // 150.00 and payments of 120.00 + 0.00 = 120.00. Job 101 with SLOW has no invoice and must
    // still be listed, with 0.00.
    test::exec(
        "INSERT INTO inv_carrinv_pay (JOB_NO, CARR_CODE, CARR_INV_NO, CARR_INV_DATE, CARR_CHARGE, "
        "AMOUNT_PAID) "
        "VALUES (100, 'FAST', 'I1', '2026-05-01', 100.00, 120.00), (100, 'FAST', 'I2', '2026-05-08', 50.00, "
        "0.00)");
  }
};

// The third search leaves I2 in the invoice field, and I2 belongs to job 100. Getting SLOW for job
// 101 therefore shows that the job number alone decided.
TEST_F(CarrierInvoices, ListFromTheMenuListsWhatTheSelectionAsks) {
  script.expectWindow("Carrier Invoices")
      .check([](Window& w) { EXPECT_TRUE(test::listColumn(w, 0).empty()); })
      .press("&Get Records")
      .check([](Window& w) {
        EXPECT_EQ(test::listColumn(w, 1), (V{"FAST", "SLOW"}));
        EXPECT_EQ(clip(test::listColumn(w, 4).at(0)), "150.00");
        EXPECT_EQ(clip(test::listColumn(w, 5).at(0)), "120.00");
        EXPECT_EQ(clip(test::listColumn(w, 4).at(1)), "0.00");
      })
      .type("SEL_INV_NO", "I2")
      .press("&Get Records")
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, 1), (V{"FAST"})); })
      .type("SEL_JOB_NO", "101")
      .press("&Get Records")
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, 1), (V{"SLOW"})); })
      .press("Close");
  BROWSEINV_CARRINV("");
  expectCleanRun();
}

TEST_F(CarrierInvoices, FormLooksUpTheCarrierAndAddsItsInvoices) {
  script.expectWindow("Carrier Invoices")
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, 1), (V{"FAST"})); })
      .press("Add")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) {
        // The new record takes its job number from the list it was opened from, right-aligned to
        // ten characters.
        EXPECT_EQ(w.find("CINV:JOB_NO")->value, "       100");
        EXPECT_TRUE(w.find("InvAdd")->disabled);
      })
      .type("CINV:CARR_CODE", "S")
      .expectWindow("Select Carrier")
      .press("&Select")
      .check([](Window& w) {
        // The typed S is no carrier's code, so the form opened the carrier list, and the selection
        // there replaced it with SLOW.
        EXPECT_EQ(clip(w.find("CINV:CARR_CODE")->value), "SLOW");
        EXPECT_FALSE(w.find("InvAdd")->disabled);
      })
      .type("CINV:CARR_QUOTE_AMT", "75.00")
      .press("InvAdd")
      .expectWindow("Record Will Be Added  (New)")
      .type("CINVP:CARR_INV_NO", "S9")
      .type("CINVP:CARR_CHARGE", "70.00")
      .press("&OK")
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, "InvoiceList", 0), (V{"S9"})); })
      .press("&OK")
      .check([](Window& w) {
        // This SLOW line is the record just added for job 100, as the list is held to that job;
        // the fixture's SLOW record is for job 101.
        EXPECT_EQ(test::listColumn(w, 1), (V{"FAST", "SLOW"}));
      })
      .press("Close");
  BROWSEINV_CARRINV("100");
  expectCleanRun();
  EXPECT_EQ(test::rowsOf("SELECT JOB_NO, CARR_CODE, CARR_QUOTE_AMT FROM inv_carrinv WHERE CARR_CODE = 'SLOW' "
                         "ORDER BY JOB_NO"),
            (V{"100|SLOW|75.00", "101|SLOW|80.00"}));
  // The script typed only the invoice number and the charge. The job and the carrier must have
  // come from the carrier record the invoice was added under.
  EXPECT_EQ(test::rowsOf(
                "SELECT JOB_NO, CARR_CODE, CARR_INV_NO, CARR_CHARGE FROM inv_carrinv_pay WHERE CARR_INV_NO "
                "= 'S9'"),
            (V{"100|SLOW|S9|70.00"}));
}

}  // namespace
