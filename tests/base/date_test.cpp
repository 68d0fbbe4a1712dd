// Date: day numbers counted from 28 December 1800.
#include <gtest/gtest.h>

#include <ctime>
#include <type_traits>

#include "platform/base/date_time.h"

using vok::Date;

namespace {

// Pins down how a date is stored, converted and compared: as one day number in which 0 means no
// date. Fixed anchor days check the numbering, a walk through three centuries checks that the
// calendar has no gaps, and the other tests cover refused input, arithmetic and the current day.
// Impossible dates are expected to come back empty, not to throw.
static_assert(sizeof(Date) == 4 && std::is_standard_layout_v<Date> && std::is_trivially_copyable_v<Date>,
              "records hold dates as plain 32-bit day numbers");

struct Anchor {
  int year, month, day;
  int32_t value;
  int weekday;  // 0 = Sunday
};

// Each anchor is checked in both directions, from calendar to number and back. The weekday is the
// day number modulo 7, as day 0 was a Sunday: 82530 is 7 * 11790, so 13 December 2026 is a Sunday
// too.
TEST(Date, DayNumberAnchors) {
  const Anchor anchors[] = {
      {1801, 1, 1, 4, 4},  // first valid day, a Thursday
      {1801, 1, 2, 5, 5},         {1801, 12, 31, 368, 4},
      {1900, 2, 28, 36221, 3},                              // 1900 is not a leap year...
      {1900, 3, 1, 36222, 4},                               // ...so March follows 28 February
      {2000, 1, 1, 72687, 6},     {2000, 2, 29, 72746, 2},  // 2000 is
      {2000, 3, 1, 72747, 3},     {2026, 12, 13, 82530, 0},
      {9999, 12, 31, 2994626, 5},  // last valid day
  };
  for (const auto& a : anchors) {
    const Date date = Date::fromYmd(a.year, a.month, a.day);
    EXPECT_EQ(date.value(), a.value) << a.year << '-' << a.month << '-' << a.day;
    EXPECT_EQ(date.dayOfWeek(), a.weekday) << a.value;
    int y = 0, m = 0, d = 0;
    Date(a.value).toYmd(y, m, d);
    EXPECT_EQ(y, a.year);
    EXPECT_EQ(m, a.month);
    EXPECT_EQ(d, a.day);
    EXPECT_EQ(Date(a.value).year(), a.year);
    EXPECT_EQ(Date(a.value).month(), a.month);
    EXPECT_EQ(Date(a.value).day(), a.day);
  }
}

// The last days of 1800 exist in the calendar and 31 December would have number 3, but dates
// before 1 January 1801 are refused, as is the year 10000.
TEST(Date, InvalidDatesAreEmpty) {
  const int invalid[][3] = {
      {1900, 2, 29}, {2023, 2, 29}, {2000, 2, 30},  {2024, 4, 31},  {2024, 13, 1}, {2024, 0, 1},
      {2024, 1, 0},  {2024, 1, 32}, {1800, 12, 31}, {1800, 12, 28}, {10000, 1, 1}, {-5, 1, 1},
  };
  for (const auto& d : invalid)
    EXPECT_TRUE(Date::fromYmd(d[0], d[1], d[2]).empty()) << d[0] << '-' << d[1] << '-' << d[2];
  EXPECT_FALSE(Date::fromYmd(2024, 2, 29).empty());
  EXPECT_FALSE(Date::fromYmd(1804, 2, 29).empty());
}

TEST(Date, EmptyDate) {
  constexpr Date none;
  static_assert(none.value() == 0 && none.empty());
  // Starting from -1 shows that toYmd writes zeros for an empty date and does not leave its
  // arguments untouched.
  int y = -1, m = -1, d = -1;
  none.toYmd(y, m, d);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(none.toSql(), "");
}

TEST(Date, EveryDayRoundTripsThroughSqlText) {
  // Day by day from the first valid date across 1900 (not leap), 2000
  // (leap) and 2100 (not leap): the text must round-trip, and each day
  // must follow the previous one in the calendar.
  const Date first = Date::fromYmd(1801, 1, 1);
  const Date last = Date::fromYmd(2101, 12, 31);
  // The day before the first valid date, so that the first pass through the loop counts as a
  // change of year.
  int previousYear = 1800, previousMonth = 12, previousDay = 31;
  int feb29s = 0;
  for (Date date = first; date <= last; date += 1) {
    const std::string text = date.toSql();
    // ASSERT and not EXPECT inside the loop: a fault in the calendar would otherwise be reported
    // for many thousands of days.
    ASSERT_EQ(Date::fromSql(text), date) << text;
    int y, m, d;
    date.toYmd(y, m, d);
    ASSERT_EQ(Date::fromYmd(y, m, d), date) << text;
    const bool nextDay = y == previousYear && m == previousMonth && d == previousDay + 1;
    const bool nextMonth = y == previousYear && m == previousMonth + 1 && d == 1;
    const bool nextYear =
        y == previousYear + 1 && m == 1 && d == 1 && previousMonth == 12 && previousDay == 31;
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << text;
    // 1 January 1801 was a Thursday, weekday 4, which is the offset added here.
    ASSERT_EQ(date.dayOfWeek(), (date - first + 4) % 7);
    if (m == 2 && d == 29) {
      ++feb29s;
      ASSERT_TRUE(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) << text;
    }
    previousYear = y;
    previousMonth = m;
    previousDay = d;
  }
  EXPECT_EQ(feb29s, 73);  // every 4th year 1804..2100 is 75, less 1900 and 2100
  EXPECT_EQ(Date::fromSql("9999-12-31").toSql(), "9999-12-31");
}

// Spaces around the date and a time after a space or a T are ignored. The date itself must have
// its hyphens and all its zeros: 2026-1-13 gives 0, and so does a date followed directly by a
// letter.
TEST(Date, FromSqlText) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"2026-12-13", 82530},
      {"  2026-12-13 ", 82530},
      {"2026-12-13 14:05:00", 82530},
      {"2026-12-13T14:05:00.000", 82530},
      {"1801-01-01", 4},
      {"", 0},
      {"   ", 0},
      {"NULL", 0},
      {"0000-00-00", 0},
      {"2026-02-30", 0},
      {"1800-12-31", 0},
      {"2026/12/13", 0},
      {"26-12-13", 0},
      {"2026-1-13", 0},
      {"2026-12-13x", 0},
      {"20261213", 0},
      {"abcd-ef-gh", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Date::fromSql(c.text).value(), c.value) << '"' << c.text << '"';
}

// 28 February is day 59 of the year, so 59 days back is the last day of 2023. The distance to 28
// February 2025 is 366 because 29 February 2024 lies between.
TEST(Date, Arithmetic) {
  const Date date = Date::fromYmd(2024, 2, 28);
  EXPECT_EQ((date + 1).toSql(), "2024-02-29");
  EXPECT_EQ((date + 2).toSql(), "2024-03-01");
  EXPECT_EQ((date - 59).toSql(), "2023-12-31");
  EXPECT_EQ(Date::fromYmd(2025, 2, 28) - date, 366);
  EXPECT_EQ(date - Date::fromYmd(2025, 2, 28), -366);
  Date moving = date;
  moving += 10;
  moving -= 3;
  EXPECT_EQ(moving - date, 7);
  EXPECT_LT(date, moving);
  EXPECT_GT(moving, date);
  EXPECT_NE(date, moving);
  EXPECT_LT(Date(), date);  // "no date" sorts first
}

TEST(Date, TodayIsTheLocalCalendarDate) {
  // Read before std::time, so that a midnight in between makes the second date later by one day,
  // not earlier.
  const Date today = Date::today();
  ASSERT_FALSE(today.empty());
  EXPECT_GE(today.year(), 2024);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Allow for midnight passing between the two readings.
  EXPECT_LE(Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) - today, 1);
}

}  // namespace
