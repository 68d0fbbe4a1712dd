#pragma once
// Rows of the device message out-queue (MDTXOUT): everything the office wants a driver's
// handheld device to receive. The device message servers send the unsent rows in the
// order of their row id (the device's log-on rows first) and mark them sent; the office
// only adds rows,
// and moves a job's rows back to unsent when the job is to be sent again.
//
// Two kinds of writer exist. The record writers (allocation, pre-allocation,
// un-allocation, hand-over, device clearing and withdrawal) add a row through the
// thread's MDTXOUT buffer only while devices are in use (GLO.MDT_SYSTEM 'Y') and the
// current driver works with one (DRV.MDT_FLAG 'Y'); otherwise their caller's work goes
// on without a row. The operator's messages are SQL inserts that only need a current
// driver with a device type, which their windows check first.
//
// Who holds a job (the one model; jobrules::holdsJob, jobs/rules/job_holders.h, answers it
// for every road).
//
// Definitions.
// - A driver *holds* a job when his driver line (INV_DRIV) is on it and the line's
//   LINE_ROLE is blank. Allocation, the pre-allocation run, the office's driver line form,
//   the imports and portals, and a hand-over's new driver ("After Pickup", "Before Pickup")
//   write lines that hold. A hand-over marks the line of the driver handed over from 'H'
//   (he stays on the job for his share); a "Message Only" hand-over adds the new driver's
//   line marked 'M' (he was sent a message, not the job). Neither holds until the desk gives
//   him the job again (allocation, the pre-allocation run, a hand-over to him other than
//   "Message Only"): that line then holds again, so his share is counted once (giveLine).
//   A line taken off (un-allocation, give-back, the line form's delete)
//   holds nothing. Holding never depends on the out-queue: after "Remove Job from MDT only"
//   the driver still holds the job; a driver without a device, or any driver while devices
//   are not in use, holds by his line the same way.
// - A job with no despatch stamp counts as despatched when a driver holds it; the line of a
//   driver who does not hold it despatches nothing (jobrules::stageOf).
// - A driver's *device rows* for a job are his out-queue rows of it of type "JOB" and
//   "UNALLOCATE", ordered by REC_ID (the order the desk wrote them, whatever the writers'
//   clocks); his *newest* one says whether his device is to have the job. A row is
//   *outdated* when a newer device row of the same driver and job exists: a job row by a
//   newer job row or withdrawal, a withdrawal by a newer job row. An outdated row is never
//   sent or sent again and never gives a job back; it is closed (deleted), except a job row
//   that went to his device while a newer device row of his is still to be sent: it stays,
//   not sent again, so that a withdrawal of that newer row still sees that his device may
//   have the job.
// - Each driver's rows are sent in REC_ID order, whatever the batch; only the device's
//   log-on control rows (stamped 2008-01-01) go before his older rows.
//
// Invariants, true after every unit of work of every road, at every stage:
// 1. A job in operations, not delivered, with a despatch stamp has a holder. Such a job
//    that nobody holds has no despatch stamp: it is on the despatchers' board (booked, or
//    given back "Unreachable" and pre-allocated to the driver whose device could not be
//    reached). A delivered job keeps its stamps when its last holder goes.
// 2. Once the queue is drained (every row sent, every report in), each device's last message
//    about a job is the job exactly when its driver holds the job and his newest device row
//    of it is a job row; otherwise its last message is the withdrawal, or it never got the
//    job.
// 3. A driver who stops holding a job (taken off, handed over from, given back, his line
//    deleted on the line form) is sent one withdrawal, unless his newest device row for it
//    is a withdrawal already (handed over from, "Remove Job from MDT only") or, given
//    back, his job row was never sent; a job row still unsent goes with its withdrawal,
//    neither sent. A withdrawal is sent once: sent again only while unconfirmed and not
//    outdated.
// 4. No job row of a holder that is his newest device row is deleted or closed unsent;
//    only a newer row of the desk for him, his line's removal, or the job's completion ends it.
// 5. A reply acts on its own driver's rows only (one that names no driver, and the fleet's
//    job status packets, act on the rows of the drivers who hold the job). A progress
//    reply (accepted, picked up, delivered) naming a driver who does not hold the job is
//    refused. A confirmation ("In PDA") of a job row whose driver no longer holds the job,
//    and that no newer row of his outdates, queues his withdrawal. A report on a row not
//    sent yet changes nothing.
// 6. A holder's job row reported unreachable past the limit (or never confirmed, tarnCon)
//    gives the job back unless it is delivered, in accounts or billed: his line goes; when
//    another driver holds the job only the line goes; otherwise the job is left as 7 says
//    and pre-allocated to him with the class "Unreachable". His withdrawal is queued when
//    his row had been sent.
// 7. The last holder's going leaves the job as its stage says (jobrules::lastHolderGoes,
//    jobs/rules/last_holder.h): waiting for its pick-up, back on the board with its times
//    cleared and the unpaid lines left (drivers who do not hold it) gone; picked up, back
//    on the board with its pick-up and those lines; delivered, in accounts or billed, every
//    stamp and line kept. A paid line is never deleted. While another driver holds the job
//    its times stay.
// 8. The lines' revenue is the desk's split of the job's charge: each fixed percentage of
//    the whole charge first, the rest shared equally by the other lines, rounded to cents
//    together (so the lines sum to the charge unless every line has a fixed percentage and
//    they add up to less than 100).
// tests/service/holding_model.h checks exactly these (docs/architecture.md, "Who
// holds a job").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/date_time.h"
#include "platform/db/param.h"
#include "platform/table/row_read.h"

namespace vok::jobs {

// Message types the office writes.
inline constexpr std::string_view kDeviceJob = "JOB";
inline constexpr std::string_view kDeviceUnallocate = "UNALLOCATE";
inline constexpr std::string_view kDeviceMessage = "MESSAGE";
inline constexpr std::string_view kDeviceResend = "RESEND";
inline constexpr std::string_view kDeviceResendImages = "RESEND IMG";
inline constexpr std::string_view kDeviceTimeSync = "SYSTEM";
inline constexpr std::string_view kDeviceVersionRequest = "PDAVERSION";
inline constexpr std::string_view kDeviceClear = "CLEARMDT";
// A device's reply that the servers could not apply after repeated tries: a row never
// sent, shown on the queue monitor, whose XREF_NO names the reply kept in WS_MESSAGE_IN.
// The servers pass that reply by while the row exists; deleting the row lets them try it
// again.
inline constexpr std::string_view kDeviceReplySetAside = "REPLY";

// What a "CLEARMDT" row asks of the device: every job, the completed jobs up to the
// row's JOB_DATE, or (the word written when the operator chose neither) completed jobs.
inline constexpr std::string_view kClearAllDatabase = "ClearAllDatabase";
inline constexpr std::string_view kClearPartialDelete = "PartialDelete";
inline constexpr std::string_view kClearCompletedJobs = "CompletedJobs";

// Clears the thread's MDTXOUT buffer and sets what every new row carries: unsent ('N'),
// blank status, created today at the current clock, for `driver`, of `type`, sent by
// the operator (GLO.LOGIN_ID). The database numbers REC_ID when the row is added.
void primeDeviceRow(std::int16_t driver, std::string_view type);

// Adds the buffer as it stands (a plain add, without the table's field rules); false
// when the database refused it.
bool addDeviceRow();

// Queues a request that `driver`'s device report its software version: a cleared row
// with no device id, job 0, no data and blank status text. False when it was not added.
bool queueDeviceVersionRequest(std::int16_t driver);

// Reads the current (not departed) driver `driver` into DRIVFILE. Not found when there is
// none or the read was refused (`failed` tells which); DRIVFILE is then cleared
// (DRV.MDT_FLAG blank), so no record writer queues a row for the driver.
table::RowRead readCurrentDriver(std::int16_t driver);

// Reads the driver (readCurrentDriver) and tells whether record writers queue rows for
// them: devices in use (GLO.MDT_SYSTEM 'Y') and the driver works with one.
bool driverTakesDeviceRows(std::int16_t driver);

// What a record writer did.
enum class DeviceRow {
  Added,
  NotWanted,  // devices not in use, or the driver has left, is unknown or has no device
  Failed,     // the database refused the add
};

// Record writers. Each reads the driver first (driverTakesDeviceRows), builds its row
// on a cleared buffer with the driver's device id, and adds it.
//
// ALLOCATEJOB, PREALLOCATEJOB, ADDNEWDRIVERTOJOB: the job for the driver's device, "Job
// not sent", with the job's date and time ready; allocation passes the data "NEW".
DeviceRow queueJobToDevice(std::int16_t driver, std::uint32_t jobNo, Date jobDate, Time timeReady,
                           std::string_view data = {});
// ADDNEWDRIVERTOJOB, hand-over kind "Message Only": the new driver's job row carried as
// a "MESSAGE" with the typed hand-over message.
DeviceRow queueHandOverMessage(std::int16_t driver, std::uint32_t jobNo, Date jobDate, Time timeReady,
                               std::string_view message);
// Un-allocation, hand-over (the driver giving the job away), REMOVEJOBFROMMDTONLY: take
// the job off the driver's device, "Unallocate not sent".
DeviceRow queueUnallocate(std::int16_t driver, std::uint32_t jobNo);
// The device servers: a withdrawal for a device that has or may have a job its driver no
// longer holds (its confirmation came after he was taken off, or the job was given back),
// "Unallocate not sent", sent by "SYSTEM". Written for a current driver with a device
// whatever the server's GLO holds: a server that has his job row sends to devices.
DeviceRow queueServerWithdrawal(std::int16_t driver, std::uint32_t jobNo);
// CLEARDRIVERMDT: clear the device's jobs, "Clear jobs", job 0, JOB_DATE the date up to
// which completed jobs go, the option word as data, blank-padded to 20 characters.
DeviceRow queueClearDevice(std::int16_t driver, Date clearUpTo, std::string_view option);

// A statement sent for the operator's windows: whether it ran, and its text with the
// values written in, for the "SQL error in statement: " message.
struct DeviceSql {
  bool ok = false;
  std::string statement;
};

// The text of `sql` with each `?` replaced by its value as SQL would read it (numbers
// as digits, texts in single quotes with quotes and backslashes escaped, NULL). For
// messages only: statements always go out with bound values.
std::string statementText(std::string_view sql, const std::vector<db::Param>& params);

// The operator's SQL writers (SendDriverMessage, RequestJobData, ResendJobToDriver):
// one unsent row of `type` for `driver` with the device id `mdtId`, job `jobNo` (0 =
// none) and `data`, trailing blanks removed from the texts; created now (whole seconds).
DeviceSql insertDeviceMessage(std::int16_t driver, std::string_view mdtId, std::string_view type,
                              std::uint32_t jobNo, std::string_view data);
// SendTimeSyncMsg: a "SYSTEM" row without a job number, stamped 00:00:02 of today, so
// that the servers send it before every row of the day written later.
DeviceSql insertTimeSync(std::int16_t driver, std::string_view mdtId);

// True when job `jobNo` has a "JOB" row in the queue (false also when the read failed).
bool jobHasDeviceJobRow(std::uint32_t jobNo);
// ResendJobToDriver: every "JOB" row of the job, whatever its driver, becomes unsent
// again with blank status. No row is added.
DeviceSql resendJobRows(std::uint32_t jobNo);
// The job forms, after a change of a job already sent: the job's first "JOB" row becomes
// unsent again with the job's current date and time ready. False when the job has no
// such row or the update failed.
bool requeueChangedJob(std::uint32_t jobNo, Date jobDate, Time timeReady);

// RequestJobData: the leg asked for as the data of a "RESEND" row: 'A' all legs (empty);
// '1' and '2' the first and second leg; any other choice the typed leg number, three
// digits with leading zeros, empty (all legs) when 0.
std::string resendLegData(char legChoice, int legNo);
// RequestJobData: "RESEND IMG" for images and photographs ('I'), else "RESEND".
std::string_view resendType(char dataType);

}  // namespace vok::jobs
