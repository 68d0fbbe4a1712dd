// The time-of-day offset class: a time moved by minutes and kept inside one day, the
// current time through the same operation, and the library's one instance.
#include <gtest/gtest.h>

#include "jobs/despatch/devices/time_offset.h"
#include "platform/base/clock_time.h"

namespace {

TEST(TimeOffset, MovesATimeByMinutesAndWrapsOnce) {
  struct Case {
    std::int32_t time, minutes, expected;
  } cases[] = {
      {8000000, 60, 8360000},     // inside the day
      {8600000, 60, 320000},      // past midnight: a day taken off
      {100000, -30, 8560000},     // before midnight: a day added
      {1, -1, 8634001},           // midnight less a minute is 23:59
      {8639999, 1, 5999},         //
      {0, 10, 60000},             // no time counts like any other
      {8640000, 0, 8640000},      // the last hundredth of the day stays
      {8640000, 1, 6000},         //
      {1, 1440, 1},               // a whole day round
      {1, 2880, 8640001},         // more than a day is wrapped once only
      {100000, -2880, -8540000},  //
      {6000, -1, 8640000},        // a real time never becomes "no time"
      {0, 0, 0},                  // no time with no offset stays no time
  };
  MyToolsClass tools;
  for (const auto& c : cases)
    EXPECT_EQ(tools.OffsetTime(c.time, c.minutes), c.expected) << c.time << " + " << c.minutes << " minutes";
}

TEST(TimeOffset, NoOffsetKeepsEveryTimeOfTheDay) {
  MyToolsClass tools;
  for (std::int32_t t = 0; t <= MyToolsClass::kPerDay; ++t)
    if (tools.OffsetTime(t, 0) != t) FAIL() << t;
}

TEST(TimeOffset, OffsetsBeyondThirtyTwoBitsStayInsideTheDay) {
  MyToolsClass tools;
  for (std::int32_t minutes : {INT32_MAX, INT32_MIN, 400000, -400000}) {
    for (std::int32_t t : {0, 1, 4320000, 8640000}) {
      const std::int32_t r = tools.OffsetTime(t, minutes);
      EXPECT_GE(r, 0) << t << " " << minutes;
      EXPECT_LE(r, MyToolsClass::kPerDay + 1) << t << " " << minutes;
    }
  }
}

// The current time goes through OffsetTime, so a derived class changes both.
class FixedClock : public MyToolsClass {
 public:
  std::int32_t OffsetTime(std::int32_t, std::int32_t pOffset) override { return 42 + pOffset; }
};

TEST(TimeOffset, CurrentTimeUsesTheClockThroughOffsetTime) {
  FixedClock fixed;
  MyToolsClass& tools = fixed;
  EXPECT_EQ(tools.OffsetCurrentTime(8), 50);

  const std::int32_t before = vok::Time::now().value();
  const std::int32_t now = MyTools.OffsetCurrentTime(0);
  const std::int32_t after = vok::Time::now().value();
  if (before <= after) {  // not across midnight
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
  }
  const std::int32_t from = MyTools.OffsetTime(vok::Time::now().value(), 60);
  const std::int32_t inAnHour = MyTools.OffsetCurrentTime(60);
  const std::int32_t to = MyTools.OffsetTime(vok::Time::now().value(), 60);
  if (from <= to) {  // the hour ahead does not cross midnight meanwhile
    EXPECT_GE(inAnHour, from);
    EXPECT_LE(inAnHour, to);
  }
}

}  // namespace
