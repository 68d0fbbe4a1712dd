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
// Which driver is to have a job on his device, what his device may have of it and which
// rows are outdated is the job rules' model, written once in docs/architecture.md ("Who
// holds a job") and answered by jobs/rules/job_holders.h and jobs/rules/device_has.h.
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

// ResendJobToDriver: the job rows `recIds` (the holders' current ones, as the job rules
// choose them: jobrules::jobResend) become unsent again with blank status. A step of the
// caller's work.
bool resendJobRows(const std::vector<std::uint32_t>& recIds);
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
