// The weekly storage charge: which stock a week counts (across the week's end and the
// previous period end), the banded amounts, one transaction that writes everything or
// nothing, and recalculation that never rewrites invoiced rows nor charges twice.
#include "warehouse/stock/storage_run.h"

#include <gtest/gtest.h>

#include "tests/warehouse/warehouse_fixture.h"
#include "warehouse/stock/picking.h"
#include "warehouse/stock/stock_in.h"
#include "warehouse/stock/stock_out.h"

using namespace vok;
using namespace vok::wh;
using namespace vok::test::wh;

static auto* const storageRunTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("wh_storage_run"));

namespace {

const Date kAfterWeek = Date::fromYmd(2026, 12, 8);

class StorageRun : public ::testing::Test {
 protected:
  void SetUp() override { seedMasters(); }
  void TearDown() override { expectInvariants(); }

  // A committed stock-in order of P1 pallets and U1 units received on `received`.
  std::uint32_t receive(int pallets, int units, Date received) {
    const auto o = order("Stock In");
    if (pallets > 0) {
      EXPECT_TRUE(createPutAway(lineIn(o, "P1", pallets, 40, 0), received, "TESTER"));
    }
    if (units > 0) {
      EXPECT_TRUE(createPutAway(lineIn(o, "U1", 0, 0, units, "Y"), received, "TESTER"));
    }
    (void)markReceived(o, received);
    placeAll(o, "A011");
    EXPECT_TRUE(commitStockIn(o, received));
    return o;
  }

  StorageWeek week() {
    StorageWeek w;
    EXPECT_TRUE(storageWeek(kAfterWeek, w));
    return w;
  }

  std::vector<std::string> storageRows() {
    return rows(
        "SELECT CUSTFILE_CODE, DESCR, CHARGE_QTY, CHARGE_AMT, GST_AMT, CHARGE_DATE, ORDER_ID, STATUS "
        "FROM warehouse_charges WHERE SERVICE_CODE = 'Storage Charge' ORDER BY DESCR");
  }
};

}  // namespace

TEST_F(StorageRun, TheWeekMustHaveEnded) {
  StorageWeek w;
  const Outcome onTheDay = storageWeek(Date::fromYmd(2026, 12, 7), w);
  EXPECT_EQ(onTheDay.message,
            "Storage Charges cannot be calculated until the end of period date has passed.");
  ASSERT_TRUE(storageWeek(kAfterWeek, w));
  EXPECT_EQ(w.weekEnd, Date::fromYmd(2026, 12, 7));
  EXPECT_EQ(w.cutOff, Date::fromYmd(2026, 11, 30));
}

TEST_F(StorageRun, CountsTheStockOfTheWeekAcrossItsEnds) {
  receive(3, 150, Date::fromYmd(2026, 11, 20));  // in the warehouse before the week
  receive(1, 0, Date::fromYmd(2026, 12, 7));     // arrived on the week's last day: counted
  receive(2, 10, Date::fromYmd(2026, 12, 8));    // arrived after the week's end: not counted
  // Two pallets leave during the week (picked and sent on 2 December): still charged.
  const auto pallets = rows(
      "SELECT s.ID FROM stock_item s JOIN orders_in i ON i.ID = s.ORDER_IN_ID WHERE s.STORAGE_TYPE = "
      "'Pallet' "
      "ORDER BY s.ID LIMIT 2");
  const auto out = order("Stock Out");
  const auto line = lineOut(out, "P1", "Pallet", 2);
  for (const auto& id : pallets)
    ASSERT_TRUE(
        pickStock(line, static_cast<std::uint32_t>(std::stoul(id)), 40, Date::fromYmd(2026, 12, 2), "T"));
  // 50 of the 150 units leave the same way; 20 more are picked but not yet sent: the
  // units still count as they stand plus what was sent after the cut-off.
  const auto unitItem = static_cast<std::uint32_t>(
      std::stoul(one("SELECT MIN(ID) FROM stock_item WHERE STORAGE_TYPE = 'Unit' AND UNITS_RECV = 150")));
  const auto unitLine = lineOut(out, "U1", "Unit", 50);
  ASSERT_TRUE(pickStock(unitLine, unitItem, 50, Date::fromYmd(2026, 12, 2), "T"));
  ASSERT_TRUE(completeStockOut(out, Date::fromYmd(2026, 12, 2)));
  const auto later = order("Stock Out");
  ASSERT_TRUE(pickStock(lineOut(later, "U1", "Unit", 20), unitItem, 20, kAfterWeek, "T"));
  // Stock emptied on or before the cut-off is not counted at all.
  const auto old = receive(1, 0, Date::fromYmd(2026, 11, 1));
  const auto oldOut = order("Stock Out");
  ASSERT_TRUE(pickStock(
      lineOut(oldOut, "P1", "Pallet", 1),
      static_cast<std::uint32_t>(std::stoul(
          one("SELECT s.ID FROM stock_item s JOIN orders_in i ON i.ID = s.ORDER_IN_ID WHERE i.ORDER_ID = ?",
              {old}))),
      40, Date::fromYmd(2026, 11, 30), "T"));
  ASSERT_TRUE(completeStockOut(oldOut, Date::fromYmd(2026, 11, 30)));

  StorageResult result;
  ASSERT_TRUE(runStorage(week(), false, &result));
  EXPECT_EQ(result.rowsWritten, 2);
  // 4 pallets at 5.00 = 20.00; units 150 - 50 - 20 + 50 (sent after the cut-off) = 130:
  // 100 at 0.10 and 30 at 0.05 = 11.50.
  EXPECT_EQ(storageRows(),
            (std::vector<std::string>{"ACME|130 Units - charge group LOOSE|130|11.50|1.15|2026-12-07|0|",
                                      "ACME|4 Pallets - charge group BULK|4|20.00|2.00|2026-12-07|0|"}));
}

TEST_F(StorageRun, ARunTwiceChargesOnceAndRecalculationKeepsInvoicedRows) {
  receive(2, 0, Date::fromYmd(2026, 11, 20));
  exec("INSERT INTO custfile (CLIENT_CODE, NAME, WAREHOUSE_CLIENT) VALUES ('BETA', 'BETA', 'Y')");
  product("B1", "BETA", "BULK", 10);
  const auto o = order("Stock In", "BETA");
  ASSERT_TRUE(createPutAway(lineIn(o, "B1", 1, 10, 0), Date::fromYmd(2026, 11, 20), "T"));
  (void)markReceived(o, Date::fromYmd(2026, 11, 20));
  placeAll(o, "A012");
  ASSERT_TRUE(commitStockIn(o, Date::fromYmd(2026, 11, 20)));

  ASSERT_TRUE(runStorage(week(), false));
  bool failed = false;
  EXPECT_TRUE(storageCharged(week().weekEnd, failed));
  const Outcome again = runStorage(week(), false);  // a second operator without the question
  EXPECT_EQ(again.message, "Storage charges have already been calculated for this week.");
  EXPECT_EQ(storageRows().size(), 2u);
  // ACME's row went into an invoice run; more stock arrives for both clients.
  exec("UPDATE warehouse_charges SET STATUS = 'X' WHERE CUSTFILE_CODE = 'ACME'");
  receive(1, 0, Date::fromYmd(2026, 12, 5));
  const auto more = order("Stock In", "BETA");
  ASSERT_TRUE(createPutAway(lineIn(more, "B1", 2, 10, 0), Date::fromYmd(2026, 12, 5), "T"));
  (void)markReceived(more, Date::fromYmd(2026, 12, 5));
  placeAll(more, "A012");
  ASSERT_TRUE(commitStockIn(more, Date::fromYmd(2026, 12, 5)));
  ASSERT_TRUE(runStorage(week(), true));
  EXPECT_EQ(storageRows(),
            (std::vector<std::string>{"ACME|2 Pallets - charge group BULK|2|10.00|1.00|2026-12-07|0|X",
                                      "BETA|3 Pallets - charge group BULK|3|15.00|1.50|2026-12-07|0|"}));
}

TEST_F(StorageRun, AMissingRateOrProductWritesNothing) {
  receive(1, 0, Date::fromYmd(2026, 11, 20));
  exec("INSERT INTO product_cg (CHARGE_GROUP) VALUES ('ODD')");
  product("X1", "ACME", "ODD", 5);
  const auto o = order("Stock In");
  ASSERT_TRUE(createPutAway(lineIn(o, "X1", 1, 5, 0), Date::fromYmd(2026, 11, 20), "T"));
  (void)markReceived(o, Date::fromYmd(2026, 11, 20));
  placeAll(o, "A013");
  ASSERT_TRUE(commitStockIn(o, Date::fromYmd(2026, 11, 20)));
  const Outcome noRate = runStorage(week(), false);
  EXPECT_FALSE(noRate);
  EXPECT_NE(noRate.message.find("Cannot read \"Pallet Storage\" rate record for charge group ODD"),
            std::string::npos);
  EXPECT_TRUE(storageRows().empty());
  rate("ODD", "Pallet Storage", "1.00", 1000000);
  exec("DELETE FROM product WHERE PRODUCT_CODE = 'X1'");
  const Outcome noProduct = runStorage(week(), false);
  // The operators' own text first, then the product it is about.
  EXPECT_EQ(noProduct.message,
            "SQL error: attempting to read product pallet storage charge\n"
            "Product code X1 of client ACME has no product record.\n"
            "No storage charges were written.");
  EXPECT_TRUE(storageRows().empty());
}
