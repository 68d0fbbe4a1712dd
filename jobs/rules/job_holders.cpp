#include "jobs/rules/job_holders.h"

#include "dictionary/reads/inv_driv.h"
#include "dictionary/reads/mdtxout.h"
#include "jobs/rules/last_holder.h"
#include "platform/db/param.h"
#include "platform/db/statement.h"

namespace vok::jobrules {

namespace {

using Line = dict::INV_DRIV_Record;
using Queue = dict::MDTXOUT_Record;

// The out-queue's job message and withdrawal (jobs/despatch/devices/device_queue.h).
constexpr std::string_view kJobMessage = "JOB";
constexpr std::string_view kWithdrawal = "UNALLOCATE";

// A road that writes driver lines took the job's lock first and reads plainly; every other
// road reads with a lock (job_roads.h, lockJob).
template <class Record>
table::Rows<Record>& asRoadReads(Road road, table::Rows<Record>& rows) {
  if (!writesDriverLines(road)) rows.forUpdate();
  return rows;
}

const auto holding = [] { return table::eq(&Line::LINE_ROLE, ""); };

}  // namespace

bool lineHolds(const Line& line) { return line.LINE_ROLE.clip().empty(); }

std::string_view lineWord(const Line& line) {
  const std::string role = line.LINE_ROLE.clip();
  if (role.empty()) return {};
  if (role == kHandedOverFrom) return "Handed over";
  if (role == kMessageOnly) return "Message only";
  return "Not holding";
}

std::optional<std::string> lineWordOf(Road road, std::uint32_t jobNo, std::int16_t driver) {
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::DRIVER_CODE, driver));
  Line line;
  const table::RowRead r = asRoadReads(road, lines).first(line);
  if (r.failed) return std::nullopt;
  return r.found ? std::string(lineWord(line)) : std::string();
}

std::optional<bool> holdsJob(Road road, std::uint32_t jobNo, std::int16_t driver) {
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::DRIVER_CODE, driver) && holding());
  const table::RowRead r = asRoadReads(road, lines).exists();
  if (r.failed) return std::nullopt;
  return r.found;
}

std::optional<bool> anyDriverHoldsJob(Road road, std::uint32_t jobNo) {
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo) && holding());
  const table::RowRead r = asRoadReads(road, lines).exists();
  if (r.failed) return std::nullopt;
  return r.found;
}

std::optional<std::vector<std::int16_t>> holdersOf(Road road, std::uint32_t jobNo) {
  std::vector<std::int16_t> drivers;
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo) && holding()).orderBy(&Line::DRIVER_CODE);
  asRoadReads(road, lines);
  for (Line line; lines.next(line);) drivers.push_back(line.DRIVER_CODE);
  if (lines.failed()) return std::nullopt;
  return drivers;
}

LineGiven giveLine(std::uint32_t jobNo, std::int16_t driver, Date jobDate, const Decimal& revenue,
                   bool holdAgain) {
  // Added only when he has no line at all: a second line would count him twice in the split.
  db::Statement add;
  if (!add.run(
          "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, JOB_DATE, JOB_REVENUE) SELECT ?, ?, ?, ? FROM DUAL "
          "WHERE NOT EXISTS (SELECT 1 FROM inv_driv WHERE JOB_NO = ? AND DRIVER_CODE = ?)",
          {jobNo, static_cast<int>(driver), db::Param::textOrNull(jobDate.toSql()), revenue.toString(), jobNo,
           static_cast<int>(driver)}))
    return LineGiven::Failed;
  if (add.rowsAffected() == 1) return LineGiven::Added;
  if (!holdAgain) return LineGiven::AlreadyOn;
  const table::Changed again =
      table::updateWhere<Line>({table::set(&Line::LINE_ROLE, "")},
                               table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::DRIVER_CODE, driver) &&
                                   table::ne(&Line::LINE_ROLE, ""));
  if (!again) return LineGiven::Failed;
  return again.rows == 1 ? LineGiven::HoldsAgain : LineGiven::AlreadyOn;
}

table::Changed markNotHolding(std::uint32_t jobNo, std::int16_t driver, std::string_view role) {
  return table::updateWhere<Line>({table::set(&Line::LINE_ROLE, role)},
                                  table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::DRIVER_CODE, driver));
}

table::Changed removeLinesNotHolding(std::uint32_t jobNo, std::vector<std::int16_t>& removed) {
  removed.clear();
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo) && table::ne(&Line::LINE_ROLE, "")).orderBy(&Line::DRIVER_CODE);
  // A paid line is the record of that payment (last_holder.h): it stays.
  for (Line line; lines.next(line);)
    if (!linePaid(line.STATUS.clip())) removed.push_back(line.DRIVER_CODE);
  if (lines.failed()) return {};
  table::Changed all{true, 0};
  for (const std::int16_t driver : removed) {
    const table::Changed one =
        table::deleteWhere(table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::DRIVER_CODE, driver));
    if (!one) return one;
    all.rows += one.rows;
  }
  return all;
}

std::optional<DeviceRow> newestDeviceRow(Road road, std::uint32_t jobNo, std::int16_t driver) {
  table::Rows<Queue> rows;
  rows.where(table::eq(&Queue::JOB_NO, jobNo) && table::eq(&Queue::DRIVER, driver) &&
             table::in(&Queue::MSG_TYPE, {kJobMessage, kWithdrawal}))
      .orderBy(&Queue::REC_ID, table::Descending)
      .limit(1);
  Queue newest;
  const table::RowRead r = asRoadReads(road, rows).first(newest);
  if (r.failed) return std::nullopt;
  DeviceRow row;
  if (!r.found) return row;
  row.found = true;
  row.recId = newest.REC_ID;
  row.job = newest.MSG_TYPE.clip() == kJobMessage;
  row.sent = newest.MSG_SENT_FLAG == "Y" || !newest.MSG_STATUS.clip().empty();
  return row;
}

std::optional<std::uint32_t> jobRowToSendAgain(Road road, std::uint32_t jobNo) {
  const std::optional<std::vector<std::int16_t>> holders = holdersOf(road, jobNo);
  if (!holders) return std::nullopt;
  std::uint32_t oldest = 0;
  for (const std::int16_t driver : *holders) {
    const std::optional<DeviceRow> newest = newestDeviceRow(road, jobNo, driver);
    if (!newest) return std::nullopt;
    if (newest->found && newest->job && (oldest == 0 || newest->recId < oldest)) oldest = newest->recId;
  }
  return oldest;
}

std::optional<bool> deviceMayHaveJob(Road road, std::uint32_t jobNo, std::int16_t driver) {
  const std::optional<DeviceRow> newest = newestDeviceRow(road, jobNo, driver);
  if (!newest) return std::nullopt;
  return newest->found && newest->job;
}

std::optional<bool> deviceRowOutdated(Road road, std::uint32_t recId, std::uint32_t jobNo,
                                      std::int16_t driver, bool jobRow) {
  table::Rows<Queue> newer;
  newer.where(table::eq(&Queue::JOB_NO, jobNo) && table::eq(&Queue::DRIVER, driver) &&
              table::gt(&Queue::REC_ID, recId) &&
              (jobRow ? table::in(&Queue::MSG_TYPE, {kJobMessage, kWithdrawal})
                      : table::in(&Queue::MSG_TYPE, {kJobMessage})));
  const table::RowRead r = asRoadReads(road, newer).exists();
  if (r.failed) return std::nullopt;
  return r.found;
}

std::optional<bool> newerDeviceRowUnsent(Road road, std::uint32_t recId, std::uint32_t jobNo,
                                         std::int16_t driver) {
  table::Rows<Queue> newer;
  newer.where(table::eq(&Queue::JOB_NO, jobNo) && table::eq(&Queue::DRIVER, driver) &&
              table::gt(&Queue::REC_ID, recId) && table::in(&Queue::MSG_TYPE, {kJobMessage, kWithdrawal}) &&
              table::eq(&Queue::MSG_SENT_FLAG, "N"));
  const table::RowRead r = asRoadReads(road, newer).exists();
  if (r.failed) return std::nullopt;
  return r.found;
}

table::Changed resolveWithdrawal(std::uint32_t recId, std::uint32_t jobNo, std::int16_t driver) {
  const std::optional<bool> outdated = deviceRowOutdated(Road::DeviceReply, recId, jobNo, driver, false);
  if (!outdated) return {};
  const auto hisRowsOfTheJob = table::eq(&Queue::JOB_NO, jobNo) && table::eq(&Queue::DRIVER, driver) &&
                               table::le(&Queue::REC_ID, recId);
  if (*outdated) {
    // His job rows before it that never went go too: the newer one outdates them.
    const table::Changed unsent = table::deleteWhere(
        hisRowsOfTheJob && table::eq(&Queue::MSG_TYPE, kJobMessage) && table::eq(&Queue::MSG_SENT_FLAG, "N"));
    if (!unsent) return unsent;
    return table::deleteWhere(table::eq(&Queue::REC_ID, recId));
  }
  Queue previous;
  table::Rows<Queue> withdrawals;
  withdrawals
      .where(hisRowsOfTheJob && table::eq(&Queue::MSG_TYPE, kWithdrawal) && table::lt(&Queue::REC_ID, recId))
      .orderBy(&Queue::REC_ID, table::Descending);
  const table::RowRead withdrawnBefore = withdrawals.first(previous);
  if (withdrawnBefore.failed) return {};
  const auto sinceHisLastWithdrawal =
      hisRowsOfTheJob && table::gt(&Queue::REC_ID, withdrawnBefore.found ? previous.REC_ID : 0u);
  const auto jobRowsSince = sinceHisLastWithdrawal && table::eq(&Queue::MSG_TYPE, kJobMessage);
  // A job row of his since then that went to the device (sent, or reported on since it was
  // put back unsent): the device may have the job, and the withdrawal goes.
  const table::RowRead sent =
      table::Rows<Queue>().where(jobRowsSince && table::eq(&Queue::MSG_SENT_FLAG, "Y")).exists();
  const table::RowRead reported =
      table::Rows<Queue>().where(jobRowsSince && table::ne(&Queue::MSG_STATUS, "")).exists();
  const table::RowRead waiting =
      table::Rows<Queue>().where(jobRowsSince && table::eq(&Queue::MSG_SENT_FLAG, "N")).exists();
  if (sent.failed || reported.failed || waiting.failed) return {};
  const bool neverSent = waiting.found && !sent.found && !reported.found;
  if (neverSent) return table::deleteWhere(sinceHisLastWithdrawal);
  // His older rows that never went go; those that went stay (never sent again, being older
  // than the withdrawal) until the withdrawal goes (withdrawalGoes): should it be outdated
  // before that, they still tell a later withdrawal that his device may have the job.
  return table::deleteWhere(hisRowsOfTheJob && table::ne(&Queue::MSG_TYPE, kWithdrawal) &&
                            table::eq(&Queue::MSG_SENT_FLAG, "N") && table::eq(&Queue::MSG_STATUS, ""));
}

table::Changed withdrawalGoes(std::uint32_t recId, std::uint32_t jobNo, std::int16_t driver) {
  return table::deleteWhere(table::eq(&Queue::JOB_NO, jobNo) && table::eq(&Queue::DRIVER, driver) &&
                            table::lt(&Queue::REC_ID, recId) && table::ne(&Queue::MSG_TYPE, kWithdrawal));
}

}  // namespace vok::jobrules
