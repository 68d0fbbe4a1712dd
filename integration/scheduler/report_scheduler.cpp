#include "integration/scheduler/report_scheduler.h"

#include <optional>
#include <vector>

#include "dictionary/tables/schedule.h"
#include "integration/scheduler/schedule_dates.h"
#include "platform/base/picture.h"
#include "platform/db/connection.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/levels.h"

namespace vok::integration {

namespace {

constexpr std::size_t kLogWidth = 1000;

// Due: a date before today, or today at a time not later than now; a row without a
// time is due from the start of its day.
constexpr const char* kDue =
    "(NEXT_SCHED_DATE < ? OR (NEXT_SCHED_DATE = ? AND (NEXT_SCHED_TIME IS NULL OR NEXT_SCHED_TIME <= ?)))";

// Moves a row from one next date to another, only while it still has the first.
constexpr const char* kMoveDate =
    "UPDATE schedule SET NEXT_SCHED_DATE = ? WHERE REC_ID = ? AND NEXT_SCHED_DATE = ?";

std::vector<db::Param> dueParams(Date today, Time now) {
  return {today.toSql(), today.toSql(), formatTime(now, "@T4")};
}

ScheduleRow rowFromBuffer() {
  ScheduleRow r;
  r.recId = SCHEDULE.REC_ID;
  r.nextDate = SCHEDULE.NEXT_SCHED_DATE;
  r.nextTime = SCHEDULE.NEXT_SCHED_TIME;
  r.clientCode = SCHEDULE.CLIENT_CODE.clip();
  r.frequency = SCHEDULE.FREQUENCY.clip();
  r.dailyDays = SCHEDULE.DAILY_DAYS_TO_RUN.clip();
  r.program = SCHEDULE.PROGRAM_NAME.clip();
  r.email = SCHEDULE.EMAIL_ADDR.clip();
  r.monthlyDay = SCHEDULE.MONTHLY_DAY_TO_RUN;
  return r;
}

}  // namespace

ReportScheduler::ReportScheduler(service::DailyLog log, ScheduledReport report)
    : log_(std::move(log)), report_(std::move(report)) {}

void ReportScheduler::log(const std::string& text) const {
  (void)log_.prepare();  // a missing file is made; a folder that cannot be written loses the line
  (void)log_.appendLine(formatDate(Date::today(), "@D6") + " " + formatTime(Time::now(), "@T4") + text,
                        kLogWidth);
}

ScheduleCycle ReportScheduler::cycle(Date today, Time now, const std::function<bool()>& stopping) {
  ScheduleCycle counts;
  // The due rows' ids first, in the order they fell due; each is claimed on its own.
  std::vector<std::uint32_t> ids;
  {
    db::Statement due;
    if (!due.run(std::string("SELECT REC_ID FROM schedule WHERE ") + kDue +
                     " ORDER BY NEXT_SCHED_DATE, NEXT_SCHED_TIME, REC_ID",
                 dueParams(today, now))) {
      counts.queryFailed = true;
      log(": ERROR - the due schedules could not be read, loop did not start (" + due.error().describe() +
          ")");
      return counts;
    }
    while (due.fetch())
      if (auto id = db::integerOf(due, "REC_ID")) ids.push_back(static_cast<std::uint32_t>(*id));
    if (due.failed()) {
      counts.queryFailed = true;
      log(": ERROR - the due schedules could not be read, loop did not start (" + due.error().describe() +
          ")");
      return counts;
    }
  }
  counts.due = static_cast<int>(ids.size());
  for (std::uint32_t id : ids) {
    if (stopping && stopping()) break;
    if (!runRow(id, today, now, counts)) ++counts.skipped;
  }
  return counts;
}

bool ReportScheduler::runRow(std::uint32_t recId, Date today, Time now, ScheduleCycle& counts) {
  // The row is claimed and moved on in one work, and its report made and mailed only once
  // that work has committed: a report sent under a claim the server then undid would go
  // again with the row's next run.
  std::optional<ScheduleRow> row;
  std::optional<Date> next;
  const db::Outcome moved = db::runWork([&](db::Work& work) {
    row.reset();
    next.reset();
    std::vector<db::Param> params{static_cast<long long>(recId)};
    for (auto& p : dueParams(today, now)) params.push_back(std::move(p));
    if (!work.step(ACCESS_SCHEDULE.sendSql(std::string("SELECT * FROM schedule WHERE REC_ID = ? AND ") +
                                               kDue + " FOR UPDATE SKIP LOCKED",
                                           params) == Level::Benign))
      return;
    if (ACCESS_SCHEDULE.nextRow() != Level::Benign) return;  // held or moved on by another copy
    row = rowFromBuffer();
    next = nextScheduleDate(
        row->nextDate, ScheduleTiming{row->program, row->frequency, row->dailyDays, row->monthlyDay}, today);
    if (!next) return;
    long long affected = 0;
    if (work.run(kMoveDate, {next->toSql(), static_cast<long long>(recId), row->nextDate.toSql()},
                 &affected) &&
        affected != 1)
      (void)work.refuse("Schedule", "the row was not found again");
  });
  if (!moved) {
    if (!row) return false;
    ++counts.failed;
    log(": schedule " + std::to_string(recId) + " was not run: its next date could not be stored (" +
        (moved.error.failed() ? moved.error.describe() : moved.message) + "); it runs again");
    return true;
  }
  if (!row) return false;
  if (!next) {
    ++counts.notRun;
    log(": " + row->program + " schedule " + std::to_string(row->recId) + " has the frequency \"" +
        row->frequency + "\", which is not daily, weekly, monthly or yearly; it was not run");
    return true;
  }

  const ScheduledRun run = report_(*row);
  if (run.result == ScheduledRun::Result::Sent) {
    ++counts.sent;
    if (!run.logText.empty()) log(run.logText);
    return true;
  }
  ++(run.result == ScheduledRun::Result::Failed ? counts.failed : counts.notRun);
  if (!run.logText.empty()) log(run.logText);
  // A report that did not go keeps its row due: its date is put back, unless another copy
  // has moved the row on since.
  long long affected = 0;
  const db::Outcome kept = db::runWork([&](db::Work& work) {
    (void)work.run(kMoveDate, {row->nextDate.toSql(), static_cast<long long>(recId), next->toSql()},
                   &affected);
  });
  if (!kept || affected != 1)
    log(": schedule " + std::to_string(recId) + " was not run but its next date could not be put back (" +
        (kept ? std::string("moved on by another scheduler") : kept.error.describe()) + ")");
  return true;
}

}  // namespace vok::integration
