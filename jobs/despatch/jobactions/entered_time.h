#pragma once
// A time of day proposed in a "@t1" entry (hours and minutes shown): OK reads the shown
// hh:mm back, so a time the operator left as proposed would lose its seconds. This keeps
// the proposed time, seconds and all, unless the operator typed another one (hh:mm:00).
#include "platform/base/clock_time.h"

namespace vok::despatch {

inline Time keptSeconds(Time entered, Time proposed) {
  if (entered.empty() || proposed.empty()) return entered;
  int h = 0, m = 0, s = 0, f = 0;
  proposed.toHms(h, m, s, f);
  return entered == Time::fromHms(h, m, 0) ? proposed : entered;
}

}  // namespace vok::despatch
