#include "integration/scheduler/report_scheduler.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "dictionary/reads/schedule.h"
#include "integration/scheduler/schedule_dates.h"
#include "platform/base/picture.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "services/settings/owed_effects.h"

namespace vok::integration {

namespace {

constexpr std::size_t kLogWidth = 1000;
constexpr std::string_view kReportEffect = "REPORT";

using Schedule = dict::SCHEDULE_Record;

// Due: a date before today, or today at a time not later than now (to the second); a row
// without a time is due from the start of its day.
table::Where<Schedule> due(Date today, Time now) {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  now.toHms(hours, minutes, seconds, hundredths);
  const Time second = Time::fromHms(hours, minutes, seconds);
  return table::anyOf({table::lt(&Schedule::NEXT_SCHED_DATE, today),
                       table::eq(&Schedule::NEXT_SCHED_DATE, today) &&
                           table::anyOf({table::isNull(&Schedule::NEXT_SCHED_TIME),
                                         table::le(&Schedule::NEXT_SCHED_TIME, second)})});
}

// Moves a row from one next date to another, only while it still has the first; the rows
// it changed (1: moved) tell whether it was still there to move.
table::Changed moveDate(std::uint32_t recId, Date from, Date to) {
  return table::updateWhere<Schedule>(
      {table::set(&Schedule::NEXT_SCHED_DATE, to)},
      table::eq(&Schedule::REC_ID, recId) && table::eq(&Schedule::NEXT_SCHED_DATE, from));
}

ScheduleRow rowFrom(const Schedule& s) {
  ScheduleRow r;
  r.recId = s.REC_ID;
  r.nextDate = s.NEXT_SCHED_DATE;
  r.nextTime = s.NEXT_SCHED_TIME;
  r.clientCode = s.CLIENT_CODE.clip();
  r.frequency = s.FREQUENCY.clip();
  r.dailyDays = s.DAILY_DAYS_TO_RUN.clip();
  r.program = s.PROGRAM_NAME.clip();
  r.email = s.EMAIL_ADDR.clip();
  r.monthlyDay = s.MONTHLY_DAY_TO_RUN;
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
    table::Rows<Schedule> dueRows;
    dueRows.where(due(today, now))
        .orderBy(&Schedule::NEXT_SCHED_DATE)
        .orderBy(&Schedule::NEXT_SCHED_TIME)
        .orderBy(&Schedule::REC_ID);
    Schedule row;
    while (dueRows.next(row)) ids.push_back(row.REC_ID);
    if (dueRows.failed()) {
      counts.queryFailed = true;
      log(": ERROR - the due schedules could not be read, loop did not start (" + dueRows.error().describe() +
          ")");
      return counts;
    }
  }
  counts.due = static_cast<int>(ids.size());
  runOwedReports(counts);  // claimed by an earlier cycle, or a copy that stopped, and not yet made
  for (std::uint32_t id : ids) {
    if (stopping && stopping()) break;
    if (!runRow(id, today, now, counts)) ++counts.skipped;
  }
  return counts;
}

bool ReportScheduler::runRow(std::uint32_t recId, Date today, Time now, ScheduleCycle& counts) {
  // The row is claimed and moved on in one work, which owes its report (one per row and
  // period); the report is made and mailed once that work has committed (never for a
  // claim the server undid), and a scheduler stopped before it makes it at its next cycle.
  std::optional<ScheduleRow> row;
  std::optional<Date> next;
  const db::Outcome moved = db::runWork([&](db::Work& work) {
    row.reset();
    next.reset();
    // Held by another copy (passed over) or moved on by it: not found.
    table::Rows<Schedule> claim;
    claim.where(table::eq(&Schedule::REC_ID, recId) && due(today, now)).forUpdateSkipLocked();
    Schedule claimed;
    const table::RowRead read = claim.first(claimed);
    if (!work.step(!read.failed) || !read.found) return;
    row = rowFrom(claimed);
    next = nextScheduleDate(
        row->nextDate, ScheduleTiming{row->program, row->frequency, row->dailyDays, row->monthlyDay}, today);
    if (!next) return;
    const table::Changed advanced = moveDate(recId, row->nextDate, *next);
    if (work.step(advanced) && advanced.rows != 1) {
      (void)work.refuse("Schedule", "the row was not found again");
      return;
    }
    (void)services::oweEffect(
        work,
        {std::string(kReportEffect), std::to_string(recId) + " " + row->nextDate.toSql(), next->toSql()},
        [this, &counts](const services::OwedEffect& owed) { return runOwed(owed, counts); });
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
  }
  return true;
}

void ReportScheduler::runOwedReports(ScheduleCycle& counts) {
  const services::OwedPass pass = services::settleOwedEffects(
      kReportEffect, [this, &counts](const services::OwedEffect& owed) { return runOwed(owed, counts); });
  if (pass.failed) log(": ERROR - the reports owed could not be read (" + pass.error.describe() + ")");
}

bool ReportScheduler::runOwed(const services::OwedEffect& owed, ScheduleCycle& counts) {
  const std::size_t space = owed.key.find(' ');
  const auto recId = static_cast<std::uint32_t>(std::strtoul(owed.key.c_str(), nullptr, 10));
  const Date period = Date::fromSql(space == std::string::npos ? std::string() : owed.key.substr(space + 1));
  const Date next = Date::fromSql(owed.payload);
  Schedule stored;
  const table::RowRead read =
      table::Rows<Schedule>().where(table::eq(&Schedule::REC_ID, recId)).first(stored);
  if (read.failed) return false;
  if (!read.found) return true;  // the row was deleted since: nothing is run for it
  ScheduleRow row = rowFrom(stored);
  row.nextDate = period;
  const ScheduledRun run = report_(row);
  if (run.result == ScheduledRun::Result::Sent) {
    ++counts.sent;
    if (!run.logText.empty()) log(run.logText);
    return true;
  }
  ++(run.result == ScheduledRun::Result::Failed ? counts.failed : counts.notRun);
  if (!run.logText.empty()) log(run.logText);
  // A report that did not go keeps its row due: its date is put back (with this effect's
  // mark, in one work), unless another copy has moved the row on since.
  const table::Changed back = moveDate(recId, next, period);
  if (!back || back.rows != 1)
    log(": schedule " + std::to_string(recId) + " was not run but its next date could not be put back (" +
        (back ? std::string("moved on by another scheduler") : back.error.describe()) + ")");
  return back.done;
}

}  // namespace vok::integration
