#pragma once
// The report scheduler's cycle over the SCHEDULE rows: every row whose next date and
// time have come is claimed, moved on and run. A claim is the row locked
// `FOR UPDATE SKIP LOCKED` in a unit of work that moves it on, so two schedulers on one
// database never run one row twice: the second skips a row the first holds, and finds it
// no longer due once the first has committed. That work owes the report (one per row and
// period, services/settings/owed_effects.h), which is made and mailed only after the
// commit (never for a work the server undid); one owed still (the scheduler stopped after
// the commit) is made at the next cycle. A report that failed gets its row's date back
// (due again next cycle); a row that cannot run (no address, no client) is never left
// moved on.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/date_time.h"
#include "platform/service/daily_log.h"
#include "services/settings/owed_effects.h"

namespace vok::integration {

struct ScheduleRow {
  std::uint32_t recId = 0;
  Date nextDate;
  Time nextTime;
  std::string clientCode, frequency, dailyDays, program, email;
  int monthlyDay = 0;
};

struct ScheduledRun {
  enum class Result { Sent, Failed, NotRun };
  Result result = Result::NotRun;
  std::string logText;  // the log entry after the date and time (": ..."); empty: none
};

// Runs one row's report; called once the row's next date is committed.
using ScheduledReport = std::function<ScheduledRun(const ScheduleRow&)>;

struct ScheduleCycle {
  int due = 0, sent = 0, failed = 0, notRun = 0, skipped = 0;  // skipped: claimed by another copy
  bool queryFailed = false;
};

class ReportScheduler {
 public:
  ReportScheduler(service::DailyLog log, ScheduledReport report);

  // One cycle at `today` `now`; `stopping` is asked between rows.
  ScheduleCycle cycle(Date today, Time now, const std::function<bool()>& stopping = {});

  // Appends "dd/mm/yyyy hh:mm:ss" + text to today's log file.
  void log(const std::string& text) const;
  const service::DailyLog& dailyLog() const { return log_; }

 private:
  // Claims and moves on one row, then runs it; false when another copy holds it or it
  // is no longer due.
  bool runRow(std::uint32_t recId, Date today, Time now, ScheduleCycle& counts);
  // The reports owed, each made and mailed (or its row's date put back); the one of `owed`.
  void runOwedReports(ScheduleCycle& counts);
  bool runOwed(const services::OwedEffect& owed, ScheduleCycle& counts);

  service::DailyLog log_;
  ScheduledReport report_;
};

}  // namespace vok::integration
