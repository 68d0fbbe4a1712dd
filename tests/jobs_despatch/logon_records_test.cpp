// The driver log selection and the log-on writes of the drivers board, on the real
// server: one record per driver and day, current drivers only, the driver's branch and
// channel, the log time in whole seconds.
#include "jobs/despatch/logons/logon_records.h"

#include <gtest/gtest.h>

#include <set>

#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivlog.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
using namespace vok::test;
using namespace vok::despatch;

// Checks which drivlog rows a driver log selection picks and what the log-on functions write,
// against one database that the global environment sets up for the whole program. The condition
// test puts its rows in with plain SQL and reads them through picked(). The LogOns tests start
// from four drivers, call the log-on functions and read the day back through dayRows(). As the
// tests share that database, each empties the tables it uses before it begins.
static auto* const logonRecordsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("despatch_logon_records"));

namespace {

Date day(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// "driver@yyyy-mm-dd" of every log record the condition picks.
std::set<std::string> picked(const LogCondition& c) {
  table::Rows<dict::DRIVLOG_Record> rows;
  rows.where(c);
  // A set, so the comparison does not depend on the order in which the server returns the rows.
  std::set<std::string> out;
  for (dict::DRIVLOG_Record r{}; rows.next(r);)
    out.insert(std::to_string(r.DRIVER_CODE) + "@" + r.LOG_DATE.toSql());
  // Without this check a failed read would look like a selection that picks nothing.
  EXPECT_FALSE(rows.failed());
  return out;
}

TEST(DriverLogCondition, DriverAndDateRangeJoinAndNothingMeansToday) {
  test::emptyTables({"DRIVLOG"});
  auto& db = db::Connection::forThread();
  ASSERT_TRUE(
      db.execute("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE) VALUES (12, '2026-03-01'), "
                 "(12, '2026-03-05'), (12, '2026-05-04'), (13, '2026-03-09'), (13, '2026-05-04'), "
                 "(14, '2026-03-10')"))
      << db.lastError().describe();
  // The condition gets today as an argument, so a fixed date serves and the clock plays no part.
  const Date today = day(2026, 5, 4), mar1 = day(2026, 3, 1), mar9 = day(2026, 3, 9);
  using Logs = std::set<std::string>;
  struct Case {
    const char* name;
    DriverLogSelection sel;
    Logs picked;
    Date from, to;  // the selection afterwards
  } cases[] = {
      {"nothing entered", {}, {"12@2026-05-04", "13@2026-05-04"}, {}, {}},
      {"only the to date", {0, {}, mar9}, {"13@2026-03-09"}, mar9, mar9},
      {"only the from date", {0, mar1, {}}, {"12@2026-03-01"}, mar1, mar1},
      {"driver and range", {12, mar1, mar9}, {"12@2026-03-01", "12@2026-03-05"}, mar1, mar9},
      {"driver alone, every day", {12, {}, {}}, {"12@2026-03-01", "12@2026-03-05", "12@2026-05-04"}, {}, {}},
  };
  // Not const: driverLogCondition fills in the selection it is given. With only a to date of 9
  // March, sel.from comes back as 9 March too, so the checks of from and to have to follow the
  // call.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(picked(driverLogCondition(c.sel, today)), c.picked);
    EXPECT_EQ(c.sel.from, c.from);
    EXPECT_EQ(c.sel.to, c.to);
  }
}

class LogOns : public ::testing::Test {
 protected:
  void SetUp() override {
    test::emptyTables({"DRIVFILE", "DRIVLOG"});
    // The last argument is the day the driver left; an empty date makes a current driver.
    putDriver(10, "MEL", 2, {});
    putDriver(11, "SYD", 3, {});
    putDriver(12, "MEL", 1, day(2025, 12, 31));  // has left
    putDriver(13, "SYD", 4, {});
  }
  // "branch|log on|channel" of each record of the day, by driver.
  static std::vector<std::string> dayRows(Date date) {
    db::Statement st;
    EXPECT_TRUE(
        st.run("SELECT DRIVER_CODE, BRANCH, LOG_ON, CHANNEL_NUM FROM drivlog WHERE LOG_DATE = ? "
               "ORDER BY DRIVER_CODE",
               {date.toSql()}))
        << st.error().describe();
    // Columns count from 1, so each entry begins with the driver code, as in
    // "10|MEL|08:30:00.00|2". "<null>" keeps a missing time apart from an empty text.
    std::vector<std::string> out;
    while (st.fetch())
      out.push_back(st.text(1).value_or("") + "|" + st.text(2).value_or("") + "|" +
                    st.text(3).value_or("<null>") + "|" + st.text(4).value_or("<null>"));
    return out;
  }
  const Date date = day(2026, 3, 2);
  // The 45 hundredths are there to be dropped: the stored time must read 08:30:00.00.
  const Time half8 = Time::fromHms(8, 30, 0, 45);
};

TEST_F(LogOns, RangeCreationAddsCurrentDriversWithoutARecordOnceOnly) {
  // Driver 11 gets a 07:00 record first, so the range run below can show that it leaves an
  // existing record's time and channel as they were.
  ASSERT_TRUE(logDriverOn(11, "SYD", date, Time::fromHms(7, 0, 0)));
  EXPECT_EQ(createLogRecords(10, 12, date, half8), 1);
  EXPECT_EQ(dayRows(date), (std::vector<std::string>{"10|MEL|08:30:00.00|2", "11|SYD|07:00:00.00|0"}))
      << "driver 12 has left, 13 is out of range, 11 had a record already; seconds kept, hundredths not";
  EXPECT_EQ(createLogRecords(10, 13, date, half8), 1) << "only driver 13 is still without a record";
  EXPECT_EQ(createLogRecords(10, 13, date, half8), 0);
  EXPECT_EQ(createLogRecords(0, 0, date, half8), 0) << "the opening range";
  // Drivers 10, 11 and 13; the repeated runs added nothing.
  EXPECT_EQ(dayRows(date).size(), 3u);
  EXPECT_EQ(createLogRecords(10, 10, date + 1, {}), 1) << "another day";
  EXPECT_EQ(dayRows(date + 1), std::vector<std::string>{"10|MEL|<null>|2"}) << "no log time: no time";
}

TEST_F(LogOns, ASingleLogOnWritesNoChannelAndNeverASecondRecord) {
  EXPECT_FALSE(loggedOnAt(13, date).has_value());
  EXPECT_TRUE(logDriverOn(13, "SYD ", date, half8));
  // The refused second log-on must not move the time either: the row below still has 08:30, not
  // 09:00.
  EXPECT_FALSE(logDriverOn(13, "SYD", date, Time::fromHms(9, 0, 0)));
  EXPECT_EQ(dayRows(date), std::vector<std::string>{"13|SYD|08:30:00.00|0"});
  EXPECT_EQ(loggedOnAt(13, date), Time::fromHms(8, 30, 0));
  EXPECT_FALSE(logDriverOn(13, "SYD", Date(), half8)) << "a log-on belongs to a day";
}

TEST_F(LogOns, TheDriverRecordOfANumberUsedTwiceIsTheCurrentDriversOne) {
  // SetUp's row for the driver who left stays, so DRIVFILE now holds number 12 twice.
  putDriver(12, "ADL", 3, {});  // a new driver took the number of one who left
  ASSERT_TRUE(readDriverRecord(12));
  // readDriverRecord leaves its result in the shared DRIVFILE record, so each check must come
  // before the next read.
  EXPECT_EQ(DRIVFILE.BRANCH.clip(), "ADL");
  ASSERT_TRUE(readDriverRecord(10));
  EXPECT_EQ(DRIVFILE.CHANNEL_NO, 2);
  EXPECT_FALSE(readDriverRecord(99));
}

}  // namespace
