#pragma once
// When a scheduled report runs next. A row moves on from its own next date, never from
// today (only a daily row that fell behind catches up to the next day it may run).
// Monthly rows step by calendar month: a day the next month lacks becomes its last day
// (31 January gives 28 or 29 February), and the row's day of the month brings a day a
// short month cut back again (31 March after 29 February when the day is 31).
#include <optional>
#include <string>

#include "platform/base/date.h"

namespace vok::integration {

struct ScheduleTiming {
  std::string program;    // "ClientKpiExcel" always steps a month
  std::string frequency;  // "D", "W", "M" or "Y"
  std::string dailyDays;  // "Weekdays" or "Every Day"
  int monthlyDay = 0;     // 0: the date's own day
};

// The same day `months` calendar months on, cut to the end of a shorter month.
Date addCalendarMonths(Date date, int months, int dayOfMonth = 0);

// The next date for a row dated `current`; nothing for an unknown frequency (the row is
// not run).
std::optional<Date> nextScheduleDate(Date current, const ScheduleTiming& timing, Date today);

}  // namespace vok::integration
