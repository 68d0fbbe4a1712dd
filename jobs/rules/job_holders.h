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
//   line marked 'M' (he was sent a message, not the job). Neither holds, and nothing turns
//   such a line back. A line taken off (un-allocation, give-back, the line form's delete)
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
//   sent or sent again and never gives a job back; it is closed (deleted).
// - Each driver's rows are sent in REC_ID order, whatever the batch; only the device's
//   log-on control rows (stamped 2008-01-01) go before his older rows.
//
// Invariants, true after every unit of work of every road, at every stage:
// 1. A job in operations with a despatch stamp has a holder. A job that nobody holds has no
//    despatch stamp: it is on the despatchers' board (booked, or given back "Unreachable"
//    and pre-allocated to the driver whose device could not be reached).
// 2. Once the queue is drained (every row sent, every report in), each device's last message
//    about a job is the job exactly when its driver holds the job and his newest device row
//    of it is a job row; otherwise its last message is the withdrawal, or it never got the
//    job.
// 3. A driver who stops holding a job (taken off, handed over from, given back, his line
//    deleted on the line form) is sent one withdrawal when his device has or may have the
//    job (his newest device row is a job row that was sent, or is still to be sent), and
//    none when it never got it (a job row still unsent goes with the withdrawal). A
//    withdrawal is sent once: sent again only while unconfirmed and not outdated.
// 4. No job row of a holder that is his newest device row is deleted or closed unsent;
//    only a newer row of the desk for him, his line's removal, or the job's completion ends it.
// 5. A reply acts on its own driver's rows only. A progress reply (accepted, picked up,
//    delivered) naming a driver who does not hold the job is refused. A confirmation ("In
//    PDA") of a job row whose driver no longer holds the job, and that no newer row of his
//    outdates, queues his withdrawal. A report on a row not sent yet changes nothing.
// 6. A holder's job row reported unreachable past the limit (or never confirmed, tarnCon)
//    gives the job back unless it is delivered, in accounts or billed: his line goes; when
//    another driver holds the job only the line goes; otherwise despatch and acceptance are
//    cleared, the job is pre-allocated to him with the class "Unreachable" and its pick-up,
//    when one was recorded, stays. His withdrawal is queued when his row had been sent.
// 7. Taking the last holder off a job clears its despatch, acceptance, pick-up and
//    delivery times and POD name (and its legs'), and the lines left (drivers who do not
//    hold it) go with it; while another driver holds the job its times stay.
// 8. The lines' revenue sums to the job's charge.
//
// Read as `road` reads under the job's lock (lockJob, writesDriverLines): the desk and
// the office plainly, every other road with a lock, as committed when it is granted.
#include <cstdint>
#include <optional>

#include "jobs/rules/job_roads.h"

namespace vok::jobrules {

// Whether `driver`, whose line is on the job, holds it; nullopt when a read failed.
std::optional<bool> holdsJob(Road road, std::uint32_t jobNo, std::int16_t driver, bool devicesInUse);

// Whether any driver with a line on the job holds it; nullopt when a read failed.
std::optional<bool> anyDriverHoldsJob(Road road, std::uint32_t jobNo, bool devicesInUse);

}  // namespace vok::jobrules
