// Web pricing of a job on the real database: the legs' worked example, the order in
// which the sixteen rate look-ups are tried (now read in one query), the discounts that
// follow the code of the rate found, distance ranges, and extra legs chained from the
// delivery suburb.
#include "web/portal/web_pricing.h"

#include "dictionary/tables/control.h"
#include "tests/services/pricing_fixture.h"

using namespace vok;
using vok::test::dec;
using vok::test::minutes;

static auto* const webPricingTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webpricing"));

namespace {

class WebPricing : public test::PricingTest {
 protected:
  void SetUp() override {
    test::PricingTest::SetUp();
    (void)ACCESS_CONTROL.isOpen();
    CONTROL = {};
    CONTROL.REC_NO = 1;
    CONTROL.ROUND_UP_TO = dec("0.05");
    PUT(CONTROL);
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = "ACME";
    CUSTFILE.RATE_CODE = "R1";
    CUSTFILE.RATE_DATE2 = test::day(2024, 1, 1);
    PUT(CUSTFILE);
    test::putLocation("ALPHA", 1);
    test::putLocation("BRAVO", 2);
    test::putLocation("CHARLIE", 3);
    test::putDistance(1, 2, 30);
    test::putDistance(3, 2, 12);  // found the other way round
    test::putService("STD", [](auto&) {});
    job();
  }
  static void job() {
    INV = {};
    INV.CLIENT_CODE = "ACME";
    INV.SERVICE = "STD";
    INV.FR_LOC = "ALPHA";
    INV.TO_LOC = "BRAVO";
    INV.JOB_DATE = test::day(2025, 3, 1);
    INV.ITEMS = 1;
  }
  // A rate whose charge is its basic charge alone, so the charge names the row found.
  static void flatRate(std::uint32_t id, const char* code, const char* from, const char* to, int charge) {
    test::putRate(id, [&](auto& r) {
      r.RATE_CODE = code;
      r.FR_LOC = from;
      r.TO_LOC = to;
      r.BASIC_CHG = Decimal(charge);
    });
  }
  static void sql(const std::string& statement, const std::vector<db::Param>& params = {}) {
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(c.execute(statement, params)) << c.lastError().describe();
  }
};

TEST_F(WebPricing, TheWorkedExampleOfOneLeg) {
  test::putRate(1, [](auto& r) {
    r.RATE_CODE = "R1";
    r.BASIC_CHG = dec("20.00");
    r.KM_BRK = 10;
    r.KM_RATE1 = dec("1.000");
    r.KM_RATE2 = dec("0.500");
    r.WEIGHT_FREE = dec("5.0");
    r.WEIGHT_BLOCK = dec("5.0");
    r.WEIGHT_BRK_USAGE = "S";
    r.WEIGHT_BRK1 = 2;
    r.WEIGHT_RATE1 = dec("1.0000");
    r.WEIGHT_BRK2 = 10;
    r.WEIGHT_RATE2 = dec("0.5000");
    r.MIN_CHG = dec("30.00");
    r.FREE_WTIME = test::minutes(15);
    r.WTIME_RATE = dec("40.00");
    r.WTIME_DISC = "N";
  });
  sql("UPDATE custfile SET JOB_DISC = 10");
  CUSTDISC = {};
  CUSTDISC.CLIENT_CODE = "ACME";
  CUSTDISC.SERVICE = "STD";
  CUSTDISC.DISCOUNT = dec("10");
  PUT(CUSTDISC);
  INV.WEIGHT = dec("23.0");
  INV.WAIT_TIME = test::minutes(45);
  portal::CalculateWebJobCharge();
  EXPECT_EQ(INV.LEG_CHG.value(), dec("52.83"));
  EXPECT_EQ(INV.INV_CHG.value(), dec("52.85"));  // rounded up to five cents
  EXPECT_EQ(INV.LEG_KM, 30);
  EXPECT_EQ(INV.KM, 30);
}

TEST_F(WebPricing, TheRateLookUpsAreTriedInTheirOrder) {
  // Each case removes the row the one before found, so the next look-up's row is found.
  sql("UPDATE custfile SET RATE_CODE2 = 'R2'");
  struct Row {
    std::uint32_t id;
    const char* code;
    const char* from;
    const char* to;
  } rows[] = {{1, "R1", "ALPHA", "BRAVO"}, {2, "R2", "ALPHA", "BRAVO"},
              {3, "R1", "ALPHA", ""},      {4, "R2", "ALPHA", ""},
              {5, "R1", "", "BRAVO"},      {6, "r1", "", ""},
              {7, "", "ALPHA", "BRAVO"},   {8, "", "alpha", ""},
              {9, "", "", "BRAVO"},        {10, "", "", ""},
              {11, "R3", "ALPHA", "BRAVO"}};  // not the client's code
  for (const auto& r : rows) flatRate(r.id, r.code, r.from, r.to, static_cast<int>(r.id) * 10);
  for (std::uint32_t expected = 1; expected <= 10; ++expected) {
    job();
    portal::CalculateWebJobCharge();
    EXPECT_EQ(INV.LEG_CHG.value(), Decimal(static_cast<int>(expected) * 10)) << "row " << expected;
    sql("DELETE FROM rates WHERE REC_ID = ?", {expected});
  }
  job();
  portal::CalculateWebJobCharge();
  EXPECT_EQ(INV.LEG_CHG.value(), Decimal(0));  // no rate: nothing but a client leg rate could price it
}

TEST_F(WebPricing, TheJobDiscountFollowsTheCodeOfTheRateFound) {
  // A blank second code equals a rate row's blank code, so a row found without a code
  // takes the second discount (the first code being set).
  sql("UPDATE custfile SET JOB_DISC = 10, JOB_DISC2 = 20, JOB_DISC3 = 30");
  flatRate(1, "", "", "", 100);
  portal::CalculateWebJobCharge();
  EXPECT_EQ(INV.LEG_CHG.value(), dec("80.00"));
  flatRate(2, "R1", "", "", 100);
  job();
  portal::CalculateWebJobCharge();
  EXPECT_EQ(INV.LEG_CHG.value(), dec("90.00"));
}

TEST_F(WebPricing, DistanceRangesAndTheClientsFixedLegRate) {
  struct Case {
    int from, to;
    const char* loc;  // the delivery suburb: 30 km, or none (0 km)
    bool accepted;
  } cases[] = {{0, 0, "BRAVO", true},   {0, 0, "NOWHERE", true},  {5, 0, "BRAVO", false},
               {10, 40, "BRAVO", true}, {31, 40, "BRAVO", false}, {1, 40, "NOWHERE", false}};
  for (const auto& k : cases) {
    sql("DELETE FROM rates");
    test::putRate(1, [&](auto& r) {
      r.RATE_CODE = "R1";
      r.BASIC_CHG = dec("7");
      r.VALID_FROM_KM = static_cast<std::int16_t>(k.from);
      r.VALID_TO_KM = static_cast<std::int16_t>(k.to);
    });
    job();
    INV.TO_LOC = k.loc;
    portal::CalculateWebJobCharge();
    EXPECT_EQ(INV.LEG_CHG.value(), k.accepted ? dec("7") : Decimal(0))
        << k.from << "-" << k.to << " " << k.loc;
  }
  CUSTRATES = {};
  CUSTRATES.CLIENT_CODE = "ACME";
  CUSTRATES.SERVICE = "STD";
  CUSTRATES.FR_LOC = "ALPHA";
  CUSTRATES.TO_LOC = "BRAVO";
  CUSTRATES.CLIENT_CHARGE = dec("99.99");
  PUT(CUSTRATES);
  job();
  portal::CalculateWebJobCharge();
  EXPECT_EQ(INV.LEG_CHG.value(), dec("99.99"));
}

// The surcharge and GST a saved web job gets: rate 1 and rate 2 differ on each side of
// the switch on 1 July 2025 and GST goes from 10 % to 15 % on 1 October 2025, so every
// figure names the percentage it came from. A day that starts a percentage takes it.
TEST_F(WebPricing, TheFuelSurchargeAndGstFollowTheClientsRateAndTheJobDate) {
  sql("UPDATE control SET FUEL_RATE1_BEFORE_SWITCH = 5, FUEL_RATE1_AFTER_SWITCH = 10, "
      "FUEL_RATE2_BEFORE_SWITCH = 7, FUEL_RATE2_AFTER_SWITCH = 12, FUEL_PERCENT_SWITCH_DATE = ?, "
      "GST_PERCENT1 = 10, GST_START_DATE1 = ?, GST_PERCENT2 = 15, GST_START_DATE2 = ?",
      {test::day(2025, 7, 1).toSql(), test::day(2025, 1, 1).toSql(), test::day(2025, 10, 1).toSql()});
  flatRate(1, "R1", "", "", 100);
  struct Case {
    const char* flag;
    Date date;
    const char* fuel;
    const char* gst;
  } cases[] = {
      {"2", test::day(2025, 6, 30), "7.00", "10.70"},   // rate 2 before the switch
      {"2", test::day(2025, 7, 1), "12.00", "11.20"},   // rate 2 from the switch date
      {"1", test::day(2025, 6, 30), "5.00", "10.50"},   // rate 1 before
      {"1", test::day(2025, 7, 1), "10.00", "11.00"},   // rate 1 from
      {"N", test::day(2025, 7, 1), "0.00", "10.00"},    // no surcharge
      {"", test::day(2025, 7, 1), "0.00", "10.00"},     // none either
      {"2", test::day(2025, 9, 30), "12.00", "11.20"},  // the first GST up to the second's date
      {"2", test::day(2025, 10, 1), "12.00", "16.80"},  // the second GST from its date
      {"1", test::day(2024, 12, 31), "5.00", "0.00"},   // before either GST date
  };
  for (const auto& k : cases) {
    sql("UPDATE custfile SET FUEL_SURCHARGE_FLAG = ?", {std::string(k.flag)});
    job();
    INV.JOB_DATE = k.date;
    ASSERT_EQ(portal::priceWebJob(), "");
    const std::string name = std::string("flag '") + k.flag + "' on " + k.date.toSql();
    EXPECT_EQ(INV.FUEL_SURCHARGE_AMT.value(), dec(k.fuel)) << name;
    EXPECT_EQ(INV.INV_CHG.value(), Decimal(100) + dec(k.fuel)) << name;  // the surcharge is in the charge
    EXPECT_EQ(INV.GST_AMT.value(), dec(k.gst)) << name;                  // GST on the charge with it
  }
  // No switch date: every job takes the percentage after the switch.
  sql("UPDATE control SET FUEL_PERCENT_SWITCH_DATE = NULL");
  sql("UPDATE custfile SET FUEL_SURCHARGE_FLAG = '2'");
  job();
  INV.JOB_DATE = test::day(2025, 6, 30);
  ASSERT_EQ(portal::priceWebJob(), "");
  EXPECT_EQ(INV.FUEL_SURCHARGE_AMT.value(), dec("12.00"));
}

TEST_F(WebPricing, ExtraLegsRunOnFromTheDeliverySuburbAndAreWrittenBack) {
  test::putRate(1, [](auto& r) {
    r.RATE_CODE = "R1";
    r.BASIC_CHG = dec("10");
    r.KM_RATE2 = dec("1");  // a break of 0 km: every kilometre at the second rate
  });
  for (auto [position, loc] : {std::pair{4, "ALPHA"}, std::pair{3, "CHARLIE"}}) {
    INV_FOJ = {};
    INV_FOJ.JOB_NO = 77;
    INV_FOJ.POSITION = static_cast<std::uint8_t>(position);
    INV_FOJ.SERVICE = "STD";
    INV_FOJ.TO_LOC = loc;
    PUT(INV_FOJ);
  }
  job();
  INV.JOB_NO = 77;
  portal::CalculateWebJobCharge();
  // ALPHA-BRAVO 30 km (40.00), then BRAVO-CHARLIE 12 km (22.00), then CHARLIE-ALPHA
  // (no distance: 10.00), in the legs' order.
  EXPECT_EQ(INV.LEG_CHG.value(), dec("40.00"));
  EXPECT_EQ(INV.INV_CHG.value(), dec("72.00"));
  EXPECT_EQ(INV.KM, 42);
  db::Statement st;
  ASSERT_TRUE(
      st.run("SELECT GROUP_CONCAT(CONCAT(POSITION, ':', LEG_CHG, ':', LEG_KM) ORDER BY POSITION) "
             "FROM inv_foj WHERE JOB_NO = 77"));
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.text(1).value_or(""), "3:22.00:12,4:10.00:0");
  st.closeCursor();
  // A job without a number prices its own leg only.
  job();
  portal::CalculateWebJobCharge();
  EXPECT_EQ(INV.INV_CHG.value(), dec("40.00"));
}

}  // namespace
