// Driver pay by award class, the job cost over the driver lines, and the rate-based
// driver cost.
#include "services/pricing/pricing.h"
#include "tests/services/pricing_fixture.h"

using namespace vok;
using namespace vok::services;
using vok::test::day;
using vok::test::dec;

// The initializer runs before main, so the environment is registered by the time RUN_ALL_TESTS
// sets environments up. GoogleTest takes ownership of the object, so nothing here may delete it.
static auto* const driverPayTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("driverpay"));

namespace {

// The pay tests work on the global record buffers: they fill INV and DRIVFILE, put the service and
// leg rows in the tables and call CALCULATEDRIVERPAY, which returns the pay.
class DriverPay : public test::PricingTest {
 protected:
  // CONTROL, DRIVFILE and INV are only filled here, not put, because the pay calculation takes
  // them from the buffers. A test whose job names its drivers by line has to put the DRIVFILE rows
  // itself.
  void SetUp() override {
    test::PricingTest::SetUp();
    CONTROL = {};
    // Award pay is units times this rate, so 14 units pay 7.00.
    CONTROL.UNIT_RATE = dec("0.5000");
    CONTROL.CITY_LOC = "Sydney";
    DRIVFILE = {};
    DRIVFILE.DRIVER_CODE = 7;
    INV = {};
    INV.JOB_NO = 900;
    INV.CLIENT_CODE = "ACME";
    INV.SERVICE = "STD";
    INV.FR_LOC = "Miller's Point";
    INV.TO_LOC = "Dock";
  }
};

// 48.00 is 96 units at 0.50: 65 for the band above 250 kg, 24 for 12 km at 2 units each, and 7 for
// the waiting time past the free 15 minutes.
TEST_F(DriverPay, WorkedExampleGives4800) {
  test::putService("STD", [](auto& s) {
    s.AWARD_CLASS = "STD";
    s.DRIV_FREE_T = Time(90000);  // 15 minutes
  });
  INV.WEIGHT = dec("300.0");
  INV.LEG_KM = 12;
  INV.WAIT_TIME = Time(120000);  // 20 minutes
  EXPECT_DOUBLE_EQ(CALCULATEDRIVERPAY(), 48.00);
}

// At 0.50 a unit, the light STD leg pays 14 units, or 7.00, and 2 km add 4 units for 9.00. The
// standard table gives 65 units just above 250 kg, or 32.50, and the extra of 10 % makes it 35.75.
// The hourly case is 2 hours at 30.00, and the commission cases take 10 % or 20 % of the leg
// charge 50.00.
TEST_F(DriverPay, OneLegByAwardClass) {
  struct Case {
    const char* name;
    const char* awardClass;
    const char* weight;
    std::int16_t km;
    std::int32_t time;  // hundredths of a second
    bool city;
    const char* nett;
    const char* hourly;
    const char* servicePercent;
    const char* payCode;
    double pay;
  } cases[] = {
      {"TTX light is paid as 251 kg with the extra", "TTX", "100.0", 0, 0, false, "0", "0", "0", "", 35.75},
      {"VIP at 250 kg uses the VIP table", "VIP", "250.0", 0, 0, false, "0", "0", "0", "", 25.00},
      {"VIP above 250 kg: standard table and extra", "VIP", "250.1", 0, 0, false, "0", "0", "0", "", 35.75},
      {"1 km counts as 2", "STD", "10.0", 1, 0, false, "0", "0", "0", "", 9.00},
      {"2 km", "STD", "10.0", 2, 0, false, "0", "0", "0", "", 9.00},
      {"0 km", "STD", "10.0", 0, 0, false, "0", "0", "0", "", 7.00},
      {"light in the city", "STD", "10.0", 0, 0, true, "0", "0", "0", "", 8.00},
      {"VIP light in the city", "VIP", "10.0", 0, 0, true, "0", "0", "0", "", 16.00},
      {"over 4000 kg: factor 3", "STD", "4001.0", 10, 0, false, "0", "0", "0", "", 110.00},
      {"time equal to the free time", "STD", "10.0", 0, 90000, false, "0", "0", "0", "", 7.00},
      {"hourly", "HH", "10.0", 5, 720000, false, "0", "30.00", "0", "", 60.00},
      {"hourly without a rate, commission driver", "HH", "10.0", 5, 720000, false, "0", "0", "0", "C", 5.00},
      {"hourly without a rate, award driver", "HH", "10.0", 5, 720000, false, "0", "0", "0", "", 0.00},
      {"fixed net pay beats everything", "STD", "900.0", 50, 0, false, "12.00", "0", "0", "C", 12.00},
      {"commission class at the service's percentage", "***", "10.0", 5, 0, false, "0", "0", "20.00", "",
       10.00},
      {"EH by vehicle and time", "EH", "10.0", 5, 360000, false, "0", "0", "0", "", 78.00},
      {"other class pays nothing", "ZZZ", "10.0", 5, 0, false, "0", "0", "0", "", 0.00},
  };
  for (const auto& c : cases) {
    // The service row is rebuilt for each case, so the table must be emptied first or rows of
    // earlier cases would remain under the same code.
    test::emptyTables({"SERVICE"});
    test::putService("STD", [&](auto& s) {
      s.AWARD_CLASS = c.awardClass;
      s.DRIV_FREE_T = Time(90000);
      s.DRIV_NETT = dec(c.nett);
      s.DRIV_HH_RATE = dec(c.hourly);
      s.COMM_PAY_PER = dec(c.servicePercent);
    });
    DRIVFILE.PAY_CODE = c.payCode;
    DRIVFILE.COMM_RATE = dec("10.00");
    // The percentage added to the standard table for TTX and for VIP above 250 kg. VIP at 250 kg
    // pays a plain 50 units, 25.00, without it.
    DRIVFILE.TT_VIP_PER = dec("10.00");
    DRIVFILE.VEH_MAX_WEIGHT = 2500;
    INV.WEIGHT = dec(c.weight);
    INV.LEG_KM = c.km;
    INV.LEG_CHG = dec("50.00");
    INV.WAIT_TIME = Time(c.time);
    // Both ends must be set for a city leg here, and their spelling differs from each other in
    // case to show that the comparison with CITY_LOC ignores it.
    INV.FR_LOC = c.city ? "SYDNEY" : "Miller's Point";
    INV.TO_LOC = c.city ? "Sydney" : "Dock";
    EXPECT_NEAR(CALCULATEDRIVERPAY(), c.pay, 1e-9) << c.name;
    // The calculation may use the service's 20 % in place of the driver's 10 %, but the DRIVFILE
    // buffer must come back unchanged, since the caller goes on using it.
    EXPECT_EQ(DRIVFILE.COMM_RATE.value(), dec("10.00")) << c.name << ": the driver's own rate stays";
  }
}

// The extra legs come from INV_FOJ and are priced by their own service, while the main leg comes
// from INV. A matching CUSTPAYX row then replaces the whole sum, not just one leg.
TEST_F(DriverPay, ExtraLegsAddUpAndAClientPayRuleReplacesThem) {
  test::putService("STD", [](auto& s) { s.AWARD_CLASS = "STD"; });
  test::putService("COM", [](auto& s) {
    s.COMM_PAY_PER = dec("20.00");
    s.AWARD_CLASS = "***";
  });
  INV.WEIGHT = dec("10.0");  // 14 units: 7.00
  INV.LEG_CHG = dec("50.00");
  INV_FOJ = {};
  INV_FOJ.JOB_NO = 900;
  INV_FOJ.POSITION = 10;
  INV_FOJ.SERVICE = "COM";
  INV_FOJ.LEG_CHG = dec("40.00");  // 20 % of it: 8.00
  PUT(INV_FOJ);
  // The buffer still holds the first leg, so its ID is cleared before it is put again as a second
  // row.
  INV_FOJ.ID = 0;
  INV_FOJ.POSITION = 20;
  INV_FOJ.SERVICE = "STD";  // the commission rate of the leg before does not carry over
  INV_FOJ.LEG_CHG = dec("40.00");
  PUT(INV_FOJ);
  DRIVFILE.PAY_CODE = "C";
  DRIVFILE.COMM_RATE = dec("10.00");
  // Main leg 10 % of 50.00, the COM leg 20 % of 40.00, and the last leg back at the driver's 10 %
  // of 40.00.
  EXPECT_NEAR(CALCULATEDRIVERPAY(), 5.00 + 8.00 + 4.00, 1e-9);
  EXPECT_EQ(DRIVFILE.COMM_RATE.value(), dec("10.00")) << "the service's rate does not leak to the caller";
  DRIVFILE.PAY_CODE = "";
  // Without the commission code both STD legs fall back to award pay of 14 units, while the COM
  // leg keeps its 8.00 because its class is paid by commission for this driver too.
  EXPECT_NEAR(CALCULATEDRIVERPAY(), 7.00 + 8.00 + 7.00, 1e-9);

  CUSTPAYX = {};
  CUSTPAYX.CLIENT_CODE = "ACME";
  CUSTPAYX.SERVICE = "STD";
  CUSTPAYX.PERCENTAGE_RATE = dec("10.00");
  CUSTPAYX.DOLLAR_AMT = dec("5.00");
  PUT(CUSTPAYX);
  // The percentage is taken from the charge of the whole job, not from LEG_CHG: 10 % of 200.00
  // plus 5.00 gives 25.00.
  INV.INV_CHG = dec("200.00");
  EXPECT_NEAR(CALCULATEDRIVERPAY(), 25.00, 1e-9);
}

// Each weight band of both award tables on either side of its lower edge: 10 km and no
// waiting, so the pay is (band units + 10 × km factor) × 0.50.
TEST_F(DriverPay, AwardUnitsAtEveryWeightBandEdge) {
  // A band includes its upper edge: 25.0 kg is 14 + 10 × 2 = 34 units, 17.00, and 25.1 kg is
  // already 20.00. Up to 250 kg VIP counts 4 units a km, so 250.0 kg is 50 + 40 = 90 units, 45.00.
  // Above that it follows the standard table, as does TT in the bands tried here.
  struct Case {
    const char* awardClass;
    const char* weight;
    double pay;
  } cases[] = {
      {"STD", "25.0", 17.00},   {"STD", "25.1", 20.00},    {"STD", "50.0", 20.00},   {"STD", "50.1", 22.00},
      {"STD", "75.0", 22.00},   {"STD", "75.1", 24.00},    {"STD", "100.0", 24.00},  {"STD", "100.1", 26.00},
      {"STD", "125.0", 26.00},  {"STD", "125.1", 28.00},   {"STD", "250.0", 28.00},  {"STD", "250.1", 42.50},
      {"STD", "500.0", 42.50},  {"STD", "500.1", 45.00},   {"STD", "1000.0", 45.00}, {"STD", "1000.1", 50.00},
      {"STD", "1500.0", 50.00}, {"STD", "1500.1", 80.00},  {"STD", "2000.0", 80.00}, {"STD", "2000.1", 85.00},
      {"STD", "4000.0", 85.00}, {"STD", "4000.1", 110.00}, {"TT", "1500.1", 80.00},  {"TT", "2000.1", 85.00},
      {"TT", "4000.1", 110.00}, {"VIP", "25.0", 34.00},    {"VIP", "25.1", 37.00},   {"VIP", "50.0", 37.00},
      {"VIP", "50.1", 39.00},   {"VIP", "75.0", 39.00},    {"VIP", "75.1", 41.00},   {"VIP", "100.0", 41.00},
      {"VIP", "100.1", 43.00},  {"VIP", "125.0", 43.00},   {"VIP", "125.1", 45.00},  {"VIP", "250.0", 45.00},
      {"VIP", "250.1", 42.50},
  };
  // With no extra, VIP at 250.1 kg must give exactly the standard 42.50.
  DRIVFILE.TT_VIP_PER = dec("0.00");
  INV.LEG_KM = 10;
  for (const auto& c : cases) {
    test::emptyTables({"SERVICE"});
    test::putService("STD", [&](auto& s) { s.AWARD_CLASS = c.awardClass; });
    INV.WEIGHT = dec(c.weight);
    EXPECT_NEAR(CALCULATEDRIVERPAY(), c.pay, 1e-9) << c.awardClass << " " << c.weight << " kg";
  }
}

// Driver 7 earns 7.00, driver 8 has left and adds nothing, and driver 9 counts with the override
// of 30.00 although no DRIVFILE row is put for him: 37.00 in all.
TEST_F(DriverPay, JobCostSumsOverridesAndCurrentDriversPay) {
  test::putService("STD", [](auto& s) { s.AWARD_CLASS = "STD"; });
  INV.WEIGHT = dec("10.0");  // 7.00 per driver
  DRIVFILE = {};
  DRIVFILE.DRIVER_CODE = 7;
  PUT(DRIVFILE);
  DRIVFILE = {};
  DRIVFILE.DRIVER_CODE = 8;
  DRIVFILE.END_DATE = day(2023, 1, 1);  // has left
  PUT(DRIVFILE);
  INV_DRIV = {};
  INV_DRIV.JOB_NO = 900;
  struct Line {
    std::int16_t driver;
    // An override of 0.00 means none, so the driver's calculated pay is used.
    const char* override;
  } lines[] = {{7, "0.00"}, {8, "0.00"}, {9, "30.00"}};
  for (const auto& l : lines) {
    INV_DRIV.DRIVER_CODE = l.driver;
    INV_DRIV.PAY_OVERRIDE = dec(l.override);
    PUT(INV_DRIV);
  }
  CALCULATEJOBCOST();
  EXPECT_EQ(INV.INV_COST.value(), dec("37.00"));
}

// Driver 7 is priced by his own rate even though the row for all drivers matches the locations
// exactly. Driver 8 has no row of his own and falls back to driver code 0.
TEST_F(DriverPay, DriverCostFromOwnRatesThenAllDrivers) {
  for (std::int16_t code : {7, 8}) {
    DRIVFILE = {};
    DRIVFILE.DRIVER_CODE = code;
    // The rate rows below carry this same date as RATE_DATE.
    DRIVFILE.RATE_DATE2 = day(2024, 1, 1);
    PUT(DRIVFILE);
  }
  const auto putCost = [](std::int16_t driver, const char* from, const char* to, const char* basic) {
    DRIVRATES = {};
    DRIVRATES.RATE_DATE = day(2024, 1, 1);
    DRIVRATES.SERVICE = "STD";
    DRIVRATES.DRIVER_CODE = driver;
    DRIVRATES.FR_LOC = from;
    DRIVRATES.TO_LOC = to;
    DRIVRATES.BASIC_COST = dec(basic);
    PUT(DRIVRATES);
  };
  putCost(7, "", "", "11.00");                    // the driver's own, any locations
  putCost(0, "Miller's Point", "Dock", "20.00");  // all drivers, exact locations
  INV_DRIV = {};
  INV_DRIV.JOB_NO = 900;
  for (std::int16_t code : {7, 8}) {
    INV_DRIV.DRIVER_CODE = code;
    PUT(INV_DRIV);
  }
  // This cost belongs to the job and not to a driver, so it is added once although there are two
  // driver lines.
  INV_ADDC = {};
  INV_ADDC.JOB_NO = 900;
  INV_ADDC.LINE_NO = 1;
  INV_ADDC.COST_AMT = dec("4.00");
  PUT(INV_ADDC);

  CALCULATEDRIVERCOST(0);
  EXPECT_EQ(INV.INV_COST.value(), dec("35.00")) << "11.00 + 20.00 + the extra-charge cost 4.00";

  // A manually costed job takes the argument as its cost, and neither the driver rates nor the
  // extra 4.00 are added to it.
  INV.MANUALLY_COSTED = "Y";
  CALCULATEDRIVERCOST(12.5);
  EXPECT_EQ(INV.INV_COST.value(), dec("12.50"));
}

}  // namespace
