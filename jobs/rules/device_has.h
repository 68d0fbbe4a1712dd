#pragma once
// What each driver's device may have of a job, and the out-queue rows that tell it (the
// model: docs/architecture.md, "Who holds a job"). Whether his device may have the job is
// a recorded fact (MDTJOB): set when a job row of it goes to his device, on every road's
// send step; removed when his withdrawal of it goes; set again when that withdrawal comes
// back unsent. Resetting, closing or purging queue rows leaves it as it is, so every
// decision to send, close or resolve a withdrawal asks it, never the rows that are left.
//
// Read as `road` reads under the job's lock (job_roads.h, lockJob): the desk and the
// office plainly, every other road with a lock.
#include <cstdint>
#include <optional>
#include <vector>

#include "jobs/rules/job_roads.h"
#include "platform/table/row_query.h"

namespace vok::jobrules {

// A job row of the job went to `driver`'s device (handed to the gateway or the fleet
// link): his device may have it. A step of the send step's work.
table::Changed jobRowWent(std::uint32_t jobNo, std::int16_t driver);

// His withdrawal of the job that went was not taken (reported unreachable before his
// device confirmed it, or refused by the fleet link): his device may still have the job.
table::Changed withdrawalCameBack(std::uint32_t jobNo, std::int16_t driver);

// Whether `driver`'s device may have the job: a job row of it went to his device since
// his last withdrawal of it went. nullopt when the read failed.
std::optional<bool> deviceMayHaveJob(Road road, std::uint32_t jobNo, std::int16_t driver);

// Whether `driver`, who no longer holds the job (or is being taken off it), is owed a
// withdrawal: his newest device row of it is a job row (gone or still to go), or his device
// may have the job; not while a withdrawal of his for it waits to be sent. nullopt when a
// read failed.
std::optional<bool> owesWithdrawal(Road road, std::uint32_t jobNo, std::int16_t driver);

// The drivers whose device may still answer about the job: it may have it, or a withdrawal
// of his for it is still queued or unconfirmed. nullopt when a read failed.
std::optional<std::vector<std::int16_t>> devicesThatMayAnswer(Road road, std::uint32_t jobNo);

// A driver's newest device row ("JOB" or "UNALLOCATE", by REC_ID) for the job.
struct DeviceRow {
  bool found = false;
  std::uint32_t recId = 0;
  bool job = false;   // a job row; otherwise a withdrawal
  bool sent = false;  // sent at least once (MSG_SENT_FLAG 'Y', or reported on since)
};
std::optional<DeviceRow> newestDeviceRow(Road road, std::uint32_t jobNo, std::int16_t driver);

// The job row the job form sends again when the job changes: the oldest of the job rows
// that are the newest device row of a driver who holds the job (0: none). Another row of the
// job (outdated, or of a driver who no longer holds it) is never sent again. nullopt when a
// read failed.
std::optional<std::uint32_t> jobRowToSendAgain(Road road, std::uint32_t jobNo);

// The operator's "Resend Job to Driver": the job rows that go again (each holder's newest
// device row, when it is a job row) and whether `driver`, the board's driver, holds the job
// without a job row of his to send again (he is then given one by the one writer).
struct JobResend {
  std::vector<std::uint32_t> rows;
  bool holds = false;     // the board's driver holds the job
  bool needsRow = false;  // ... and his newest device row of it is not a job row
};
std::optional<JobResend> jobResend(Road road, std::uint32_t jobNo, std::int16_t driver);

// Whether the device row `recId` of `driver` for the job is outdated: a newer job row of
// his, or (for a job row, `jobRow`) a newer withdrawal of his, exists. nullopt when the
// read failed.
std::optional<bool> deviceRowOutdated(Road road, std::uint32_t recId, std::uint32_t jobNo,
                                      std::int16_t driver, bool jobRow);

// A withdrawal `recId` of `driver` for the job, still to be sent, as the send step
// resolves it before sending (the caller holds the row):
// - outdated by a newer job row of his (allocated to him again since): it goes unsent with
//   his older job rows, and that job row stands; whether his device may have the job stays
//   recorded for his next withdrawal;
// - his device may have the job (deviceMayHaveJob): his older rows of the job but his
//   withdrawals go, never sent, and the withdrawal is sent;
// - otherwise his device never had the job: the withdrawal goes unsent, with his job rows
//   since his previous withdrawal of the job, which never went.
// Older is by row id, the order the desk wrote them (never by the writers' clocks).
table::Changed resolveWithdrawal(std::uint32_t recId, std::uint32_t jobNo, std::int16_t driver);

// The withdrawal `recId` of `driver` for the job went to his device: his older rows of the
// job but his withdrawals, which it withdraws, go, and his device no longer has the job. A
// step of the send step's work.
table::Changed withdrawalGoes(std::uint32_t recId, std::uint32_t jobNo, std::int16_t driver);

}  // namespace vok::jobrules
