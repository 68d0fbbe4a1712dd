// The rules of the driver jobs board, apart from its window: which log rows and job
// lines it lists, the service times a job is measured by, lateness and destinations.
#include <optional>
#include <string>

#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/reads/service.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_foj.h"
#include "jobs/despatch/driverboard/driver_board.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

using namespace vok;

namespace vok::despatch {

namespace {

constexpr std::size_t kDestinationsLength = 120;

// A duration kept in a time column: hundredths of a second (a stored time counts
// midnight as 1).
std::int32_t hundredths(Time t) { return t.empty() ? 0 : t.value() - 1; }

}  // namespace

table::Where<dict::DRIVLOG_Record> driverLogCondition(Date date, bool multiBranch, std::string_view branch,
                                                      const std::array<bool, 4>& channels) {
  using R = dict::DRIVLOG_Record;
  table::Where<R> c = table::eq(&R::LOG_DATE, date);
  if (multiBranch) c = c && table::in(&R::BRANCH, {std::string(), clip(branch)});
  // A log row without a channel (0) is on none of them.
  for (int channel = 1; channel <= 4; ++channel)
    if (!channels[static_cast<std::size_t>(channel - 1)]) c = c && table::ne(&R::CHANNEL_NUM, channel);
  return c;
}

table::Where<dict::INV_DRIV_Record> driverJobsCondition(std::int16_t driver, Date logDate,
                                                        bool undeliveredOnly) {
  using Line = dict::INV_DRIV_Record;
  using Job = dict::INV_Record;
  const table::Where<Line> lines =
      table::eq(&Line::DRIVER_CODE, driver) && table::eq(&Line::JOB_DATE, logDate);
  // The jobs of those lines that exist (and have no delivery time, when asked), read
  // first: the lines are then picked by their job's number.
  std::vector<std::uint32_t> lineJobs;
  table::Rows<Line> lineRows;
  lineRows.where(lines);
  for (Line line{}; lineRows.next(line);) lineJobs.push_back(line.JOB_NO);
  std::vector<std::uint32_t> jobs;
  if (!lineJobs.empty()) {
    table::Where<Job> wanted = table::in(&Job::JOB_NO, lineJobs);
    if (undeliveredOnly) wanted = wanted && table::isNull(&Job::TIME_DELIVERED);
    table::Rows<Job> jobRows;
    jobRows.where(wanted);
    for (Job job{}; jobRows.next(job);) jobs.push_back(job.JOB_NO);
  }
  return lines && table::in(&Line::JOB_NO, jobs);
}

std::optional<ServiceTimes> serviceTimes(std::string_view service) {
  dict::SERVICE_Record row;
  if (!dict::readRow(row, clip(service))) return std::nullopt;
  ServiceTimes t;
  t.toPickup = row.TIME_TO_PICKUP;
  t.toDeliver = row.TIME_TO_DELIVER;
  t.perKm = hundredths(row.TIME_PER_KM);
  t.beforeFailAlert = hundredths(row.TIME_BEFORE_FAIL_ALERT);
  return t;
}

JobLateness jobLateness(const dict::INV_Record& job, const std::optional<ServiceTimes>& service, Date today,
                        Time now) {
  JobLateness late;
  if (job.JOB_DATE > today) return late;
  if (!job.TIME_DELIVERED.empty() && !job.TIME_PICKED_UP.empty()) return late;
  if (!service) return late;
  const bool before = job.JOB_DATE < today;
  const long long ready = job.TIME_READY.value();
  if (job.TIME_DELIVERED.empty() && (service->toDeliver != 0 || service->perKm != 0)) {
    const long long deadline = ready + service->toDeliver + static_cast<long long>(service->perKm) * job.KM -
                               service->beforeFailAlert;
    late.delivery = deadline < now.value() || before;
  }
  if (!late.delivery && service->toPickup != 0) {
    const long long deadline = ready + service->toPickup;
    late.pickup = deadline < now.value() || before;
  }
  return late;
}

std::string jobDestinations(const dict::INV_Record& job) {
  std::string text = "[" + job.TO_ACTION.clip() + "] " + job.TO_LOC.clip();
  db::Statement st;
  if (st.run("SELECT TO_ACTION, TO_LOC FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION",
             {static_cast<long long>(job.JOB_NO)}))
    while (st.fetch() && text.size() < kDestinationsLength)
      text = clip(text) + "  [" + clip(db::textOf(st, "TO_ACTION").value_or("")) + "] " +
             clip(db::textOf(st, "TO_LOC").value_or(""));
  if (text.size() > kDestinationsLength) text.resize(kDestinationsLength);
  return text;
}

}  // namespace vok::despatch
