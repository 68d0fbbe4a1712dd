/*
 * Works out from two tables what a driver's device may have of a job: MDTJOB holds the recorded
 * fact, MDTXOUT the queued job rows and withdrawals, where a higher REC_ID means newer. The
 * questions answer nullopt when a read fails, so a failure is never taken for "no". A withdrawal
 * is resolved before it is sent; when it goes, the fact is removed, and when it comes back, the
 * fact is recorded again.
 */
#include "jobs/rules/device_has.h"

#include <algorithm>

#include "dictionary/reads/mdtjob.h"
#include "dictionary/reads/mdtxout.h"
#include "jobs/rules/job_holders.h"
#include "platform/table/levels.h"

namespace vok::jobrules {

namespace {

using Fact = dict::MDTJOB_Record;
using Queue = dict::MDTXOUT_Record;

// The out-queue's job message and withdrawal (jobs/despatch/devices/device_queue.h).
constexpr std::string_view kJobMessage = "JOB";
constexpr std::string_view kWithdrawal = "UNALLOCATE";

// Sets the lock on the caller's own query and returns that same object, so it must come before the
// first read; devicesThatMayAnswer relies on this when it ignores the result.
template <class Record>
table::Rows<Record>& readAsRoad(Road road, table::Rows<Record>& rows) {
  if (!writesDriverLines(road)) rows.forUpdate();
  return rows;
}

table::Where<Fact> factOf(std::uint32_t jobNo, std::int16_t driver) {
  return table::eq(&Fact::JOB_NO, jobNo) && table::eq(&Fact::DRIVER_CODE, driver);
}

// Leaves exactly one fact per job and driver, however often it is called. A fact already there
// gives done without a row counted; a new one, or one another server added between the check and
// the add, gives done with one row.
table::Changed recordMayHave(std::uint32_t jobNo, std::int16_t driver) {
  table::Changed done;
  const table::RowRead there = table::Rows<Fact>().where(factOf(jobNo, driver)).forUpdate().exists();
  if (there.failed) return done;
  done.done = true;
  if (there.found) return done;
  // MDTJOB is the table's shared record buffer: whatever it held is lost here, and clearing it
  // keeps old values out of the new row.
  MDTJOB = Fact{};
  MDTJOB.JOB_NO = jobNo;
  MDTJOB.DRIVER_CODE = driver;
  // Another copy of the server may have recorded it meanwhile: it is recorded either way.
  done.done = ACCESS_MDTJOB.addIfAbsent() == Level::Benign ||
              ACCESS_MDTJOB.errorCode() == table::errcode::DuplicateKey;
  done.rows = done.done ? 1 : 0;
  return done;
}

}  // namespace

table::Changed jobRowWent(std::uint32_t jobNo, std::int16_t driver) { return recordMayHave(jobNo, driver); }

table::Changed withdrawalCameBack(std::uint32_t jobNo, std::int16_t driver) {
  return recordMayHave(jobNo, driver);
}

std::optional<bool> deviceMayHaveJob(Road road, std::uint32_t jobNo, std::int16_t driver) {
  table::Rows<Fact> facts;
  facts.where(factOf(jobNo, driver));
  const table::RowRead r = readAsRoad(road, facts).exists();
  if (r.failed) return std::nullopt;
  return r.found;
}

// The newest queue row is asked first, the recorded fact last. The fact decides when there is no
// row or the newest is a withdrawal already sent: after one that went the answer is false, after
// one that came back it is true.
std::optional<bool> owesWithdrawal(Road road, std::uint32_t jobNo, std::int16_t driver) {
  const std::optional<DeviceRow> newest = newestDeviceRow(road, jobNo, driver);
  if (!newest) return std::nullopt;
  if (newest->found && !newest->job && !newest->sent) return false;  // his withdrawal waits to go
  if (newest->found && newest->job) return true;                     // a job row of his still to go, or gone
  return deviceMayHaveJob(road, jobNo, driver);
}

std::optional<std::vector<std::int16_t>> devicesThatMayAnswer(Road road, std::uint32_t jobNo) {
  std::vector<std::int16_t> drivers;
  table::Rows<Fact> facts;
  facts.where(table::eq(&Fact::JOB_NO, jobNo));
  readAsRoad(road, facts);
  for (Fact f; facts.next(f);) drivers.push_back(f.DRIVER_CODE);
  if (facts.failed()) return std::nullopt;
  table::Rows<Queue> withdrawals;
  withdrawals.where(table::eq(&Queue::JOB_NO, jobNo) && table::eq(&Queue::MSG_TYPE, kWithdrawal));
  readAsRoad(road, withdrawals);
  for (Queue w; withdrawals.next(w);) drivers.push_back(w.DRIVER);
  if (withdrawals.failed()) return std::nullopt;
  // A driver can come from both tables or have several withdrawals; unique drops only neighbours,
  // so the sort must come first: 7, 3, 7 becomes 3, 7.
  std::sort(drivers.begin(), drivers.end());
  drivers.erase(std::unique(drivers.begin(), drivers.end()), drivers.end());
  return drivers;
}

std::optional<DeviceRow> newestDeviceRow(Road road, std::uint32_t jobNo, std::int16_t driver) {
  table::Rows<Queue> rows;
  rows.where(table::eq(&Queue::JOB_NO, jobNo) && table::eq(&Queue::DRIVER, driver) &&
             table::in(&Queue::MSG_TYPE, {kJobMessage, kWithdrawal}))
      .orderBy(&Queue::REC_ID, table::Descending)
      .limit(1);
  Queue newest;
  const table::RowRead r = readAsRoad(road, rows).first(newest);
  if (r.failed) return std::nullopt;
  DeviceRow row;
  if (!r.found) return row;
  row.found = true;
  row.recId = newest.REC_ID;
  row.job = newest.MSG_TYPE.clip() == kJobMessage;
  // A row whose flag is "N" but whose MSG_STATUS is filled still counts as sent, so owesWithdrawal
  // does not take it for one waiting to go.
  row.sent = newest.MSG_SENT_FLAG == "Y" || !newest.MSG_STATUS.clip().empty();
  return row;
}

std::optional<std::uint32_t> jobRowToSendAgain(Road road, std::uint32_t jobNo) {
  const std::optional<std::vector<std::int16_t>> holders = holdersOf(road, jobNo);
  if (!holders) return std::nullopt;
  // 0 stands for "none yet": with newest job rows 41 and 38 the result is 38, and a holder whose
  // newest row is a withdrawal adds nothing.
  std::uint32_t oldest = 0;
  for (const std::int16_t driver : *holders) {
    const std::optional<DeviceRow> newest = newestDeviceRow(road, jobNo, driver);
    if (!newest) return std::nullopt;
    if (newest->found && newest->job && (oldest == 0 || newest->recId < oldest)) oldest = newest->recId;
  }
  return oldest;
}

// With holders 5 (newest a job row, 41) and 9 (newest a withdrawal), asking for driver 9 gives
// rows {41}, holds and needsRow both true. For a driver who is not a holder both stay false.
std::optional<JobResend> jobResend(Road road, std::uint32_t jobNo, std::int16_t driver) {
  const std::optional<std::vector<std::int16_t>> holders = holdersOf(road, jobNo);
  if (!holders) return std::nullopt;
  JobResend resend;
  for (const std::int16_t holder : *holders) {
    const std::optional<DeviceRow> newest = newestDeviceRow(road, jobNo, holder);
    if (!newest) return std::nullopt;
    const bool current = newest->found && newest->job;
    if (current) resend.rows.push_back(newest->recId);
    if (holder == driver) {
      resend.holds = true;
      resend.needsRow = !current;
    }
  }
  return resend;
}

std::optional<bool> deviceRowOutdated(Road road, std::uint32_t recId, std::uint32_t jobNo,
                                      std::int16_t driver, bool jobRow) {
  table::Rows<Queue> newer;
  newer.where(table::eq(&Queue::JOB_NO, jobNo) && table::eq(&Queue::DRIVER, driver) &&
              table::gt(&Queue::REC_ID, recId) &&
              (jobRow ? table::in(&Queue::MSG_TYPE, {kJobMessage, kWithdrawal})
                      : table::in(&Queue::MSG_TYPE, {kJobMessage})));
  const table::RowRead r = readAsRoad(road, newer).exists();
  if (r.failed) return std::nullopt;
  return r.found;
}

// Only when the device may have the job, and no newer job row exists, does row `recId` stay in the
// queue to be sent; in the other two cases it is deleted here.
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
  const std::optional<bool> mayHave = deviceMayHaveJob(Road::DeviceReply, jobNo, driver);
  if (!mayHave) return {};
  if (*mayHave) {
    // His older rows still to go, withdrawals too (this one does what they would), never
    // go; those that went stay until the withdrawal goes (withdrawalGoes).
    return table::deleteWhere(hisRowsOfTheJob && table::lt(&Queue::REC_ID, recId) &&
                              table::eq(&Queue::MSG_SENT_FLAG, "N") && table::eq(&Queue::MSG_STATUS, ""));
  }
  // His device never had the job since his previous withdrawal went: the rows since that
  // one never went, and go with this one. That earlier withdrawal, sent or not, stands
  // until his device confirms it.
  Queue previous;
  table::Rows<Queue> withdrawals;
  withdrawals
      .where(hisRowsOfTheJob && table::eq(&Queue::MSG_TYPE, kWithdrawal) && table::lt(&Queue::REC_ID, recId))
      .orderBy(&Queue::REC_ID, table::Descending);
  const table::RowRead withdrawnBefore = withdrawals.first(previous);
  if (withdrawnBefore.failed) return {};
  // The upper bound includes the withdrawal itself. With an earlier withdrawal 10, a job row 12
  // and this one 15, rows 12 and 15 go and 10 stays; with no earlier one the bound is 0 and all
  // his rows up to 15 go.
  return table::deleteWhere(hisRowsOfTheJob &&
                            table::gt(&Queue::REC_ID, withdrawnBefore.found ? previous.REC_ID : 0u));
}

table::Changed withdrawalGoes(std::uint32_t recId, std::uint32_t jobNo, std::int16_t driver) {
  const table::Changed older =
      table::deleteWhere(table::eq(&Queue::JOB_NO, jobNo) && table::eq(&Queue::DRIVER, driver) &&
                         table::lt(&Queue::REC_ID, recId) && table::ne(&Queue::MSG_TYPE, kWithdrawal));
  // The fact is removed only once the older rows are gone; if that delete fails, the device still
  // counts as having the job.
  if (!older) return older;
  return table::deleteWhere(factOf(jobNo, driver));
}

}  // namespace vok::jobrules
