// The rate-based driver cost of a job: the weight and item bands of a driver rate, the
// basic, hire and distance costs, the minimum, waiting time, the client's fixed cost, and
// a driver line priced at a service of its own.
#include <functional>

#include "services/pricing/pricing.h"
#include "tests/services/pricing_fixture.h"

using namespace vok;
using namespace vok::services;
using vok::test::day;
using vok::test::dec;

static auto* const driverCostTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("drivercost"));

namespace {

class DriverCost : public test::PricingTest {
 protected:
  void SetUp() override {
    test::PricingTest::SetUp();
    DRIVFILE = {};
    DRIVFILE.DRIVER_CODE = 7;
    DRIVFILE.RATE_DATE2 = day(2024, 1, 1);
    PUT(DRIVFILE);
    INV_DRIV = {};
    INV_DRIV.JOB_NO = 900;
    INV_DRIV.DRIVER_CODE = 7;
    PUT(INV_DRIV);
    INV = {};
    INV.JOB_NO = 900;
    INV.JOB_DATE = day(2024, 3, 1);
    INV.CLIENT_CODE = "ACME";
    INV.SERVICE = "STD";
    INV.FR_LOC = "Miller's Point";
    INV.TO_LOC = "Dock";
  }
  // Driver 7's rate for a service between any locations.
  static void putCost(const char* service, const std::function<void(dict::DRIVRATES_Record&)>& fill) {
    DRIVRATES = {};
    DRIVRATES.RATE_DATE = day(2024, 1, 1);
    DRIVRATES.SERVICE = service;
    DRIVRATES.DRIVER_CODE = 7;
    fill(DRIVRATES);
    PUT(DRIVRATES);
  }
  static void putLeg(std::uint8_t position, const char* service, const char* weight, const char* cubic) {
    INV_FOJ = {};
    INV_FOJ.JOB_NO = 900;
    INV_FOJ.POSITION = position;
    INV_FOJ.SERVICE = service;
    INV_FOJ.WEIGHT = dec(weight);
    INV_FOJ.CUBIC = dec(cubic);
    PUT(INV_FOJ);
  }
  static Decimal cost() {
    CALCULATEDRIVERCOST(0);
    return INV.INV_COST.value();
  }
};

// Basic 10.00; weight above 100 kg in 25 kg blocks, breaks at 2, 4 and 6 blocks with the
// costs 4, 3, 2 and 1 per block. The service converts a cubic metre to 320 kg.
TEST_F(DriverCost, WeightBlocksByUsage) {
  test::putService("STD", [](auto& s) { s.CUB_CONV = 320; });
  struct Case {
    const char* usage;
    const char* weight;
    const char* cubic;
    const char* cost;
  } cases[] = {
      {"S", "100.0", "0", "10.00"},      // on the free weight: no blocks
      {"S", "100.1", "0", "14.00"},      // 1 block
      {"S", "160.0", "0", "21.00"},      // 3 blocks: 2 × 4 + 1 × 3
      {"S", "200.0", "0", "24.00"},      // 4 blocks exactly: 2 × 4 + 2 × 3
      {"S", "250.0", "0", "28.00"},      // 6: 8 + 6 + 2 × 2
      {"S", "300.0", "0", "30.00"},      // 8: 8 + 6 + 4 + 2 × 1
      {"L", "100.0", "0", "10.00"},      // no blocks, nothing
      {"L", "150.0", "0", "18.00"},      // 2 blocks at cost 1
      {"L", "160.0", "0", "19.00"},      // 3 blocks at cost 2
      {"L", "300.0", "0", "18.00"},      // 8 blocks at cost 4
      {"R", "100.0", "0", "14.00"},      // cost 1 even without blocks
      {"R", "160.0", "0", "13.00"},      // band 2
      {"R", "250.0", "0", "12.00"},      // band 3
      {"R", "300.0", "0", "11.00"},      // band 4
      {"", "300.0", "0", "10.00"},       // no usage: no weight cost
      {"S", "50.0", "0.500", "21.00"},   // 0.5 m³ × 320 = 160 kg outweighs 50 kg
      {"S", "180.0", "0.500", "24.00"},  // 180 kg outweighs 160 kg: 4 blocks
  };
  for (const auto& c : cases) {
    test::emptyTables({"DRIVRATES"});
    putCost("STD", [&](auto& r) {
      r.BASIC_COST = dec("10.00");
      r.WEIGHT_FREE = dec("100.0");
      r.WEIGHT_BLOCK = dec("25.0");
      r.WEIGHT_BRK1 = 2;
      r.WEIGHT_BRK2 = 4;
      r.WEIGHT_BRK3 = 6;
      r.WEIGHT_COST1 = dec("4.0000");
      r.WEIGHT_COST2 = dec("3.0000");
      r.WEIGHT_COST3 = dec("2.0000");
      r.WEIGHT_COST4 = dec("1.0000");
      r.WEIGHT_BRK_USAGE = c.usage;
    });
    INV.WEIGHT = dec(c.weight);
    INV.CUBIC = dec(c.cubic);
    EXPECT_EQ(cost(), dec(c.cost)) << c.usage << " " << c.weight << " kg, " << c.cubic << " m³";
  }

  // A block of 0 counts kilograms: 3.5 kg over the free weight are 4 blocks.
  test::emptyTables({"DRIVRATES"});
  putCost("STD", [](auto& r) {
    r.WEIGHT_FREE = dec("100.0");
    r.WEIGHT_BRK1 = 2;
    r.WEIGHT_BRK2 = 10;
    r.WEIGHT_COST1 = dec("4.0000");
    r.WEIGHT_COST2 = dec("3.0000");
    r.WEIGHT_BRK_USAGE = "S";
  });
  INV.WEIGHT = dec("103.5");
  INV.CUBIC = dec("0");
  EXPECT_EQ(cost(), dec("14.00"));
}

// Basic 10.00; item breaks at 2, 4, 6 and 8 with the costs 5, 4, 3, 2 and 1.
TEST_F(DriverCost, ItemsByUsage) {
  struct Case {
    const char* usage;
    std::int16_t items;
    const char* cost;
  } cases[] = {
      {"S", 0, "10.00"}, {"S", 2, "20.00"}, {"S", 3, "24.00"}, {"S", 9, "39.00"},  // 10 + 8 + 6 + 4 + 1
      {"L", 0, "10.00"}, {"L", 3, "22.00"}, {"L", 8, "26.00"}, {"L", 9, "19.00"},
      {"R", 0, "15.00"}, {"R", 7, "12.00"}, {"R", 9, "11.00"}, {"", 5, "10.00"},
  };
  for (const auto& c : cases) {
    test::emptyTables({"DRIVRATES"});
    putCost("STD", [&](auto& r) {
      r.BASIC_COST = dec("10.00");
      r.ITEM_BRK1 = 2;
      r.ITEM_BRK2 = 4;
      r.ITEM_BRK3 = 6;
      r.ITEM_BRK4 = 8;
      r.ITEM_COST1 = dec("5.00");
      r.ITEM_COST2 = dec("4.00");
      r.ITEM_COST3 = dec("3.00");
      r.ITEM_COST4 = dec("2.00");
      r.ITEM_COST5 = dec("1.00");
      r.ITEM_BRK_USAGE = c.usage;
    });
    INV.ITEMS = c.items;
    EXPECT_EQ(cost(), dec(c.cost)) << c.usage << " " << c.items << " items";
  }
}

TEST_F(DriverCost, HireDistanceMinimumWaitingAndFixedCost) {
  test::putLocation("Miller's Point", 1);
  test::putLocation("Dock", 2);
  struct Case {
    const char* name;
    std::int32_t hireTime;  // hundredths of a second
    const char* hireCost;
    std::int16_t km;
    std::int16_t kmBreak;
    const char* minCost;
    std::int32_t waitTime;
    const char* fixedCost;  // the client's fixed cost for the leg; nullptr: no row
    const char* cost;
  } cases[] = {
      {"basic only", 0, "0", 0, 0, "0", 0, nullptr, "10.00"},
      {"an hour and a half of hire at 30.00", 540000, "30.00", 0, 0, "0", 0, nullptr, "55.00"},
      {"km up to the break at 1.00", 0, "0", 5, 10, "0", 0, nullptr, "15.00"},
      {"km past the break at 0.50", 0, "0", 30, 10, "0", 0, nullptr, "30.00"},
      {"a break of 0: every km at 0.50", 0, "0", 30, 0, "0", 0, nullptr, "25.00"},
      {"minimum raises the cost", 0, "0", 0, 0, "25.00", 0, nullptr, "25.00"},
      {"minimum below the cost", 0, "0", 0, 0, "5.00", 0, nullptr, "10.00"},
      {"waiting on the free time costs nothing", 0, "0", 0, 0, "25.00", 90000, nullptr, "25.00"},
      {"15 minutes over the free time at 20.00 after the minimum", 0, "0", 0, 0, "25.00", 180000, nullptr,
       "30.00"},
      {"a fixed cost replaces everything", 540000, "30.00", 30, 10, "25.00", 180000, "17.50", "17.50"},
      {"a fixed cost of 0 is no fixed cost", 540000, "30.00", 30, 10, "25.00", 180000, "0.00", "80.00"},
  };
  for (const auto& c : cases) {
    test::emptyTables({"DRIVRATES", "DISTFILE", "CUSTRATES"});
    putCost("STD", [&](auto& r) {
      r.BASIC_COST = dec("10.00");
      r.HIRE_COST = dec(c.hireCost);
      r.KM_BRK = c.kmBreak;
      r.KM_COST1 = dec("1.00");
      r.KM_COST2 = dec("0.50");
      r.MIN_COST = dec(c.minCost);
      r.FREE_WTIME = Time(90000);  // 15 minutes
      r.WTIME_COST = dec("20.00");
    });
    if (c.km != 0) test::putDistance(1, 2, c.km);
    if (c.fixedCost) {
      CUSTRATES = {};
      CUSTRATES.CLIENT_CODE = "ACME";
      CUSTRATES.FR_LOC = "Miller's Point";
      CUSTRATES.TO_LOC = "Dock";
      CUSTRATES.SERVICE = "STD";
      CUSTRATES.CLIENT_CHARGE = dec("99.00");
      CUSTRATES.COST_AMT = dec(c.fixedCost);
      PUT(CUSTRATES);
    }
    INV.HIRE_TIME = Time(c.hireTime);
    INV.WAIT_TIME = Time(c.waitTime);
    EXPECT_EQ(cost(), dec(c.cost)) << c.name;
  }
}

// Rates of STD: 50.00 flat. Rates of EXP: 10.00 plus 1.00 for every 50 kg or part of it.
// STD converts a cubic metre to 200 kg, EXP to 400 kg.
TEST_F(DriverCost, DriverLineWithItsOwnService) {
  test::putService("STD", [](auto& s) { s.CUB_CONV = 200; });
  test::putService("EXP", [](auto& s) { s.CUB_CONV = 400; });
  putCost("STD", [](auto& r) { r.BASIC_COST = dec("50.00"); });
  putCost("EXP", [](auto& r) {
    r.BASIC_COST = dec("10.00");
    r.WEIGHT_BLOCK = dec("50.0");
    r.WEIGHT_BRK1 = 1000;
    r.WEIGHT_COST1 = dec("1.0000");
    r.WEIGHT_BRK_USAGE = "L";
  });
  INV.WEIGHT = dec("50.0");
  INV.CUBIC = dec("0.500");  // 100 kg by the job's service, 200 kg by EXP's factor
  putLeg(10, "STD", "0.0", "0.000");
  putLeg(20, "EXP", "0.0", "0.500");  // 200 kg by its own service: 14.00
  auto& db = db::Connection::forThread();
  ASSERT_TRUE(db.execute("UPDATE inv_driv SET SERVICE = ? WHERE JOB_NO = ?", {"EXP", 900}));

  EXPECT_EQ(cost(), dec("76.00")) << "main leg at EXP on 100 kg: 12.00; legs 50.00 and 14.00";

  CUSTRATES = {};
  CUSTRATES.CLIENT_CODE = "ACME";
  CUSTRATES.FR_LOC = "Miller's Point";
  CUSTRATES.TO_LOC = "Dock";
  CUSTRATES.SERVICE = "EXP";
  CUSTRATES.COST_AMT = dec("9.00");
  PUT(CUSTRATES);
  EXPECT_EQ(cost(), dec("73.00")) << "the fixed cost is looked up under the line's service";

  ASSERT_TRUE(db.execute("UPDATE inv_driv SET SERVICE = ? WHERE JOB_NO = ?", {"", 900}));
  EXPECT_EQ(cost(), dec("114.00")) << "a line without a service: the main leg at STD";
}

}  // namespace
