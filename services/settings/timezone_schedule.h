#pragma once
// Scheduled changes of a branch's time offset (`TZSCHEDULE`) applied to its `TIMEZONE`
// row once they fall due.
#include "platform/base/date_time.h"

// Applies the earliest due change (its date and time together at or before now; a
// change without a time is due from 02:00 of its day): the branch's offset is updated,
// or its row added, and the schedule row deleted. Later due changes wait for the next
// call. A change that cannot be applied stays scheduled and is reported.
void CHECKTIMEZONESCHEDULE();

namespace vok::services {

// As CHECKTIMEZONESCHEDULE, with "now" given.
void checkTimeZoneSchedule(vok::Date today, vok::Time now);

}  // namespace vok::services
