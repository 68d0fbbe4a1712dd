/*
 * Pure calendar arithmetic that moves a schedule row to its next run date; the caller passes in
 * today, so no clock is read. nextScheduleDate picks the step from the program name first and the
 * frequency second, and the monthly and yearly steps share addCalendarMonths.
 */
#include "integration/scheduler/schedule_dates.h"

#include <algorithm>

namespace vok::integration {

namespace {

int lastDayOfMonth(int year, int month) {
  for (int day = 31; day > 28; --day)
    if (!Date::fromYmd(year, month, day).empty()) return day;
  return 28;
}

bool weekend(Date d) { return d.dayOfWeek() == 0 || d.dayOfWeek() == 6; }

Date nextWeekday(Date d) {
  d += 1;
  while (weekend(d)) d += 1;
  return d;
}

}  // namespace

Date addCalendarMonths(Date date, int months, int dayOfMonth) {
  if (date.empty()) return date;
  int year = 0, month = 0, day = 0;
  date.toYmd(year, month, day);
  // Counts months from year 0 with January as 0, so a year end needs no special case: December
  // 2023 plus 1 gives 24288, which is year 2024, month 1.
  const int index = year * 12 + (month - 1) + months;
  year = index / 12;
  month = index % 12 + 1;
  // The row's day can only raise the date's day: with 10 asked for, the 15th stays the 15th.
  if (dayOfMonth > day && dayOfMonth <= 31) day = dayOfMonth;
  return Date::fromYmd(year, month, std::min(day, lastDayOfMonth(year, month)));
}

std::optional<Date> nextScheduleDate(Date current, const ScheduleTiming& timing, Date today) {
  if (current.empty()) return std::nullopt;
  if (timing.program == "ClientKpiExcel") return addCalendarMonths(current, 1, timing.monthlyDay);
  if (timing.frequency == "M") return addCalendarMonths(current, 1, timing.monthlyDay);
  if (timing.frequency == "Y") return addCalendarMonths(current, 12);
  if (timing.frequency == "W") return current + 7;
  if (timing.frequency != "D") return std::nullopt;
  const bool weekdays = timing.dailyDays == "Weekdays";
  Date next = weekdays ? nextWeekday(current) : current + 1;
  // A row that fell behind runs once and then waits for its next day after today.
  if (next <= today) next = weekdays ? nextWeekday(today) : today + 1;
  return next;
}

}  // namespace vok::integration
