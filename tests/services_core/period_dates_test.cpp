// Period dates of a billing cycle, from the control record into the GLO dates.
#include "services/settings/period_dates.h"

#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "tests/support/dictionary_db.h"

using namespace vok;

static auto* const periodDatesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("svc_period"));

TEST(PeriodDates, EachCycleTakesItsOwnColumns) {
  test::emptyTables({"CONTROL"});
  // Weekly dates in January, fortnightly in February, monthly in March; day n = period n.
  std::string cols = "REC_NO, NEXT_PEND_W, NEXT_PEND_F, NEXT_PEND_M", marks = "?, ?, ?, ?";
  std::vector<db::Param> values{1, "2026-01-31", "2026-02-28", "2026-03-31"};
  for (int n = 1; n <= 13; ++n)
    for (auto [suffix, month] : {std::pair{"W", 1}, {"F", 2}, {"M", 3}}) {
      cols += ", AGE_PER" + std::to_string(n) + "_" + suffix;
      marks += ", ?";
      values.emplace_back(Date::fromYmd(2026, month, n).toSql());
    }
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute("INSERT INTO control (" + cols + ") VALUES (" + marks + ")", values))
      << c.lastError().describe();

  struct Case {
    const char* cycle;
    int month;  // 0: nothing set
  } cases[] = {{"W", 1}, {"F", 2}, {"M", 3}, {"D  ", 1}, {"w", 0}, {"X", 0}};
  for (const auto& cs : cases) {
    GLO.CURR_PERIOD = -1;
    GLO.DATE1 = GLO.DATE13 = Date(5);
    SETPERIODDATES(cs.cycle);
    if (cs.month == 0) {
      EXPECT_EQ(GLO.CURR_PERIOD, -1) << cs.cycle;
      EXPECT_EQ(GLO.DATE13, Date(5)) << cs.cycle;
      continue;
    }
    const int lastDay[] = {0, 31, 28, 31};
    EXPECT_EQ(GLO.CURR_PERIOD, Date::fromYmd(2026, cs.month, lastDay[cs.month]).value()) << cs.cycle;
    const Date* dates[] = {&GLO.DATE1,  &GLO.DATE2,  &GLO.DATE3, &GLO.DATE4, &GLO.DATE5,
                           &GLO.DATE6,  &GLO.DATE7,  &GLO.DATE8, &GLO.DATE9, &GLO.DATE10,
                           &GLO.DATE11, &GLO.DATE12, &GLO.DATE13};
    for (int n = 1; n <= 13; ++n) EXPECT_EQ(*dates[n - 1], Date::fromYmd(2026, cs.month, n)) << cs.cycle << n;
  }
}

// The ageing ladder that posting, the period end and the balance rebuild share: a date
// on a period's end belongs to that (older) period, a day later to the next newer one;
// anything after the end of period 2 is period 1, anything on or before the end of
// period 13 is period 13.
TEST(PeriodDates, EachDateFallsInOnePeriodWithBoundariesInTheOlder) {
  PeriodDates dates;
  dates.current = Date::fromYmd(2026, 4, 30);
  for (std::size_t n = 0; n < 13; ++n) dates.ends[n] = Date::fromYmd(2026, 3, 31) - static_cast<int>(7 * n);
  // The end of period n (1-based) is dates.ends[n-1].
  auto end = [&](int n) { return dates.ends[static_cast<std::size_t>(n - 1)]; };
  EXPECT_EQ(periodBucket(dates.current + 10, dates), 1);
  EXPECT_EQ(periodBucket(end(1) + 1, dates), 1);
  EXPECT_EQ(periodBucket(end(1), dates), 1);
  EXPECT_EQ(periodBucket(end(2) + 1, dates), 1);
  for (int n = 2; n <= 12; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(periodBucket(end(n), dates), n);          // on its end: this period
    EXPECT_EQ(periodBucket(end(n + 1) + 1, dates), n);  // the day after the older end
    EXPECT_EQ(periodBucket(end(n) + 1, dates), n - 1 == 1 ? 1 : n - 1);
  }
  EXPECT_EQ(periodBucket(end(13), dates), 13);
  EXPECT_EQ(periodBucket(end(13) - 400, dates), 13);
  EXPECT_EQ(periodBucket(end(13) + 1, dates), 12);
}
