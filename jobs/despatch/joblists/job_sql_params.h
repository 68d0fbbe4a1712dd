#pragma once
// Dates and times of a job as bound statement values: an empty one is NULL.
#include "platform/base/date_time.h"
#include "platform/db/param.h"

namespace vok::despatch {

inline db::Param dateParam(Date d) { return db::Param::textOrNull(d.toSql()); }

// Despatch, pick-up and delivery times go to the job as hh:mm:ss: a time taken from the
// clock loses its hundredths.
inline Time wholeSeconds(Time t) {
  if (t.empty()) return t;
  int h = 0, m = 0, s = 0, f = 0;
  t.toHms(h, m, s, f);
  return Time::fromHms(h, m, s);
}
inline db::Param secondsParam(Time t) { return db::Param::textOrNull(wholeSeconds(t).toSql()); }

}  // namespace vok::despatch
