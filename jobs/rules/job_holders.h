#pragma once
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
//
// Read as `road` reads under the job's lock (lockJob, writesDriverLines): the desk and
// the office plainly, every other road with a lock, as committed when it is granted.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/tables/inv_driv.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"

namespace vok::jobrules {

// The roles of a driver line that does not hold its job (INV_DRIV.LINE_ROLE); blank holds.
inline constexpr std::string_view kHandedOverFrom = "H";
inline constexpr std::string_view kMessageOnly = "M";

// Whether `line` is one that holds its job (a line the job form has, stored or not).
bool lineHolds(const dict::INV_DRIV_Record& line);

// A despatcher's word for a line that does not hold its job ("Handed over", "Message
// only"); "" for a line that holds it.
std::string_view lineWord(const dict::INV_DRIV_Record& line);

// The same for `driver`'s line on the job, read ("" when he has none); nullopt when the
// read failed.
std::optional<std::string> lineWordOf(Road road, std::uint32_t jobNo, std::int16_t driver);

// Whether `driver` holds the job (his line is on it and holds); nullopt when a read failed.
std::optional<bool> holdsJob(Road road, std::uint32_t jobNo, std::int16_t driver);

// Whether any driver holds the job; nullopt when a read failed.
std::optional<bool> anyDriverHoldsJob(Road road, std::uint32_t jobNo);

// The drivers who hold the job, by driver code; nullopt when a read failed.
std::optional<std::vector<std::int16_t>> holdersOf(Road road, std::uint32_t jobNo);

// What giving a driver a line on the job did (giveLine).
enum class LineGiven { Added, HoldsAgain, AlreadyOn, Failed };

// The desk gives `driver` the held job (allocation, the pre-allocation run, a hand-over to
// him): a new line that holds it (`revenue` until the caller splits the charge again), or,
// with `holdAgain`, his line that held nothing (handed over from, sent a message only)
// made to hold again. A line of his that holds the job already, or any line of his without
// `holdAgain` (a "Message Only" hand-over), is AlreadyOn and changes nothing. A step of the
// caller's work.
LineGiven giveLine(std::uint32_t jobNo, std::int16_t driver, Date jobDate, const Decimal& revenue,
                   bool holdAgain);

// The desk's hand-over: `driver`'s line no longer holds the job (`role` kHandedOverFrom or
// kMessageOnly). A step of the caller's work on the held job.
table::Changed markNotHolding(std::uint32_t jobNo, std::int16_t driver, std::string_view role);

// The lines of the drivers who do not hold the job deleted (a cancellation), but a paid
// one (last_holder.h); `removed` gets their drivers.
table::Changed removeLinesNotHolding(std::uint32_t jobNo, std::vector<std::int16_t>& removed);

// A driver's newest device row ("JOB" or "UNALLOCATE", by REC_ID) for the job, read as
// `road` reads under the job's lock.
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

// Whether his device has or may have the job: his newest device row is a job row (sent, or
// still to be sent); nullopt when a read failed.
std::optional<bool> deviceMayHaveJob(Road road, std::uint32_t jobNo, std::int16_t driver);

// Whether the device row `recId` of `driver` for the job is outdated: a newer job row of
// his, or (for a job row, `jobRow`) a newer withdrawal of his, exists. nullopt when the
// read failed.
std::optional<bool> deviceRowOutdated(Road road, std::uint32_t recId, std::uint32_t jobNo,
                                      std::int16_t driver, bool jobRow);

// Whether a device row of `driver` for the job newer than `recId` is still to be sent.
// His job row that went to his device is kept, not closed, while it is: it is what tells
// the send step that his device may have the job, should that newer row be withdrawn
// before it goes (resolveWithdrawal). nullopt when the read failed.
std::optional<bool> newerDeviceRowUnsent(Road road, std::uint32_t recId, std::uint32_t jobNo,
                                         std::int16_t driver);

// A withdrawal `recId` of `driver` for the job, still to be sent, as the send step
// resolves it before sending (the caller holds the row):
// - outdated by a newer job row of his (allocated to him again since): it goes unsent with
//   his older job rows never sent, and that job row stands (his older rows that went stay:
//   a later withdrawal still sees that his device may have the job);
// - his job rows since his previous withdrawal of the job all still unsent: they go with it
//   (and the rows between), and the device never hears of the job. His previous
//   withdrawal, sent or not, stands until his device confirms it, so only the rows after
//   it go;
// - otherwise (one went to the device) his older rows of the job that never went go and the
//   withdrawal is sent. His older rows that went stay, never sent again, until the
//   withdrawal goes (withdrawalGoes): should it be outdated before that, they still tell a
//   later withdrawal that his device may have the job.
// Older is by row id, the order the desk wrote them (never by the writers' clocks).
table::Changed resolveWithdrawal(std::uint32_t recId, std::uint32_t jobNo, std::int16_t driver);

// The withdrawal `recId` of `driver` for the job marked sent: his older rows of the job but
// his withdrawals, which it withdraws, go. A step of the send step's work.
table::Changed withdrawalGoes(std::uint32_t recId, std::uint32_t jobNo, std::int16_t driver);

}  // namespace vok::jobrules
