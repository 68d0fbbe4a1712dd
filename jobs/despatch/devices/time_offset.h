#pragma once
// Time-of-day arithmetic across time zones: a time of day (hundredths of a second since
// midnight plus one, 0 = no time) moved by a number of minutes and kept inside one day.
// The unallocated-jobs board and the job form show a branch's local time with it, the
// offset being the branch's TIMEZONE offset in minutes.
#include <cstdint>

class MyToolsClass {
 public:
  virtual ~MyToolsClass() = default;

  // The current clock time moved by `pOffset` minutes; goes through OffsetTime, so a
  // derived class that replaces OffsetTime changes this too.
  virtual std::int32_t OffsetCurrentTime(std::int32_t pOffset);
  // `pTime` moved by `pOffset` minutes: a result below 0 gains a day, one above a day
  // loses a day (once: an offset of more than a day is not reduced further). A real
  // time never turns into "no time": the hundredth before midnight is 8,640,000.
  virtual std::int32_t OffsetTime(std::int32_t pTime, std::int32_t pOffset);

  static constexpr std::int32_t kPerMinute = 6000;
  static constexpr std::int32_t kPerDay = 8640000;
};

// The job library's one instance for the whole process, made when the library loads.
extern MyToolsClass MyTools;
