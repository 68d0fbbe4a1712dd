// The rules of the driver jobs board, apart from its window: which log rows and job
// lines it lists, the service times a job is measured by, lateness and destinations.
#include <optional>
#include <string>

#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/service.h"
#include "jobs/despatch/driverboard/driver_board.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"

using namespace vok;

namespace vok::despatch {

namespace {

constexpr std::size_t kDestinationsLength = 120;

// A duration kept in a time column: hundredths of a second (a stored time counts
// midnight as 1).
std::int32_t hundredths(std::optional<std::string> sql) {
  const Time t = Time::fromSql(sql.value_or(""));
  return t.empty() ? 0 : t.value() - 1;
}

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
  db::Statement st;
  if (!st.run("SELECT TIME_TO_PICKUP, TIME_TO_DELIVER, TIME_PER_KM, TIME_BEFORE_FAIL_ALERT FROM service "
              "WHERE SERVICE = ?",
              {clip(service)}) ||
      !st.fetch())
    return std::nullopt;
  ServiceTimes t;
  t.toPickup = static_cast<std::int32_t>(st.integer(1).value_or(0));
  t.toDeliver = static_cast<std::int32_t>(st.integer(2).value_or(0));
  t.perKm = hundredths(st.text(3));
  t.beforeFailAlert = hundredths(st.text(4));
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
      text = clip(text) + "  [" + clip(st.text(1).value_or("")) + "] " + clip(st.text(2).value_or(""));
  if (text.size() > kDestinationsLength) text.resize(kDestinationsLength);
  return text;
}

}  // namespace vok::despatch
