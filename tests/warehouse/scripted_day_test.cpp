// A day in the warehouse through its real windows, driven by the scripted event source:
// two stock-in orders received, put away and committed; three delivery orders picked
// (one short, so it cannot be completed); two completed; the week's storage run. The
// invariants hold after each window and the charges equal the figures worked out by
// hand from the rates.
#include <gtest/gtest.h>

#include <cstdio>

#include "dictionary/library/glo.h"
#include "platform/base/picture.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/ui_test_support.h"
#include "tests/warehouse/warehouse_fixture.h"
#include "warehouse/charges/charges_windows.h"
#include "warehouse/reports/stock_reports.h"
#include "warehouse/stock/stock_windows.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test::wh;

static auto* const scriptedDayTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("wh_scripted_day"));

namespace {

using V = std::vector<std::string>;

std::string typed(Date d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.day(), d.month(), d.year());
  return text;
}

std::size_t rowCount(Window& w, const char* list) { return w.listOf(w[list]).rows.size(); }

class ScriptedDay : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    GLO.LOGIN_ID = "TESTER";
    seedMasters();
    // The week charged ended yesterday; the previous one a week before.
    exec("UPDATE control SET NEXT_PEND_W = ?, AGE_PER1_W = ?",
         {(Date::today() - 1).toSql(), (Date::today() - 8).toSql()});
  }

  // A stock-in order of one line per product, each received three days ago, its
  // put-away records created and placed in A011, then committed.
  void receive(const std::string& orderNumber, const std::vector<std::tuple<std::string, int, int>>& lines) {
    script.expectWindow("Stock Into Warehouse Orders")
        .press("Add Order")
        .expectWindow("Record Will Be Added")
        .type("ORD:CUSTFILE_CODE", "ACME")
        .type("ORD:WAREHOUSE_CODE", "MEL")
        .type("ORD:ORDER_NUMBER", orderNumber)
        .press("OK")
        .expectWindow("Stock Into Warehouse Orders");
    int row = 0;
    for (const auto& [product, pallets, units] : lines) {
      script.press("Add Product").expectWindow("Record Will Be Added").type("ORDI:PRODUCT_CODE", product);
      if (pallets > 0) script.type("ORDI:PLTS_RECV", std::to_string(pallets));
      if (units > 0) script.type("ORDI:UNITS_RECV", std::to_string(units));
      script.type("ORDI:DATE_INTO_WH", typed(Date::today() - 3))
          .press("OK")
          .expectWindow("Stock Into Warehouse Orders");
      script.choose("LIST", row).press("Create Put Away Records");
      const int records = pallets + (units > 0 ? 1 : 0);
      for (int i = 0; i < records; ++i)
        script
            .choose("LIST:2", 0)  // the records without a location sort first
            .press("Update Storage Details")
            .expectWindow("Record Will Be Changed")
            .type("STKI:LOCATION_CODE", "A011")
            .press("OK")
            .expectWindow("Stock Into Warehouse Orders");
      ++row;
    }
    script.press("Commit Selected Order to Storage").answer("Are you sure you want to commit", Button::Yes);
  }

  // A delivery order of one line, picked from the first rows the pick window offers.
  void deliver(const std::string& product, const std::string& pickType, int ordered,
               const std::vector<int>& picks) {
    script.expectWindow("Stock Delivery Orders")
        .press("Add Order")
        .expectWindow("Record Will Be Added")
        .type("ORD:CUSTFILE_CODE", "ACME")
        .type("ORD:WAREHOUSE_CODE", "MEL")
        .press("OK")
        .expectWindow("Stock Delivery Orders")
        .press("Add Product")
        .expectWindow("Record Will Be Added")
        .type("ORDO:PRODUCT_CODE", product)
        .type("ORDO:PICK_TYPE", pickType)
        .type("ORDO:PICK_TYPE_ORDERED", std::to_string(ordered))
        .press("OK")
        .expectWindow("Stock Delivery Orders")
        .press("Pick Stock")
        .expectWindow("Stock Currently In Warehouse");
    for (int units : picks) {
      script.choose("List", 0).press("Pick from selected Stock").expectWindow("Record Will Be Changed");
      if (units > 0) script.type("UNITS_PICKED", std::to_string(units));
      script.press("OK").expectWindow("Stock Currently In Warehouse");
    }
    script.press("Close").expectWindow("Stock Delivery Orders");
  }
};

}  // namespace

TEST_F(ScriptedDay, ReceivePutAwayPickCompleteAndChargeStorage) {
  receive("PO1", {{"P1", 3, 0}, {"U1", 0, 150}});
  receive("PO2", {{"P2", 2, 0}});
  // The line form's refresh list read the pending orders again: PO1 left them when it
  // was committed; PO2 stays listed after its commit until the next reading.
  script.check([](Window& w) { EXPECT_EQ(rowCount(w, "LIST:3"), 1u); })
      .press("Commit Selected Order to Storage")
      .answer("This stock is already finalised.", Button::Ok)
      .press("CLOSE");
  StockIntoWarehouse();
  expectCleanRun();
  expectInvariants();
  EXPECT_EQ(rows("SELECT SERVICE_CODE, CHARGE_QTY, CHARGE_AMT, GST_AMT FROM warehouse_charges ORDER BY ID"),
            (V{"Pallet In|3|6.00|0.60", "Unit In|150|30.00|3.00", "Pallet In|2|4.00|0.40"}));

  ScriptedEventSource& s = script;
  deliver("P1", "Pallet", 2, {0, 0});  // two whole pallets
  deliver("U1", "Unit", 100, {0});     // the form offers the 100 still needed
  deliver("P2", "Pallet", 3, {0, 0});  // only two pallets of P2 exist: short
  s.check([](Window& w) { EXPECT_EQ(rowCount(w, "OrderList"), 3u); })
      .choose("OrderList", 2)
      .press("Mark Order as Completed")
      .answer("Do you wish to mark this Order as completed?", Button::Yes)
      .answer("Quantity ordered is not equal to quantity picked.", Button::Ok)
      .choose("OrderList", 0)
      .press("Mark Order as Completed")
      .answer("Do you wish to mark this Order as completed?", Button::Yes)
      .expectWindow("Stock Delivery Orders")
      .check([](Window& w) { EXPECT_EQ(rowCount(w, "OrderList"), 2u); })
      .choose("OrderList", 0)
      .press("Mark Order as Completed")
      .answer("Do you wish to mark this Order as completed?", Button::Yes)
      .expectWindow("Stock Delivery Orders")
      .check([](Window& w) { EXPECT_EQ(rowCount(w, "OrderList"), 1u); })
      .press("Close");
  StockOutOfWarehouse();
  expectCleanRun();
  expectInvariants();
  EXPECT_EQ(one("SELECT COUNT(*) FROM orders WHERE ORDER_TYPE = 'Stock Out' AND COMPLETED_DATE IS NULL"),
            "1");
  EXPECT_EQ(rows("SELECT SERVICE_CODE, CHARGE_QTY, CHARGE_AMT, GST_AMT FROM warehouse_charges "
                 "WHERE SERVICE_CODE LIKE '%Out' ORDER BY ID"),
            (V{"Pallet Out|2|6.00|0.60", "Unit Out|100|30.00|3.00"}));
  EXPECT_EQ(rows("SELECT COUNT(*), COUNT(PICK_DATE) FROM stock_pick"), V{"5|3"});

  s.expectWindow("Calculate Storage Charges").press("OKBUTTON");
  CalculateStorageCharges();
  expectCleanRun();
  expectInvariants();
  // 5 pallets at 5.00; 150 units held in the week (100 of them sent today): 100 at 0.10
  // and 50 at 0.05.
  EXPECT_EQ(rows("SELECT DESCR, CHARGE_QTY, CHARGE_AMT, GST_AMT, CHARGE_DATE FROM warehouse_charges "
                 "WHERE SERVICE_CODE = 'Storage Charge' ORDER BY DESCR"),
            (V{"150 Units - charge group LOOSE|150|12.50|1.25|" + (Date::today() - 1).toSql(),
               "5 Pallets - charge group BULK|5|25.00|2.50|" + (Date::today() - 1).toSql()}));

  // A second run asks; answering Yes and then Cancel leaves the week's charges alone.
  s.answer("Storage charges have already been calculated. Do you want to recalculate?", Button::Yes)
      .expectWindow("Calculate Storage Charges")
      .press("CANCELBUTTON");
  CalculateStorageCharges();
  expectCleanRun();
  EXPECT_EQ(one("SELECT COUNT(*) FROM warehouse_charges WHERE SERVICE_CODE = 'Storage Charge'"), "2");
  expectInvariants();
}

// A week that has not ended is refused once, in its box; the window's lines say from
// when it can be charged, and OK, which could only close the window, is disabled. So it
// is after answering No to recalculating a week already charged.
TEST_F(ScriptedDay, StorageThatCannotRunLeavesOkDisabled) {
  exec("UPDATE control SET NEXT_PEND_W = ? WHERE REC_NO = 1", {Date::today().toSql()});
  script.answer("Storage Charges cannot be calculated until the end of period date has passed.", Button::Ok)
      .expectWindow("Calculate Storage Charges")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["MSG1"].value),
                  "The week can be charged from " + formatDate(Date::today() + 1, "@d6") + ",");
        EXPECT_EQ(clip(w["MSG2"].value), "the day after its end of period date.");
        EXPECT_TRUE(w["OKBUTTON"].disabled);
        EXPECT_FALSE(w["CANCELBUTTON"].disabled);
      })
      .press("CANCELBUTTON");
  CalculateStorageCharges();
  expectCleanRun();
  EXPECT_EQ(script.messages().size(), 1u);

  exec("UPDATE control SET NEXT_PEND_W = ? WHERE REC_NO = 1", {(Date::today() - 1).toSql()});
  exec(
      "INSERT INTO warehouse_charges (CUSTFILE_CODE, SERVICE_CODE, CHARGE_DATE) VALUES ('ACME', "
      "'Storage Charge', ?)",
      {(Date::today() - 1).toSql()});
  script.answer("Storage charges have already been calculated. Do you want to recalculate?", Button::No)
      .expectWindow("Calculate Storage Charges")
      .check([](Window& w) { EXPECT_TRUE(w["OKBUTTON"].disabled); })
      .press("CANCELBUTTON");
  CalculateStorageCharges();
  expectCleanRun();
  EXPECT_EQ(one("SELECT COUNT(*) FROM warehouse_charges WHERE SERVICE_CODE = 'Storage Charge'"), "1");
}
