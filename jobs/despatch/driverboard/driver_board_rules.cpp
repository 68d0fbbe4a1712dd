// The rules of the driver jobs board, apart from its window: which log rows and job
// lines it lists, the service times a job is measured by, lateness and destinations.
#include <optional>
#include <string>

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

BoardCondition driverLogCondition(Date date, bool multiBranch, std::string_view branch,
                                  const std::array<bool, 4>& channels) {
  BoardCondition c{"DLG.LOG_DATE = ?", {date.toSql()}};
  if (multiBranch) {
    c.sql += " AND (DLG.BRANCH = '' OR DLG.BRANCH IS NULL OR DLG.BRANCH = ?)";
    c.params.emplace_back(clip(branch));
  }
  for (int channel = 1; channel <= 4; ++channel)
    if (!channels[static_cast<std::size_t>(channel - 1)]) {
      // A log row without a channel is on none of them.
      c.sql += " AND (DLG.CHANNEL_NUM IS NULL OR DLG.CHANNEL_NUM <> ?)";
      c.params.emplace_back(channel);
    }
  return c;
}

BoardCondition driverJobsCondition(std::int16_t driver, Date logDate, bool undeliveredOnly) {
  BoardCondition c{
      "INVD.DRIVER_CODE = ? AND INVD.JOB_DATE = ? AND EXISTS (SELECT 1 FROM inv AS J WHERE "
      "J.JOB_NO = INVD.JOB_NO",
      {static_cast<int>(driver), logDate.toSql()}};
  if (undeliveredOnly) c.sql += " AND J.TIME_DELIVERED IS NULL";
  c.sql += ")";
  return c;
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
