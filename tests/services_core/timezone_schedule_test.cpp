// Scheduled offset changes on the real server: when a change is due, one per call,
// update or insert of the branch row, and the schedule row removed.
#include "services/settings/timezone_schedule.h"

#include <gtest/gtest.h>

#include "platform/db/statement.h"
#include "tests/services_core/service_test_support.h"
#include "tests/support/dictionary_db.h"

using namespace vok;

static auto* const timezoneScheduleTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("svc_tz"));

namespace {

// A fixed day handed to each call together with a fixed time, so the results do not depend on the
// machine's clock.
const Date kToday = Date::fromYmd(2026, 4, 15);

// A failed ASSERT in here leaves only this helper, not the calling test. OFFSET is in backticks
// because it is also an SQL keyword.
void schedule(const char* branch, Date date, const char* time, int offset) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(
      c.execute("INSERT INTO tzschedule (BRANCH, CHANGE_DATE, CHANGE_TIME, `OFFSET`) VALUES (?, ?, ?, ?)",
                {branch, date.toSql(), db::Param::textOrNull(time), offset}))
      << c.lastError().describe();
}

// The branch's offset, or "none".
std::string offsetOf(const char* branch) {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT `OFFSET` FROM timezone WHERE BRANCH = ?", {branch}));
  return st.fetch() ? std::to_string(*st.integer(1)) : "none";
}

// Counts the rows of all branches, so the expected numbers hold only if the table was emptied
// beforehand.
long long scheduled() {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT COUNT(*) FROM tzschedule"));
  st.fetch();
  return *st.integer(1);
}

class TimeZoneSchedule : public ::testing::Test {
 protected:
  void SetUp() override { test::emptyTables({"TIMEZONE", "TZSCHEDULE"}); }
};

}  // namespace

// Date and time must be judged together. Yesterday's 18:00 is due at 10:00 although the clock time
// is later, and tomorrow's 01:00 is not due at 23:00 although the clock time is earlier.
TEST_F(TimeZoneSchedule, AChangeIsDueWhenItsDateAndTimeHavePassed) {
  struct Case {
    Date date;
    const char* time;
    Time now;
    bool applied;
  } cases[] = {
      {kToday, "", Time::fromHms(1, 59, 0), false},  // no time: from 02:00
      {kToday, "", Time::fromHms(2, 0, 0), true},
      {kToday - 1, "18:00:00", Time::fromHms(10, 0, 0), true},  // yesterday evening has passed
      {kToday, "18:00:00", Time::fromHms(10, 0, 0), false},
      {kToday + 1, "01:00:00", Time::fromHms(23, 0, 0), false},
  };
  for (const auto& c : cases) {
    // SetUp runs once per test, not once per case, so a row left by a case that was not due would
    // upset the next one.
    test::emptyTables({"TIMEZONE", "TZSCHEDULE"});
    schedule("SYD", c.date, c.time, -150);
    services::checkTimeZoneSchedule(kToday, c.now);
    EXPECT_EQ(offsetOf("SYD"), c.applied ? "-150" : "none") << c.date.toSql() << " " << c.time;
    EXPECT_EQ(scheduled(), c.applied ? 0 : 1);
  }
}

TEST_F(TimeZoneSchedule, OneChangePerCallEarliestFirstUpdatingTheBranch) {
  ASSERT_TRUE(db::Connection::forThread().execute("INSERT INTO timezone (BRANCH, `OFFSET`) VALUES (?, ?)",
                                                  {"MEL", 600}));
  // The later change is inserted first, so taking rows in insertion order would give 660 first.
  // The first call must pick the change of ten days ago, 630, and leave one row for the second
  // call.
  schedule("MEL", kToday - 2, "03:00:00", 660);
  schedule("MEL", kToday - 10, "03:00:00", 630);
  const Time noon = Time::fromHms(12, 0, 0);
  services::checkTimeZoneSchedule(kToday, noon);
  EXPECT_EQ(offsetOf("MEL"), "630");
  EXPECT_EQ(scheduled(), 1);
  services::checkTimeZoneSchedule(kToday, noon);
  EXPECT_EQ(offsetOf("MEL"), "660");
  EXPECT_EQ(scheduled(), 0);
}

TEST_F(TimeZoneSchedule, AFailedChangeStaysScheduledAndIsReported) {
  auto& c = db::Connection::forThread();
  // The trigger refuses inserts only. PER has no timezone row, so its change has to go through the
  // insert and fail there.
  ASSERT_TRUE(
      c.execute("CREATE TRIGGER refuse_tz BEFORE INSERT ON timezone FOR EACH ROW "
                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused for test'"));
  schedule("PER", kToday - 1, "", 480);
  {
    test::CapturedMessages shown;
    services::checkTimeZoneSchedule(kToday, Time::fromHms(12, 0, 0));
    // An ASSERT, because the next line indexes the first message.
    ASSERT_EQ(shown.all().size(), 1u);
    // A search from the end limited to position 0 is a starts-with test; the error text after the
    // prefix is left open.
    EXPECT_EQ(shown.all()[0].text.rfind("no timezone exist    ErrorCode: ", 0), 0u) << shown.all()[0].text;
  }
  EXPECT_EQ(scheduled(), 1);
  // Emptying tables deletes rows, not triggers, so this one would go on refusing inserts in later
  // tests. With it gone, the row still scheduled is applied by the next call.
  ASSERT_TRUE(c.execute("DROP TRIGGER refuse_tz"));
  services::checkTimeZoneSchedule(kToday, Time::fromHms(12, 0, 0));
  EXPECT_EQ(offsetOf("PER"), "480");
}
