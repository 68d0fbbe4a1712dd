// The next run of a scheduled report, each case worked out by hand on the calendar
// (10 December 2026 is a Thursday), and the KPI workbook's period.
#include "integration/scheduler/schedule_dates.h"

#include <gtest/gtest.h>

#include "integration/scheduler/scheduled_reports.h"

using namespace vok;
using namespace vok::integration;

namespace {

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// Cases are filled by position, and current and today have the same type, so swapping the two
// would still compile and only shift the expected result.
struct DateCase {
  const char* what;
  ScheduleTiming timing;
  // The date the row now holds, then the day on which the next one is worked out.
  Date current, today;
  // Empty when the row must not be run, so no next date may come back.
  std::optional<Date> next;
};

}  // namespace

// Daily rows step from the later of their own date and today: 19 November seen on 10 December
// gives 11 December, while 20 December gives 21. Weekly rows step from their own date even when
// behind, so 19 November gives 26 November, still in the past.
TEST(ScheduleDates, NextRunByFrequency) {
  const ScheduleTiming everyDay{"ClientsNotTrading", "D", "Every Day", 0};
  // The weekend is skipped after catching up: a row of 20 November seen on Friday 11 December
  // would land on Saturday the 12th and goes on to Monday the 14th.
  const ScheduleTiming weekdays{"ClientsNotTrading", "D", "Weekdays", 0};
  const ScheduleTiming weekly{"ClientsNotTrading", "W", "", 0};
  // With 0 as the last value the day comes from the row's own date, cut to the month's length.
  // With 31 there, a row cut to 28 February returns to 31 March.
  const ScheduleTiming monthly{"ClientsNotTrading", "M", "", 0};
  const ScheduleTiming yearly{"ClientsNotTrading", "Y", "", 0};
  const Date thu = ymd(2026, 12, 10);
  // The KPI workbook steps one month whatever its frequency, without catching up: 1 November seen
  // on 10 December gives 1 December.
  const DateCase cases[] = {
      {"daily: the next day", everyDay, thu, thu, ymd(2026, 12, 11)},
      {"daily on a Friday: Saturday", everyDay, ymd(2026, 12, 11), ymd(2026, 12, 11), ymd(2026, 12, 12)},
      {"daily not yet due moves from its own date", everyDay, ymd(2026, 12, 20), thu, ymd(2026, 12, 21)},
      {"daily three weeks behind: tomorrow", everyDay, ymd(2026, 11, 19), thu, ymd(2026, 12, 11)},
      {"weekdays on a Thursday: Friday", weekdays, thu, thu, ymd(2026, 12, 11)},
      {"weekdays on a Friday: Monday", weekdays, ymd(2026, 12, 11), ymd(2026, 12, 11), ymd(2026, 12, 14)},
      {"weekdays on a Saturday: Monday", weekdays, ymd(2026, 12, 12), ymd(2026, 12, 12), ymd(2026, 12, 14)},
      {"weekdays on a Sunday: Monday", weekdays, ymd(2026, 12, 13), ymd(2026, 12, 13), ymd(2026, 12, 14)},
      {"weekdays behind, caught up on a Friday: Monday, not Saturday", weekdays, ymd(2026, 11, 20),
       ymd(2026, 12, 11), ymd(2026, 12, 14)},
      {"weekly: seven days on", weekly, thu, thu, ymd(2026, 12, 17)},
      {"weekly three weeks behind: one week at a time", weekly, ymd(2026, 11, 19), thu, ymd(2026, 11, 26)},
      {"monthly from 31 January, common year: 28 February", monthly, ymd(2026, 1, 31), ymd(2026, 1, 31),
       ymd(2026, 2, 28)},
      {"monthly from 31 January, leap year: 29 February", monthly, ymd(2028, 1, 31), ymd(2028, 1, 31),
       ymd(2028, 2, 29)},
      {"monthly from 31 March: 30 April", monthly, ymd(2026, 3, 31), ymd(2026, 3, 31), ymd(2026, 4, 30)},
      {"monthly from 31 December: 31 January next year", monthly, ymd(2026, 12, 31), ymd(2026, 12, 31),
       ymd(2027, 1, 31)},
      {"monthly from 15 December: 15 January", monthly, ymd(2026, 12, 15), thu, ymd(2027, 1, 15)},
      {"monthly on the 31st after a short month: back to the 31st",
       ScheduleTiming{"ClientsNotTrading", "M", "", 31}, ymd(2026, 2, 28), ymd(2026, 2, 28),
       ymd(2026, 3, 31)},
      {"monthly on the 15th dated the 31st: the month's end",
       ScheduleTiming{"ClientsNotTrading", "M", "", 15}, ymd(2026, 1, 31), ymd(2026, 1, 31),
       ymd(2026, 2, 28)},
      {"yearly: the same day next year", yearly, thu, thu, ymd(2027, 12, 10)},
      {"yearly from 29 February: 28 February", yearly, ymd(2028, 2, 29), ymd(2028, 2, 29), ymd(2029, 2, 28)},
      {"KPI workbook weekly still steps a month", ScheduleTiming{"ClientKpiExcel", "W", "", 0},
       ymd(2026, 1, 31), ymd(2026, 1, 31), ymd(2026, 2, 28)},
      {"KPI workbook daily still steps a month", ScheduleTiming{"ClientKpiExcel", "D", "Every Day", 0},
       ymd(2026, 11, 1), thu, ymd(2026, 12, 1)},
      {"an unknown frequency is not run", ScheduleTiming{"ClientsNotTrading", "X", "", 0}, thu, thu,
       std::nullopt},
      {"a blank frequency is not run", ScheduleTiming{"ClientsNotTrading", "", "", 0}, thu, thu,
       std::nullopt},
      {"a row without a date is not run", everyDay, Date(), thu, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto next = nextScheduleDate(c.current, c.timing, c.today);
    // Catches a date where none is expected as well as a missing one. The check below then keeps
    // an empty optional from being read.
    EXPECT_EQ(next.has_value(), c.next.has_value()) << c.what;
    if (next && c.next) {
      EXPECT_EQ(next->toSql(), c.next->toSql()) << c.what;
    }
  }
}

// The period ends the day before the first of today's month and starts on 1 January of the year
// that end falls in. So 15 January 2016 gives all of 2015, and 1 March 2028 ends on 29 February.
TEST(ScheduleDates, KpiPeriodIsTheYearToLastMonthsEnd) {
  struct {
    Date today, first, last;
  } cases[] = {
      {ymd(2016, 1, 15), ymd(2015, 1, 1), ymd(2015, 12, 31)},  // January: the whole of last year
      {ymd(2026, 12, 14), ymd(2026, 1, 1), ymd(2026, 11, 30)},
      {ymd(2028, 3, 1), ymd(2028, 1, 1), ymd(2028, 2, 29)},
  };
  for (const auto& c : cases) {
    // Filled by the call and declared anew for each case, so no result carries over from the one
    // before.
    Date first, last;
    kpiPeriod(c.today, first, last);
    EXPECT_EQ(first.toSql(), c.first.toSql()) << c.today.toSql();
    EXPECT_EQ(last.toSql(), c.last.toSql()) << c.today.toSql();
  }
}
