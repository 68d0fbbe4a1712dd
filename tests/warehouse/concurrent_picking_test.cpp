// Eight operators picking from the same pallets and unit stock for the same lines at
// once: no stock item goes below zero, no line takes more than it ordered, and every
// unit picked is a unit a stock item gave. Four operators committing one stock-in order
// and completing one delivery order at once: each is charged once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/warehouse/warehouse_fixture.h"
#include "warehouse/stock/picking.h"
#include "warehouse/stock/stock_in.h"
#include "warehouse/stock/stock_out.h"

using namespace vok;
using namespace vok::wh;
using namespace vok::test::wh;

static auto* const concurrentPickingTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("wh_concurrent_pick"));

TEST(ConcurrentPicking, EightThreadsNeverOverPick) {
  seedMasters();
  const Date today = Date::fromYmd(2026, 12, 3);
  const auto in = order("Stock In");
  const auto palletLine = lineIn(in, "P1", 6, 40, 0);
  const auto unitLine = lineIn(in, "U1", 0, 0, 30, "");  // 30 items of one unit
  ASSERT_TRUE(createPutAway(palletLine, today, "T"));
  ASSERT_TRUE(createPutAway(unitLine, today, "T"));
  (void)markReceived(in, today);
  placeAll(in, "A011");
  ASSERT_TRUE(commitStockIn(in, today));
  const auto pallets = itemsOf(palletLine);
  const auto units = itemsOf(unitLine);
  // Two delivery orders wanting 4 pallets each (8 wanted, 6 there) and two wanting 20
  // units each (40 wanted, 30 there).
  const auto out1 = order("Stock Out"), out2 = order("Stock Out");
  const std::uint32_t palletLines[] = {lineOut(out1, "P1", "Pallet", 4), lineOut(out2, "P1", "Pallet", 4)};
  const std::uint32_t unitLines[] = {lineOut(out1, "U1", "Unit", 20), lineOut(out2, "U1", "Unit", 20)};

  std::atomic<int> picked{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 12; ++round) {
        const auto palletItem = pallets[static_cast<std::size_t>((t + round) % pallets.size())];
        if (pickStock(palletLines[t % 2], palletItem, 40, today, "T")) ++picked;
        for (int k = 0; k < 4; ++k) {
          const auto unitItem = units[static_cast<std::size_t>((t * 7 + round * 3 + k) % units.size())];
          if (pickStock(unitLines[(t + k) % 2], unitItem, 1, today, "T")) ++picked;
        }
      }
    });
  }
  for (auto& th : threads) th.join();

  expectInvariants();
  EXPECT_EQ(one("SELECT COUNT(*) FROM stock_item WHERE UNITS_ONHAND > UNITS_RECV"), "0");
  EXPECT_EQ(one("SELECT COUNT(*) FROM orders_out WHERE PICK_TYPE_PICKED > PICK_TYPE_ORDERED"), "0");
  EXPECT_EQ(one("SELECT COUNT(*) FROM stock_pick"), std::to_string(picked.load()));
  // Everything there was has been taken, and no more.
  EXPECT_EQ(one("SELECT SUM(PICK_TYPE_PICKED) FROM orders_out WHERE PICK_TYPE = 'Pallet'"), "6");
  EXPECT_EQ(one("SELECT SUM(PICK_TYPE_PICKED) FROM orders_out WHERE PICK_TYPE = 'Unit'"), "30");
  EXPECT_EQ(one("SELECT SUM(UNITS_ONHAND) FROM stock_item"), "0");
  EXPECT_EQ(one("SELECT COUNT(*) FROM stock_item WHERE DATE_EXHAUSTED IS NULL"), "0");
}

TEST(ConcurrentCompletion, FourOperatorsCompletingOneOrderChargeItOnce) {
  seedMasters();
  const Date today = Date::fromYmd(2026, 12, 3);
  const auto in = order("Stock In");
  const auto line = lineIn(in, "P1", 4, 40, 0);
  ASSERT_TRUE(createPutAway(line, today, "T"));
  (void)markReceived(in, today);
  placeAll(in, "A011");
  const auto out = order("Stock Out");
  const auto outLine = lineOut(out, "P1", "Pallet", 2);

  std::atomic<int> commits{0}, completions{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      if (commitStockIn(in, today)) ++commits;
    });
  for (auto& th : threads) th.join();
  threads.clear();
  EXPECT_EQ(commits.load(), 1);
  const auto items = itemsOf(line);
  ASSERT_TRUE(pickStock(outLine, items[0], 40, today, "T"));
  ASSERT_TRUE(pickStock(outLine, items[1], 40, today, "T"));
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      if (completeStockOut(out, today)) ++completions;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(completions.load(), 1);
  EXPECT_EQ(rows("SELECT SERVICE_CODE, CHARGE_QTY FROM warehouse_charges ORDER BY ID"),
            (std::vector<std::string>{"Pallet In|4", "Pallet Out|2"}));
  expectInvariants();
}
