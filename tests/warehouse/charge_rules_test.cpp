// The pricing rules of warehouse charges: the band rule, GST and fuel by date, and the
// location generator's ranges.
#include "warehouse/charges/charge_rules.h"

#include <gtest/gtest.h>

#include "warehouse/locations/location_generator.h"

using namespace vok;
using namespace vok::wh;

namespace {

Decimal d(const char* text) { return *Decimal::parse(text); }

BandRates bands(const char* r1, std::uint32_t b1, const char* r2, std::uint32_t b2, const char* r3,
                std::uint32_t b3, const char* r4) {
  BandRates r;
  r.rate[0] = d(r1);
  r.rate[1] = d(r2);
  r.rate[2] = d(r3);
  r.rate[3] = d(r4);
  r.limit[0] = b1;
  r.limit[1] = b2;
  r.limit[2] = b3;
  return r;
}

}  // namespace

TEST(WarehouseBandRule, ChargesEachBandAtItsOwnRate) {
  const BandRates tiers = bands("2.00", 10, "1.50", 50, "1.00", 100, "0.50");
  const BandRates palletOut = bands("5.00", 10, "4.00", 20, "3.00", 50, "2.00");
  const BandRates flat = bands("9.00", 0, "9.00", 0, "9.00", 0, "3.00");
  const BandRates falling = bands("1.00", 10, "2.00", 5, "3.00", 20, "4.00");
  struct Case {
    const BandRates& rates;
    std::uint32_t quantity;
    const char* amount;
  } cases[] = {
      {tiers, 0, "0.00"},
      {tiers, 1, "2.00"},
      {tiers, 10, "20.00"},
      {tiers, 11, "21.50"},
      {tiers, 50, "80.00"},
      {tiers, 100, "130.00"},
      {tiers, 101, "130.50"},
      {palletOut, 12, "58.00"},
      {palletOut, 60, "200.00"},
      {palletOut, 10, "50.00"},
      {flat, 7, "21.00"},
      {flat, 0, "0.00"},
      // A limit below the one before it counts its band width negatively: 10 + (5-10)*2 + (12-5)*3.
      {falling, 12, "21.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bandCharge(c.rates, c.quantity).toString(), c.amount) << "quantity " << c.quantity;
}

TEST(WarehouseGst, TheRateOfTheChargeDate) {
  GstRates g{d("10.00"), Date::fromYmd(2000, 7, 1), d("12.50"), Date::fromYmd(2026, 1, 1)};
  struct Case {
    Date date;
    const char* amount;
    const char* gst;
  } cases[] = {
      {Date::fromYmd(2000, 6, 30), "100.00", "0.00"},  // before both start dates
      {Date::fromYmd(2000, 7, 1), "100.00", "10.00"},  // on the first start date
      {Date::fromYmd(2025, 12, 31), "33.33", "3.33"},  // rounded half away from zero
      {Date::fromYmd(2026, 1, 1), "100.00", "12.50"},  // on the second start date
      {Date::fromYmd(2026, 1, 1), "0.04", "0.01"},     // 0.005 rounds up
  };
  for (const auto& c : cases) EXPECT_EQ(gstAmount(g, c.date, d(c.amount)).toString(), c.gst) << c.date;
  EXPECT_EQ(gstAmount(GstRates{}, Date::fromYmd(2026, 1, 1), d("100.00")).toString(), "0.00");
}

TEST(WarehouseFuel, ThePercentageOfTheClientsFlagByDate) {
  FuelRates f;
  f.rate1Before = d("5.00");
  f.rate1After = d("6.00");
  f.rate2Before = d("7.00");
  f.rate2After = d("8.00");
  f.switchDate = Date::fromYmd(2026, 3, 1);
  f.clientBefore = d("9.00");
  f.clientAfter = d("10.00");
  f.clientSwitchDate = Date::fromYmd(2026, 6, 1);
  const Date feb = Date::fromYmd(2026, 2, 28), mar = Date::fromYmd(2026, 3, 1),
             jun = Date::fromYmd(2026, 6, 1);
  EXPECT_EQ(fuelPercent(f, "1", feb).toString(), "5.00");
  EXPECT_EQ(fuelPercent(f, "1", mar).toString(), "6.00");
  EXPECT_EQ(fuelPercent(f, "2", feb).toString(), "7.00");
  EXPECT_EQ(fuelPercent(f, "2", mar).toString(), "8.00");
  EXPECT_EQ(fuelPercent(f, "C", mar).toString(), "9.00");  // the client's own switch date
  EXPECT_EQ(fuelPercent(f, "C", jun).toString(), "10.00");
  EXPECT_TRUE(fuelPercent(f, "N", jun).isZero());
  f.switchDate = Date();  // no switch date: every date counts as after it
  EXPECT_EQ(fuelPercent(f, "1", feb).toString(), "6.00");
  EXPECT_EQ(percentOf(d("100.00"), d("6.00")).toString(), "6.00");
}

TEST(WarehouseLocationGenerator, RangesAndTheirOrder) {
  std::vector<LocationParts> out;
  ASSERT_TRUE(generateLocations({"AAA", "AAC", 1, 2, "1", "2"}, out));
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out[0].code(), "AAA011");
  EXPECT_EQ(out[1].code(), "AAA012");
  EXPECT_EQ(out[2].code(), "AAA021");
  EXPECT_EQ(out[4].code(), "AAB011");
  EXPECT_EQ(out[11].code(), "AAC022");
  ASSERT_TRUE(generateLocations({"A", "A", 5, 100, "A", "A"}, out));
  EXPECT_EQ(out.front().bay, "005");
  EXPECT_EQ(out.back().bay, "100");
  ASSERT_TRUE(generateLocations({"A", "A", 5, 99, "A", "A"}, out));
  EXPECT_EQ(out.front().bay, "05");
  // Refused: lengths differ, no bay, shelves backwards, and AZ to BA (the last character
  // alone never gets there).
  EXPECT_FALSE(generateLocations({"A", "AB", 1, 1, "A", "A"}, out));
  EXPECT_FALSE(generateLocations({"A", "A", 0, 1, "A", "A"}, out));
  EXPECT_FALSE(generateLocations({"A", "A", 1, 1, "B", "A"}, out));
  EXPECT_FALSE(generateLocations({"AZ", "BA", 1, 1, "A", "A"}, out));
  EXPECT_FALSE(generateLocations({"A", "A", 1, 1000, "A", "A"}, out));
  EXPECT_TRUE(out.empty());
  // The ninth digit runs on to the colon, as the last character steps through the codes.
  ASSERT_TRUE(generateLocations({"8", ":", 1, 1, "A", "A"}, out));
  EXPECT_EQ(out.size(), 3u);
}
