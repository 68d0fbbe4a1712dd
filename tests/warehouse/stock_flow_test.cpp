// Stock in and out through the operations the windows use: put-away records, the
// commit to storage with its In charges written once, picking within what a line
// ordered and an item holds, putting a pick back, and the completion with its Out
// charges written once. The invariants are checked after every sequence.
#include <gtest/gtest.h>

#include "platform/db/fault_injection.h"
#include "tests/warehouse/warehouse_fixture.h"
#include "warehouse/stock/picking.h"
#include "warehouse/stock/stock_in.h"
#include "warehouse/stock/stock_out.h"

using namespace vok;
using namespace vok::wh;
using namespace vok::test::wh;

// Drives stock through the warehouse library calls against a real database and checks the returned
// message and the rows left behind. Stock in runs from order and line through createPutAway,
// markReceived and placeAll to commitStockIn, which makes the items ready; stock out picks those
// items with pickStock and ends in completeStockOut. The tests share the seeded masters and a
// fixed date, and read results back with SQL instead of trusting the returned Outcome alone. The
// environment below is registered during static initialisation, before the tests run, and
// googletest owns and deletes it.
static auto* const stockFlowTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("wh_stock_flow"));

namespace {

// Fixed, not the clock, because the expected rows hold it as text, such as 2026-12-03 in
// CHARGE_DATE and COMPLETED_DATE.
const Date kToday = Date::fromYmd(2026, 12, 3);

class StockFlow : public ::testing::Test {
 protected:
  // Tests count whole tables, such as no rows at all in warehouse_charges, so each one must start
  // without the rows of the test before; TearDown deletes nothing.
  void SetUp() override { seedMasters(); }
  // Runs even when an ASSERT has left the test body early, so the invariants are checked on the
  // half-done state too.
  void TearDown() override { expectInvariants(); }

  // A received, placed and committed stock-in order of `pallets` pallets of P1.
  std::uint32_t stockOfP1(int pallets) {
    // The steps must keep this order: a commit is refused while a record lacks its date or
    // location, and both are written to records that createPutAway makes. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value. The result is the ID of the order
    // line, which itemsOf takes, not that of the order.
    const auto o = order("Stock In");
    const auto l = lineIn(o, "P1", pallets, 40, 0);
    EXPECT_TRUE(createPutAway(l, kToday, "TESTER"));
    (void)markReceived(o, kToday);
    placeAll(o, "A011");
    EXPECT_TRUE(commitStockIn(o, kToday));
    return l;
  }
};

}  // namespace

TEST_F(StockFlow, PutAwayMakesOneItemPerPalletAndPerOrAllLooseUnits) {
  // Lines differ in the last argument: with "Y" the 5 loose units share one record, giving 3 + 1 =
  // 4 items; with an empty flag each unit gets its own, giving 3 + 5 = 8. A line of no pallets and
  // no units succeeds and makes none.
  const auto o = order("Stock In");
  const auto together = lineIn(o, "P1", 3, 40, 5, "Y");
  const auto apart = lineIn(o, "P2", 3, 40, 5, "");
  const auto empty = lineIn(o, "P2", 0, 40, 0);
  ASSERT_TRUE(createPutAway(together, kToday, "TESTER"));
  ASSERT_TRUE(createPutAway(apart, kToday, "TESTER"));
  ASSERT_TRUE(createPutAway(empty, kToday, "TESTER"));
  EXPECT_EQ(
      rows("SELECT STORAGE_TYPE, UNITS_RECV, UNITS_ONHAND, COUNT(*) FROM stock_item WHERE ORDER_IN_ID = ? "
           "GROUP BY STORAGE_TYPE, UNITS_RECV, UNITS_ONHAND ORDER BY 1",
           {together}),
      (std::vector<std::string>{"Pallet|40|40|3", "Unit|5|5|1"}));
  EXPECT_EQ(rows("SELECT STORAGE_TYPE, UNITS_RECV, COUNT(*) FROM stock_item WHERE ORDER_IN_ID = ? "
                 "GROUP BY STORAGE_TYPE, UNITS_RECV ORDER BY 1",
                 {apart}),
            (std::vector<std::string>{"Pallet|40|3", "Unit|1|5"}));
  EXPECT_TRUE(itemsOf(empty).empty());
  // The gap between the two slashes is IS_READY, an empty string until the commit sets it to Y. A
  // NULL there would turn the whole CONCAT into NULL.
  EXPECT_EQ(one("SELECT DISTINCT CONCAT(STATUS_CODE, '/', IS_READY, '/', CUSTFILE_CODE, '/', WAREHOUSE_CODE) "
                "FROM stock_item"),
            "Available//ACME/MEL");
  // Creation is refused as a whole when the line has records, so the count stays at 4 and is not
  // doubled.
  const Outcome again = createPutAway(together, kToday, "TESTER");
  EXPECT_FALSE(again);
  EXPECT_EQ(again.message, "Records already created.");
  EXPECT_EQ(itemsOf(together).size(), 4u);
  ASSERT_TRUE(deletePutAway(apart));
  EXPECT_TRUE(itemsOf(apart).empty());
}

// The checks are made in sequence and only the first failing one is told: dates, then locations,
// then units. Each step here mends one fault to reach the next.
TEST_F(StockFlow, CommitRefusesUntilEveryRecordHasADateALocationAndTheUnits) {
  const auto o = order("Stock In");
  const auto l = lineIn(o, "P1", 2, 40, 0);
  ASSERT_TRUE(createPutAway(l, kToday, "TESTER"));
  EXPECT_EQ(checkStockIn(o).message, "There are 2 records with no \"Date Into Warehouse\".");
  EXPECT_TRUE(markReceived(o, kToday).empty());
  // One message for the product, though the line has two records.
  EXPECT_EQ(
      markReceived(o, kToday),
      std::vector<std::string>{"Date already entered for product P1. To change it \"Edit\" the record."});
  EXPECT_EQ(checkStockIn(o).message, "There are 2 records with no \"Warehouse Location\".");
  placeAll(o, "A011");
  const auto items = itemsOf(l);
  // The line expects 2 x 40 = 80 units. With 38 + 40 = 78 the discrepancy is 80 - 78 = 2; with 42
  // + 40 = 82 it is -2, so the sign tells short from over.
  exec("UPDATE stock_item SET UNITS_RECV = 38 WHERE ID = ?", {items[0]});
  EXPECT_EQ(commitStockIn(o, kToday).message, "There is a unit unit discrepancy of 2.");
  exec("UPDATE stock_item SET UNITS_RECV = 42 WHERE ID = ?", {items[0]});
  EXPECT_EQ(checkStockIn(o).message, "There is a unit unit discrepancy of -2.");
  exec("UPDATE stock_item SET UNITS_RECV = 40 WHERE ID = ?", {items[0]});
  // The refused commit must have written no charge and left the order open.
  EXPECT_EQ(one("SELECT COUNT(*) FROM warehouse_charges"), "0");
  EXPECT_EQ(one("SELECT COUNT(*) FROM orders WHERE COMPLETED_DATE IS NULL"), "1");
}

TEST_F(StockFlow, CommitWritesTheInChargesOnceAndFinalises) {
  const auto o = order("Stock In");
  lineIn(o, "P1", 2, 40, 0);
  lineIn(o, "P2", 3, 20, 0);  // the same charge group: one charge of 5 pallets
  lineIn(o, "U1", 0, 0, 7);
  // createPutAway works on one line, so the order's lines are read back and handled one by one
  // before the whole order is dated and placed.
  for (const auto& id : rows("SELECT ID FROM orders_in WHERE ORDER_ID = ?", {o}))
    ASSERT_TRUE(createPutAway(static_cast<std::uint32_t>(std::stoul(id)), kToday, "TESTER"));
  (void)markReceived(o, kToday);
  placeAll(o, "A012");
  ASSERT_TRUE(checkStockIn(o));
  ASSERT_TRUE(commitStockIn(o, kToday));
  const Outcome second = commitStockIn(o, kToday);  // a double click, or a second operator
  EXPECT_FALSE(second);
  EXPECT_EQ(second.message, "This stock is already finalised.");
  // Charges are summed per service and charge group, not per line: 2 + 3 pallets at 2.00 = 10.00,
  // and 7 units at 0.20 = 1.40, each with a tenth as GST. Two rows after two commits show that the
  // second wrote nothing.
  EXPECT_EQ(
      rows("SELECT SERVICE_CODE, DESCR, CHARGE_QTY, CHARGE_AMT, GST_AMT, CUSTFILE_CODE, CHARGE_DATE, STATUS "
           "FROM warehouse_charges ORDER BY ID"),
      (std::vector<std::string>{"Pallet In|5 Pallets In - charge group BULK|5|10.00|1.00|ACME|2026-12-03|",
                                "Unit In|7 Units In - charge group LOOSE|7|1.40|0.14|ACME|2026-12-03|"}));
  EXPECT_EQ(one("SELECT COMPLETED_DATE FROM orders WHERE ID = ?", {o}), "2026-12-03");
  EXPECT_EQ(one("SELECT COUNT(*) FROM stock_item WHERE IS_READY <> 'Y'"), "0");
  // markReceived has no Outcome; a refusal comes back as an entry in its list of messages, and an
  // empty list means success.
  EXPECT_EQ(markReceived(o, kToday), std::vector<std::string>{"This stock is already finalised."});
  EXPECT_FALSE(createPutAway(static_cast<std::uint32_t>(std::stoul(one("SELECT MIN(ID) FROM orders_in"))),
                             kToday, "TESTER"));
}

TEST_F(StockFlow, AFailedChargeLeavesTheOrderPendingAndItsStockNotReady) {
  const auto o = order("Stock In");
  const auto l = lineIn(o, "P1", 1, 40, 0);
  ASSERT_TRUE(createPutAway(l, kToday, "TESTER"));
  (void)markReceived(o, kToday);
  placeAll(o, "A011");
  // 99,999 pallets at 2.00 do not fit a charge amount: the insert fails and all is undone.
  exec("UPDATE orders_in SET PLTS_RECV = 60000, PALLET_QTY = 0 WHERE ID = ?", {l});
  // Zero units on the items match the zero pallet quantity set on the line, so the unit check
  // passes and the commit gets as far as the charge: 60,000 pallets at 2.00 = 120,000.00.
  exec("UPDATE stock_item SET UNITS_RECV = 0, UNITS_ONHAND = 0 WHERE ORDER_IN_ID = ?", {l});
  const Outcome outcome = commitStockIn(o, kToday);
  EXPECT_EQ(outcome.message, "Transaction could not be completed successfully, please try again.");
  // The three counts cover the three things a commit changes: charges, the order's completion and
  // the items' ready flag.
  EXPECT_EQ(one("SELECT COUNT(*) FROM warehouse_charges"), "0");
  EXPECT_EQ(one("SELECT COUNT(*) FROM orders WHERE COMPLETED_DATE IS NULL"), "1");
  EXPECT_EQ(one("SELECT COUNT(*) FROM stock_item WHERE IS_READY = 'Y'"), "0");
}

TEST_F(StockFlow, PickingStaysWithinTheLineAndTheItem) {
  const auto in = order("Stock In");
  const auto units = lineIn(in, "U1", 0, 0, 20, "Y");
  ASSERT_TRUE(createPutAway(units, kToday, "TESTER"));
  (void)markReceived(in, kToday);
  placeAll(in, "A013");
  ASSERT_TRUE(commitStockIn(in, kToday));
  const auto item = itemsOf(units).front();
  const auto out = order("Stock Out");
  const auto line = lineOut(out, "U1", "Unit", 10);
  // Sets up an earlier pick of 4 by hand. The three writes must agree: 4 on the line, 4 in
  // stock_pick, and 20 - 4 = 16 left on the item.
  exec("UPDATE orders_out SET PICK_TYPE_PICKED = 4, UNITS_PICKED = 4 WHERE ID = ?", {line});
  exec("INSERT INTO stock_pick (ORDER_OUT_ID, STOCK_ITEM_ID, UNITS) VALUES (?, ?, 4)", {line, item});
  exec("UPDATE stock_item SET UNITS_ONHAND = 16 WHERE ID = ?", {item});
  // Arguments are pick type, ordered, already picked and on hand. For units the maximum is the
  // smaller of what the line still needs and what the item holds: 10 - 4 = 6 against 16 gives 6,
  // against 3 gives 3, and a filled line gives 0.
  const PickOffer offer = pickOffer("Unit", 10, 4, 16);
  EXPECT_EQ(offer.units, 6u);
  EXPECT_EQ(offer.maximum, 6u);
  EXPECT_EQ(pickOffer("Unit", 10, 4, 3).maximum, 3u);
  // For pallets, ordered counts pallets while the offer is in units: the whole 40 on the pallet.
  EXPECT_EQ(pickOffer("Pallet", 2, 0, 40).units, 40u);
  EXPECT_EQ(pickOffer("Unit", 10, 10, 40).maximum, 0u);
  // The message speaks of a reset, but pickStock itself takes nothing; the later pick of 6 still
  // fits exactly.
  EXPECT_EQ(pickStock(line, item, 7, kToday, "TESTER").message,
            "Quantity picked is more than maximum allowed. Will reset to maximum amount allowed.");
  EXPECT_EQ(pickStock(line, item, 0, kToday, "TESTER").message, "No Items picked from this stock");
  ASSERT_TRUE(pickStock(line, item, 6, kToday, "TESTER"));
  EXPECT_EQ(one("SELECT CONCAT(PICK_TYPE_PICKED, '/', UNITS_PICKED) FROM orders_out WHERE ID = ?", {line}),
            "10/10");
  // The item goes from 16 to 10 and is not exhausted, so its date is NULL; COALESCE keeps that
  // from making the whole CONCAT NULL.
  EXPECT_EQ(one("SELECT CONCAT(UNITS_ONHAND, '/', COALESCE(DATE_EXHAUSTED, '')) FROM stock_item WHERE ID = ?",
                {item}),
            "10/");
  EXPECT_EQ(pickStock(line, item, 1, kToday, "TESTER").message, "This product line has been fulfilled.");
  // Stock of another product, or not yet committed, is never taken.
  const auto other = order("Stock Out");
  const auto palletLine = lineOut(other, "P1", "Pallet", 1);
  // 10 is all the item holds, so the quantity is not what stops this pick: the item is loose U1
  // stock and the line wants a pallet of P1.
  EXPECT_EQ(pickStock(palletLine, item, 10, kToday, "TESTER").message,
            "This stock cannot be picked for this order line.");
}

TEST_F(StockFlow, PalletPicksTakeTheWholePalletAndGoBackWhenDeleted) {
  const auto l = stockOfP1(2);
  const auto pallets = itemsOf(l);
  const auto out = order("Stock Out");
  const auto line = lineOut(out, "P1", "Pallet", 2);
  EXPECT_EQ(
      pickStock(line, pallets[0], 39, kToday, "TESTER").message,
      "When picking a Pallet ALL units available on the pallet must be picked. Will reset to quantity on "
      "pallet.");
  ASSERT_TRUE(pickStock(line, pallets[0], 40, kToday, "TESTER"));
  // PICK_TYPE_PICKED counts in the line's pick type, here 1 pallet, and UNITS_PICKED counts the 40
  // units on it.
  EXPECT_EQ(one("SELECT CONCAT(PICK_TYPE_PICKED, '/', UNITS_PICKED) FROM orders_out WHERE ID = ?", {line}),
            "1/40");
  // An item that reaches 0 on hand gets the date of the pick as DATE_EXHAUSTED.
  EXPECT_EQ(
      one("SELECT CONCAT(UNITS_ONHAND, '/', DATE_EXHAUSTED) FROM stock_item WHERE ID = ?", {pallets[0]}),
      "0/2026-12-03");
  // The line still needs a second pallet, so the refusal comes from the emptied item, not from a
  // filled line.
  EXPECT_EQ(pickStock(line, pallets[0], 40, kToday, "TESTER").message,
            "This stock cannot be picked for this order line.");  // exhausted
  const auto pick = static_cast<std::uint32_t>(std::stoul(one("SELECT ID FROM stock_pick")));
  ASSERT_TRUE(deletePick(pick));
  EXPECT_EQ(one("SELECT CONCAT(PICK_TYPE_PICKED, '/', UNITS_PICKED) FROM orders_out WHERE ID = ?", {line}),
            "0/0");
  // Putting the pick back must also clear DATE_EXHAUSTED, or the item would hold 40 units and
  // still be marked as used up.
  EXPECT_EQ(
      one("SELECT CONCAT(UNITS_ONHAND, '/', COALESCE(DATE_EXHAUSTED, '-')) FROM stock_item WHERE ID = ?",
          {pallets[0]}),
      "40/-");
}

// The server may pick any statement of a stock operation as a deadlock victim: the
// operation runs again whole, and a failed read is never told as a missing record.
TEST_F(StockFlow, ADeadlockVictimRunsAgainAndIsNotToldAsAMissingRecord) {
  const auto l = stockOfP1(1);
  const auto pallets = itemsOf(l);
  const auto line = lineOut(order("Stock Out"), "P1", "Pallet", 1);
  // Armed directly before the operation, so that the failure falls on one of its own statements.
  // It strikes once, and the rerun can succeed.
  db::failNextCall("execute failed", {"40001", 1213, "Deadlock found", db::ErrorKind::Deadlock});
  const Outcome picked = pickStock(line, pallets[0], 40, kToday, "TESTER");
  ASSERT_TRUE(picked) << picked.message;
  const auto pick = static_cast<std::uint32_t>(std::stoul(one("SELECT ID FROM stock_pick")));
  db::failNextCall("execute failed", {"40001", 1213, "Deadlock found", db::ErrorKind::Deadlock});
  const Outcome putBack = deletePick(pick);
  EXPECT_TRUE(putBack) << putBack.message;  // was "This pick no longer exists."
  EXPECT_EQ(one("SELECT COUNT(*) FROM stock_pick"), "0");
  EXPECT_EQ(one("SELECT UNITS_ONHAND FROM stock_item WHERE ID = ?", {pallets[0]}), "40");
  // A failure that is no deadlock is told as one, not as a missing pick.
  ASSERT_TRUE(pickStock(line, pallets[0], 40, kToday, "TESTER"));
  const auto again = static_cast<std::uint32_t>(std::stoul(one("SELECT ID FROM stock_pick")));
  // Only one call fails, so a rerun would have succeeded; the failure message shows that errors
  // other than deadlocks are not retried.
  db::failNextCall("execute failed", {"HY000", 1205, "Lock wait timeout exceeded", db::ErrorKind::Other});
  EXPECT_EQ(deletePick(again).message, "Transaction could not be completed successfully, please try again.");
  EXPECT_EQ(one("SELECT COUNT(*) FROM stock_pick"), "1");
}

TEST_F(StockFlow, CompletionChargesOnceDatesThePicksAndLocksThem) {
  // Three pallets for a line of two: the third stays untouched for the last check.
  const auto l = stockOfP1(3);
  const auto pallets = itemsOf(l);
  const auto out = order("Stock Out");
  const auto line = lineOut(out, "P1", "Pallet", 2);
  ASSERT_TRUE(pickStock(line, pallets[0], 40, kToday, "TESTER"));
  EXPECT_EQ(
      checkStockOut(out).message,
      "Quantity ordered is not equal to quantity picked. Records must be fixed before completing the order.");
  ASSERT_TRUE(pickStock(line, pallets[1], 40, kToday, "TESTER"));
  ASSERT_TRUE(checkStockOut(out));
  // A day after the picks, so that PICK_DATE below proves to come from the completion and not from
  // pickStock.
  const Date completion = Date::fromYmd(2026, 12, 4);
  ASSERT_TRUE(completeStockOut(out, completion));
  const Outcome again = completeStockOut(out, completion);
  EXPECT_EQ(again.message,
            "This order has already been completed. You must have pressed this button by mistake.");
  // 2 pallets at 3.00 = 6.00 plus a tenth GST, and a single row after two calls.
  EXPECT_EQ(rows("SELECT SERVICE_CODE, DESCR, CHARGE_QTY, CHARGE_AMT, GST_AMT FROM warehouse_charges "
                 "WHERE ORDER_ID = ?",
                 {out}),
            std::vector<std::string>{"Pallet Out|2 Pallets Out - charge group BULK|2|6.00|0.60"});
  EXPECT_EQ(rows("SELECT DISTINCT PICK_DATE FROM stock_pick"), std::vector<std::string>{"2026-12-04"});
  const auto pick = static_cast<std::uint32_t>(std::stoul(one("SELECT MIN(ID) FROM stock_pick")));
  EXPECT_EQ(deletePick(pick).message, "Goods have already been picked and sent. Record cannot be deleted.");
  // This pallet is still full and the line is already filled, yet the message names the order: its
  // completion is checked before the line's quantity.
  EXPECT_EQ(pickStock(line, pallets[2], 40, kToday, "TESTER").message,
            "This order has already been completed.");
}

// With no lines nothing can differ between ordered and picked, so the order is dated as completed
// and no charge row, not even a zero one, is written.
TEST_F(StockFlow, AnOrderWithoutLinesCompletesWithoutCharges) {
  const auto out = order("Stock Out");
  ASSERT_TRUE(completeStockOut(out, kToday));
  EXPECT_EQ(one("SELECT COUNT(*) FROM warehouse_charges"), "0");
  EXPECT_EQ(one("SELECT COMPLETED_DATE FROM orders WHERE ID = ?", {out}), "2026-12-03");
}
