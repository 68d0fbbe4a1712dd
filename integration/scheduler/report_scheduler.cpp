#include "integration/scheduler/report_scheduler.h"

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
  db::Work claim;
  if (!claim.ok()) return false;
  std::vector<db::Param> params{static_cast<long long>(recId)};
  for (auto& p : dueParams(today, now)) params.push_back(std::move(p));
  if (ACCESS_SCHEDULE.sendSql(
          std::string("SELECT * FROM schedule WHERE REC_ID = ? AND ") + kDue + " FOR UPDATE SKIP LOCKED",
          params) != Level::Benign)
    return false;
  if (ACCESS_SCHEDULE.nextRow() != Level::Benign) return false;  // held or moved on by another copy
  const ScheduleRow row = rowFromBuffer();

  const ScheduleTiming timing{row.program, row.frequency, row.dailyDays, row.monthlyDay};
  const std::optional<Date> next = nextScheduleDate(row.nextDate, timing, today);
  if (!next) {
    ++counts.notRun;
    log(": " + row.program + " schedule " + std::to_string(row.recId) + " has the frequency \"" +
        row.frequency + "\", which is not daily, weekly, monthly or yearly; it was not run");
    return true;
  }

  const ScheduledRun run = report_(row);
  if (run.result != ScheduledRun::Result::Sent) {
    ++(run.result == ScheduledRun::Result::Failed ? counts.failed : counts.notRun);
    if (!run.logText.empty()) log(run.logText);
    return true;  // the claim is let go; the row stays as it was
  }
  db::Statement advance;
  const bool moved = advance.run("UPDATE schedule SET NEXT_SCHED_DATE = ? WHERE REC_ID = ?",
                                 {next->toSql(), static_cast<long long>(recId)}) &&
                     advance.rowsAffected() == 1 && claim.finish();
  ++counts.sent;
  if (!run.logText.empty()) log(run.logText);
  if (!moved)
    log(": schedule " + std::to_string(recId) + " was run but its next date could not be stored (" +
        (advance.failed() ? advance.error().describe() : claim.failure().error.describe()) +
        "); it runs again");
  return true;
}

}  // namespace vok::integration
