// The charge of one leg from its rate row: distance, weight blocks and breaks, items,
// minimum, waiting and hire time, discounts and fixed client prices.
#include "services/pricing/band_charge.h"
#include "services/pricing/charge_run.h"
#include "tests/services/pricing_fixture.h"

using namespace vok;
using namespace vok::services;
using vok::test::dec;
using vok::test::minutes;

// Registered during static initialization, ahead of RUN_ALL_TESTS, and owned by GoogleTest from
// then on.
static auto* const legChargeTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("legcharge"));

namespace {

// A test fills the RATES buffer as the rate row of the leg and sets the leg's quantities in run.
// GoogleTest builds a new fixture for each test, but inside a test both keep their values from
// case to case, so the loops reset RATES themselves.
class LegCharge : public test::PricingTest {
 protected:
  void SetUp() override {
    test::PricingTest::SetUp();
    // The client's discount and fixed price are looked up under this code together with the
    // service, and the fixed price also under the locations in run.
    INV.CLIENT_CODE = "ACME";
    run.service = "STD";
    run.fromLoc = "Miller's Point";
    run.toLoc = "Dock";
  }
  // Repeated calls on the same run calculate the charge afresh; legCharge does not add up, unlike
  // INV.WAITING_TIME_CHG.
  Decimal charge() {
    CalcLegCharge(run);
    return run.legCharge;
  }
  ChargeRun run;
};

// Basic 20.00, distance 10 × 1.00 + 20 × 0.50 = 20.00, and 60 kg over the free weight make 3
// blocks, 2 × 4.00 + 1 × 3.00 = 11.00. The sum of 51.00 is above the minimum, and 10 % off leaves
// 45.90. No items are set, so the item usage adds nothing.
TEST_F(LegCharge, WorkedExampleGives4590) {
  RATES = {};
  RATES.BASIC_CHG = dec("20.00");
  RATES.KM_BRK = 10;
  RATES.KM_RATE1 = dec("1.000");
  RATES.KM_RATE2 = dec("0.500");
  RATES.WEIGHT_FREE = dec("100.0");
  RATES.WEIGHT_BLOCK = dec("25.0");
  RATES.WEIGHT_BRK_USAGE = "S";
  RATES.WEIGHT_BRK1 = 2;
  RATES.WEIGHT_RATE1 = dec("4.0000");
  RATES.WEIGHT_BRK2 = 10;
  RATES.WEIGHT_RATE2 = dec("3.0000");
  RATES.ITEM_BRK_USAGE = "S";
  RATES.MIN_CHG = dec("30.00");
  run.legKm = 30;
  run.weight = dec("160.0");
  run.discountPercent = dec("10.00");
  EXPECT_EQ(charge(), dec("45.90"));
}

// 160 kg less 100 free is 60 kg, or 2.4 blocks of 25, and counts as 3. A block of 0 counts
// kilograms instead of dividing by zero, so 0.5 kg over gives 1.
TEST(WeightBlocks, PartBlocksCountWholeAndTheFreeWeightIsFree) {
  struct Case {
    const char *weight, *free, *block;
    std::int64_t blocks;
  } cases[] = {{"100.0", "100.0", "25.0", 0}, {"100.1", "100.0", "25.0", 1}, {"200.0", "100.0", "25.0", 4},
               {"160.0", "100.0", "25.0", 3}, {"100.5", "100.0", "0.0", 1},  {"0.0", "0.0", "10.0", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(weightBlocks(dec(c.weight), dec(c.free), dec(c.block)), c.blocks) << c.weight << " " << c.block;
  }
}

// 120 kg is 12 blocks. "S" charges them band by band, 2 × 1 + 3 × 2 + 5 × 3 + 2 × 4 = 31.00; "L"
// puts all 12 at the rate of the band reached, 48.00; "R" charges that rate once, 4.00, and so
// costs 1.00 even at 0 kg. An unknown usage charges nothing.
TEST_F(LegCharge, WeightRatesByUsageWithoutBreakRows) {
  struct Case {
    const char* usage;
    const char* weight;
    const char* expected;
  } cases[] = {
      {"S", "0.0", "0.00"},  {"S", "20.0", "2.00"},  {"S", "40.0", "6.00"},   {"S", "120.0", "31.00"},
      {"L", "0.0", "0.00"},  {"L", "40.0", "8.00"},  {"L", "120.0", "48.00"}, {"R", "0.0", "1.00"},
      {"R", "40.0", "2.00"}, {"R", "120.0", "4.00"}, {"X", "40.0", "0.00"},
  };
  for (const auto& c : cases) {
    RATES = {};
    RATES.WEIGHT_BLOCK = dec("10.0");
    RATES.WEIGHT_BRK1 = 2;
    RATES.WEIGHT_RATE1 = dec("1.0000");
    RATES.WEIGHT_BRK2 = 5;
    RATES.WEIGHT_RATE2 = dec("2.0000");
    RATES.WEIGHT_BRK3 = 10;
    RATES.WEIGHT_RATE3 = dec("3.0000");
    RATES.WEIGHT_RATE4 = dec("4.0000");
    RATES.WEIGHT_BRK_USAGE = c.usage;
    run.weight = dec(c.weight);
    EXPECT_EQ(charge(), dec(c.expected)) << c.usage << " " << c.weight;
  }
}

// "S" at 33 kg takes 2 units of 5 kg at 1.00 from the first band, then 23 kg as 3 units of 10 kg
// at 2.00, 8.00 in all. "L" at 30 kg charges the whole weight in the band reached, 3 × 2.00. At 60
// kg "S" stops at the end of the last band: 2.00 + 4 × 2.00.
TEST_F(LegCharge, WeightBreakRowsByUsage) {
  RATES_WBREAK = {};
  RATES_WBREAK.REC_ID = 5;
  RATES_WBREAK.FR_WEIGHT = dec("0.0");
  RATES_WBREAK.TO_WEIGHT = dec("10.0");
  RATES_WBREAK.UM = dec("5.0");
  RATES_WBREAK.WEIGHT_RATE = dec("1.0000");
  PUT(RATES_WBREAK);
  // REC_ID stays 5 in the buffer, so both bands belong to the same rate.
  RATES_WBREAK.FR_WEIGHT = dec("10.1");
  RATES_WBREAK.TO_WEIGHT = dec("50.0");
  RATES_WBREAK.UM = dec("10.0");
  RATES_WBREAK.WEIGHT_RATE = dec("2.0000");
  PUT(RATES_WBREAK);

  // Above the last band "L" and "R" give no break charge, so the rate's own weight rate
  // (0.50 per 10 kg block) applies instead.
  struct Case {
    const char* usage;
    const char* weight;
    const char* expected;
  } cases[] = {
      {"S", "8.0", "2.00"},   {"S", "30.0", "6.00"}, {"S", "33.0", "8.00"},
      {"S", "60.0", "10.00"}, {"L", "30.0", "6.00"}, {"L", "8.0", "2.00"},
      {"R", "30.0", "2.00"},  {"L", "60.0", "3.00"}, {"R", "60.0", "0.50"},
  };
  for (const auto& c : cases) {
    RATES = {};
    // Links the rate to the break rows above; without it only the rate's own weight rates would
    // apply.
    RATES.REC_ID = 5;
    RATES.WEIGHT_BLOCK = dec("10.0");
    // High enough that the 6 blocks of the heaviest case stay in the first band, so the fallback
    // is 0.50 a block.
    RATES.WEIGHT_BRK1 = 100;
    RATES.WEIGHT_RATE1 = dec("0.5000");
    RATES.WEIGHT_BRK_USAGE = c.usage;
    run.weight = dec(c.weight);
    EXPECT_EQ(charge(), dec(c.expected)) << c.usage << " " << c.weight;
  }
}

// Same three usages as for weight: 10 items by "S" are 2 × 1 + 2 × 2 + 2 × 3 + 2 × 4 + 2 × 5 =
// 30.00, 5 items by "L" are 5 × 3, and "R" charges the band's rate once, even for no items.
TEST_F(LegCharge, ItemBreaksByUsage) {
  struct Case {
    const char* usage;
    std::int32_t items;
    const char* expected;
  } cases[] = {{"S", 0, "0.00"},  {"S", 3, "4.00"}, {"S", 10, "30.00"}, {"L", 0, "0.00"},
               {"L", 5, "15.00"}, {"R", 0, "1.00"}, {"R", 10, "5.00"},  {"", 10, "0.00"}};
  for (const auto& c : cases) {
    RATES = {};
    RATES.ITEM_BRK1 = 2;
    RATES.ITEM_BRK2 = 4;
    RATES.ITEM_BRK3 = 6;
    RATES.ITEM_BRK4 = 8;
    RATES.ITEM_RATE1 = 1;
    RATES.ITEM_RATE2 = 2;
    RATES.ITEM_RATE3 = 3;
    RATES.ITEM_RATE4 = 4;
    RATES.ITEM_RATE5 = 5;
    RATES.ITEM_BRK_USAGE = c.usage;
    run.items = c.items;
    EXPECT_EQ(charge(), dec(c.expected)) << c.usage << " " << c.items;
  }
}

// The order matters: the minimum lifts 10.00 to 50.00, the discount then takes it to 45.00, below
// the minimum, and 30 minutes of waiting add 10.00 for 55.00. With "Y" the discount is taken from
// 60.00 instead, giving 54.00.
TEST_F(LegCharge, HireWaitingMinimumAndRateDiscount) {
  // Basic 10.00, minimum 50.00, hire 30.00/h, waiting 20.00/h after 15 free minutes.
  struct Case {
    int hireMinutes, waitMinutes;
    const char* discount;
    const char* waitDisc;
    const char* expected;
    const char* waitingCharge;
  } cases[] = {
      {0, 0, "0.00", "", "50.00", "0.00"},      // the minimum
      {120, 0, "0.00", "", "70.00", "0.00"},    // 10 + 2 h hire, above the minimum
      {0, 15, "0.00", "", "50.00", "0.00"},     // waiting equal to the free time is free
      {0, 45, "0.00", "", "60.00", "10.00"},    // the minimum applies before waiting time
      {0, 45, "10.00", "", "55.00", "10.00"},   // discount off the charge without waiting
      {0, 45, "10.00", "Y", "54.00", "10.00"},  // discount off waiting time too
  };
  for (const auto& c : cases) {
    RATES = {};
    RATES.BASIC_CHG = dec("10.00");
    RATES.MIN_CHG = dec("50.00");
    RATES.HIRE_RATE = dec("30.00");
    RATES.WTIME_RATE = dec("20.00");
    RATES.FREE_WTIME = minutes(15);
    RATES.WTIME_DISC = c.waitDisc;
    // Starts at a value other than zero, so that overwriting it would show up as a wrong total.
    INV.WAITING_TIME_CHG = dec("1.00");
    // The hire time is one less than the value of minutes() and must still cost the full 60.00 for
    // two hours. The waiting time is left exact, so that 15 minutes equal FREE_WTIME.
    run.hireTime = c.hireMinutes ? minutes(c.hireMinutes).value() - 1 : 0;
    run.waitTime = c.waitMinutes ? minutes(c.waitMinutes).value() : 0;
    run.discountPercent = dec(c.discount);
    EXPECT_EQ(charge(), dec(c.expected)) << c.hireMinutes << "/" << c.waitMinutes << "/" << c.discount;
    // The amount recorded is the waiting charge before any discount, 10.00 even where "Y" reduces
    // the leg's charge.
    EXPECT_EQ(INV.WAITING_TIME_CHG.value(), dec("1.00") + dec(c.waitingCharge))
        << "the leg's waiting charge accumulates";
  }
}

// The client's 20 % takes 45.90 to 36.72. A fixed price replaces that result and is not discounted
// itself, so 99.00 stays 99.00.
TEST_F(LegCharge, ClientServiceDiscountThenFixedClientPrice) {
  RATES = {};
  RATES.BASIC_CHG = dec("45.90");
  CUSTDISC = {};
  CUSTDISC.CLIENT_CODE = "ACME";
  CUSTDISC.SERVICE = "STD";
  CUSTDISC.DISCOUNT = dec("20.00");
  PUT(CUSTDISC);
  EXPECT_EQ(charge(), dec("36.72"));

  CUSTRATES = {};
  CUSTRATES.CLIENT_CODE = "ACME";
  CUSTRATES.FR_LOC = "Miller's Point";
  CUSTRATES.TO_LOC = "Dock";
  CUSTRATES.SERVICE = "STD";
  CUSTRATES.CLIENT_CHARGE = dec("0.00");
  PUT(CUSTRATES);
  EXPECT_EQ(charge(), dec("36.72")) << "a fixed price of 0 is no fixed price";

  // The stored row is changed in place instead of putting a second one for the same key. The
  // statement has no WHERE and relies on this being the only price row.
  ASSERT_TRUE(db::Connection::forThread().execute("UPDATE custrates SET CLIENT_CHARGE = ?", {"99.00"}));
  EXPECT_EQ(charge(), dec("99.00"));
  run.fromLoc = "MILLER'S POINT";
  EXPECT_EQ(charge(), dec("99.00")) << "location names match without regard to case";
  // The name begins with the stored location but must not match it by being cut to the column's
  // length, so the price falls back to the discounted rate.
  run.fromLoc = "Miller's Point and a name too long for the column";
  EXPECT_EQ(charge(), dec("36.72"));
}

// Amounts already on a multiple stay put, and a unit of 0 means no rounding. 0.55 by 0.05 is the
// telling case: neither has an exact binary fraction, so floating-point division could leave a
// false remainder and push it to 0.60.
TEST(RoundUp, ExactDecimalRemainder) {
  struct Case {
    const char *amount, *unit, *expected;
  } cases[] = {{"101.20", "5.00", "105.00"}, {"105.00", "5.00", "105.00"}, {"0.55", "0.05", "0.55"},
               {"0.56", "0.05", "0.60"},     {"12.34", "0.00", "12.34"},   {"0.10", "0.10", "0.10"},
               {"19.99", "0.50", "20.00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(roundUpTo(dec(c.amount), dec(c.unit)), dec(c.expected)) << c.amount << " to " << c.unit;
    // Comparing the text as well checks that the result prints with the same decimals, which equal
    // values alone need not show.
    EXPECT_EQ(roundUpTo(dec(c.amount), dec(c.unit)).toString(), dec(c.expected).toString());
  }
}

}  // namespace
