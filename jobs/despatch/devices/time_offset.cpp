#include "jobs/despatch/devices/time_offset.h"

#include "platform/base/clock_time.h"

// The time-of-day offset class, one for the whole process, made as the library loads.
MyToolsClass MyTools;

std::int32_t MyToolsClass::OffsetCurrentTime(std::int32_t pOffset) {
  return OffsetTime(vok::Time::now().value(), pOffset);
}

std::int32_t MyToolsClass::OffsetTime(std::int32_t pTime, std::int32_t pOffset) {
  std::int64_t minutes = pOffset;
  // Callers pass a branch offset (16 bits of minutes); an offset whose hundredths would
  // not fit 32 bits is first taken modulo whole days, so the result always fits.
  constexpr std::int64_t kLimit = INT32_MAX / kPerMinute;
  if (minutes > kLimit || minutes < -kLimit) minutes %= kPerDay / kPerMinute;
  std::int64_t r = static_cast<std::int64_t>(pTime) + minutes * kPerMinute;
  if (r < 0 || (r == 0 && pTime != 0))
    r += kPerDay;
  else if (r > kPerDay)
    r -= kPerDay;
  // Only a time far outside one day can still be out of range: bring it into the day.
  if (r > INT32_MAX || r < INT32_MIN) r = ((r - 1) % kPerDay + kPerDay) % kPerDay + 1;
  return static_cast<std::int32_t>(r);
}
