// Time: hundredths of a second since midnight, plus one.
#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

#include "platform/base/date_time.h"

using vok::Time;

namespace {

// Checked at compile time: a second data member or a virtual function in Time would stop the build
// here rather than shift the layout of records.
static_assert(sizeof(Time) == 4 && std::is_standard_layout_v<Time> && std::is_trivially_copyable_v<Time>,
              "records hold times as plain 32-bit values");

TEST(Time, Anchors) {
  // The plus one leaves 0 free for "no time". For 01:59:59.99 the sum is 7199 * 100 + 99 = 719999,
  // stored as 720000.
  EXPECT_EQ(Time::fromHms(0, 0, 0).value(), 1);  // midnight is 1, not 0
  EXPECT_EQ(Time::fromHms(0, 0, 1).value(), 101);
  EXPECT_EQ(Time::fromHms(1, 0, 0).value(), 360001);
  EXPECT_EQ(Time::fromHms(1, 59, 59, 99).value(), 720000);
  EXPECT_EQ(Time(720000).toSql(), "01:59:59.99");
  EXPECT_EQ(Time::fromHms(2, 0, 0).value(), 720001);
  EXPECT_EQ(Time::fromHms(23, 59, 59, 99).value(), 8640000);
  EXPECT_EQ(Time::fromHms(24, 0, 0).value(), 8640001);  // durations run past a day

  // Going back, the one is taken off before dividing; without that, 720000 would split into
  // 2:00:00.00.
  int h, m, s, cs;
  Time(720000).toHms(h, m, s, cs);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(m, 59);
  EXPECT_EQ(s, 59);
  EXPECT_EQ(cs, 99);
}

TEST(Time, FromHmsRejectsOutOfRangeParts) {
  // Each row breaks one part only. The hour has no limit of 24, just that of the 32-bit value:
  // 5966 * 360000 is 2147760000, above 2147483647, whereas 5965 hours give 2147400001.
  const int invalid[][4] = {{0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 100}, {-1, 0, 0, 0},
                            {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, -1},  {5966, 0, 0, 0}};
  for (const auto& t : invalid)
    EXPECT_TRUE(Time::fromHms(t[0], t[1], t[2], t[3]).empty())
        << t[0] << ':' << t[1] << ':' << t[2] << '.' << t[3];
  EXPECT_FALSE(Time::fromHms(5965, 0, 0).empty());  // the largest whole hour that fits 32 bits
}

TEST(Time, ToSql) {
  // The fraction is written only when it isn't zero, and then with two digits, so 102 ends in
  // ".01". Zero and negative values give empty text instead of a time.
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {
      {1, "00:00:00"},
      {101, "00:00:01"},
      {151, "00:00:01.50"},
      {102, "00:00:01.01"},
      {720000, "01:59:59.99"},
      {5070901, "14:05:09"},
      {8640000, "23:59:59.99"},
      {8640001, "24:00:00"},
      {36000001, "100:00:00"},
      {0, ""},
      {-5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Time(c.value).toSql(), c.text) << c.value;
}

TEST(Time, FromSql) {
  const int32_t t140509 = Time::fromHms(14, 5, 9).value();
  // Hundredths are rounded once, from the third decimal: .125 gives 13, but .994999 stays at 99,
  // where rounding digit by digit would reach the next second. A date in front is skipped, minutes
  // and seconds need two digits, and text that doesn't parse as a whole gives 0.
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"00:00:00", 1},
      {"14:05:09", t140509},
      {" 14:05:09 ", t140509},
      {"14:05", Time::fromHms(14, 5, 0).value()},
      {"14:05:09.5", t140509 + 50},
      {"14:05:09.50", t140509 + 50},
      {"14:05:09.07", t140509 + 7},
      {"14:05:09.123456", t140509 + 12},
      {"14:05:09.125", t140509 + 13},
      {"14:05:09.994999", t140509 + 99},
      {"23:59:59.995", 8640001},  // rounding carries into the next second
      {"2026-12-13 14:05:09", t140509},
      {"2026-12-13T14:05:09.500", t140509 + 50},
      {"100:00:00", 36000001},
      {"", 0},
      {"NULL", 0},
      {"14", 0},
      {"14:60:00", 0},
      {"14:05:60", 0},
      {"14:5:09", 0},
      {"14:05:9", 0},
      {"14:05:09.", 0},
      {"14:05:09.5x", 0},
      {"14:05:09 PM", 0},
      {"ab:cd:ef", 0},
      {"-1:00:00", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Time::fromSql(c.text).value(), c.value) << '"' << c.text << '"';
}

TEST(Time, SqlTextRoundTripsOverADay) {
  // A stride that is prime to 100 and 6000 visits every kind of hundredths,
  // seconds and minutes.
  for (int32_t value = 1; value <= 8640000; value += 37) {
    // The loop makes 233514 round trips, so the assertion stops at the first mismatch instead of
    // reporting them all.
    const std::string text = Time(value).toSql();
    ASSERT_EQ(Time::fromSql(text).value(), value) << text;
  }
}

TEST(Time, Comparisons) {
  EXPECT_LT(Time::fromHms(9, 0, 0), Time::fromHms(9, 0, 0, 1));
  EXPECT_EQ(Time::fromSql("09:00:00"), Time::fromHms(9, 0, 0));
  EXPECT_NE(Time(), Time::fromHms(0, 0, 0));  // "no time" is not midnight
  // An empty time orders below midnight, the lowest time of day, so it comes first in an ascending
  // sort.
  EXPECT_LT(Time(), Time::fromHms(0, 0, 0));
}

TEST(Time, NowIsWithinTheDay) {
  const Time now = Time::now();
  // Only the range is checked, from midnight to 23:59:59.99, so the result doesn't depend on when
  // the test runs.
  EXPECT_GE(now.value(), 1);
  EXPECT_LE(now.value(), 8640000);
}

}  // namespace
