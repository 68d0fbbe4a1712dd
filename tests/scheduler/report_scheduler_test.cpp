// The scheduler's cycle on the real server with reports of the test's own: a failing
// report keeps its schedule, rows not due or not runnable stay as they are, and two
// schedulers at once run every due row exactly once.
#include "integration/scheduler/report_scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "tests/scheduler/scheduler_fixture.h"

using namespace vok;
using namespace vok::integration;

static auto* const reportSchedulerTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("scheduler"));

namespace {

class ReportSchedulerCycle : public ::testing::Test {
 protected:
  void SetUp() override { test::emptyTables({"SCHEDULE"}); }
  service::DailyLog dailyLog() const {
    return service::DailyLog(folder.path().string(), "SCHEDULED_Jobs_", service::LogDate::Dashed, ".log");
  }
  std::string logText() const { return test::readFile(dailyLog().pathFor()); }
  test::ScratchFolder folder;
  const Date today = Date::fromYmd(2026, 12, 10);  // a Thursday
  const Time noon = Time::fromHms(12, 0, 0);
};

}  // namespace

TEST_F(ReportSchedulerCycle, AFailedReportKeepsItsScheduleAndOnlyDueRowsRun) {
  const auto failing = test::addSchedule("ClientsNotTrading", "D", today, "09:00:00", "fail@firm.test");
  const auto good = test::addSchedule("ClientsNotTrading", "D", today - 1, "23:00:00", "good@firm.test");
  const auto later = test::addSchedule("ClientsNotTrading", "D", today, "12:00:01", "later@firm.test");
  const auto tomorrow = test::addSchedule("ClientsNotTrading", "W", today + 1, "00:00:00", "tom@firm.test");
  const auto blank = test::addSchedule("ClientsNotTrading", "D", today, "08:00:00", "");
  const auto odd = test::addSchedule("ClientsNotTrading", "Q", today, "08:00:00", "odd@firm.test");
  const auto untimed = test::addSchedule("ClientsNotTrading", "W", today, "00:00:00", "untimed@firm.test");
  test::exec("UPDATE schedule SET NEXT_SCHED_TIME = NULL WHERE REC_ID = ?",
             {static_cast<long long>(untimed)});
  std::vector<std::string> ran;
  ReportScheduler scheduler(dailyLog(), [&](const ScheduleRow& row) {
    ran.push_back(row.email);
    if (row.email.empty()) return ScheduledRun{};
    if (row.email == "fail@firm.test")
      return ScheduledRun{ScheduledRun::Result::Failed, ": report FAILED for " + row.email};
    return ScheduledRun{ScheduledRun::Result::Sent, ": sent to " + row.email};
  });

  auto counts = scheduler.cycle(today, noon);
  EXPECT_FALSE(counts.queryFailed);
  EXPECT_EQ(counts.due, 5);  // failing, good, blank, odd, untimed; "later" is at 12:00:01
  EXPECT_EQ(counts.sent, 2);
  EXPECT_EQ(counts.failed, 1);
  EXPECT_EQ(counts.notRun, 2);
  // The row of an unknown frequency never reaches its report.
  // A row without a time sorts first on its day and is due from its start.
  EXPECT_EQ(ran, (std::vector<std::string>{"good@firm.test", "untimed@firm.test", "", "fail@firm.test"}));
  EXPECT_EQ(test::nextDateOf(untimed), (today + 7).toSql());
  EXPECT_EQ(test::nextDateOf(failing), today.toSql());
  EXPECT_EQ(test::nextDateOf(good), (today + 1).toSql());
  EXPECT_EQ(test::nextDateOf(later), today.toSql());
  EXPECT_EQ(test::nextDateOf(tomorrow), (today + 1).toSql());
  EXPECT_EQ(test::nextDateOf(blank), today.toSql());
  EXPECT_EQ(test::nextDateOf(odd), today.toSql());
  const std::string log = logText();
  EXPECT_NE(log.find(": sent to good@firm.test\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(": report FAILED for fail@firm.test\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("has the frequency \"Q\""), std::string::npos) << log;
  EXPECT_EQ(log.find("tom@firm.test"), std::string::npos) << log;

  // The failed row is due again at the next cycle; the sent one is not.
  ran.clear();
  counts = scheduler.cycle(today, Time::fromHms(12, 10, 0));
  EXPECT_EQ(ran, (std::vector<std::string>{"", "fail@firm.test", "later@firm.test"}));
  EXPECT_EQ(test::nextDateOf(later), (today + 1).toSql());
}

TEST_F(ReportSchedulerCycle, AWeeklyRowThreeWeeksBehindRunsOnceACycle) {
  const auto row = test::addSchedule("ClientsNotTrading", "W", today - 21, "10:00:00", "boss@firm.test");
  int runs = 0;
  ReportScheduler scheduler(dailyLog(), [&](const ScheduleRow&) {
    ++runs;
    return ScheduledRun{ScheduledRun::Result::Sent, ""};
  });
  const std::string expected[] = {(today - 14).toSql(), (today - 7).toSql(), today.toSql(),
                                  (today + 7).toSql()};
  for (const auto& next : expected) {
    (void)scheduler.cycle(today, noon);
    EXPECT_EQ(test::nextDateOf(row), next);
  }
  (void)scheduler.cycle(today, noon);
  EXPECT_EQ(runs, 4);
}

TEST_F(ReportSchedulerCycle, TwoSchedulersAtOnceRunEachDueRowOnce) {
  constexpr int kRows = 24;
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < kRows; ++i)
    ids.push_back(test::addSchedule("ClientsNotTrading", "W", today - 1, "08:00:00",
                                    "r" + std::to_string(i) + "@firm.test"));

  std::mutex m;
  std::condition_variable cv;
  std::map<std::uint32_t, int> runs;
  int started[2] = {0, 0};
  bool overlapped = false;
  auto schedulerThread = [&](int which, ScheduleCycle& out) {
    ReportScheduler scheduler(dailyLog(), [&, which](const ScheduleRow& row) {
      std::unique_lock lock(m);
      ++runs[row.recId];
      ++started[which];
      cv.notify_all();
      // The first run of each waits until the other scheduler runs too, so the two
      // cycles truly overlap while rows are claimed.
      if (started[which] == 1)
        overlapped =
            cv.wait_for(lock, std::chrono::seconds(20), [&] { return started[1 - which] > 0; }) || overlapped;
      return ScheduledRun{ScheduledRun::Result::Sent, ""};
    });
    out = scheduler.cycle(today, noon);
  };
  ScheduleCycle a, b;
  std::thread first(schedulerThread, 0, std::ref(a));
  std::thread second(schedulerThread, 1, std::ref(b));
  first.join();
  second.join();

  EXPECT_TRUE(overlapped);
  EXPECT_EQ(runs.size(), static_cast<std::size_t>(kRows));
  for (auto id : ids) {
    EXPECT_EQ(runs[id], 1) << "row " << id;
    EXPECT_EQ(test::nextDateOf(id), (today + 6).toSql()) << "row " << id;
  }
  EXPECT_EQ(a.sent + b.sent, kRows);
  EXPECT_GT(a.sent, 0);
  EXPECT_GT(b.sent, 0);
  // A row the other scheduler moved on before this one read the due rows is not due here.
  EXPECT_EQ(a.skipped + a.sent, a.due);
  EXPECT_EQ(b.skipped + b.sent, b.due);
  EXPECT_LE(a.due, kRows);
  EXPECT_LE(b.due, kRows);
}
