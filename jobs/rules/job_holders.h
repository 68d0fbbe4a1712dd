#pragma once
// Who holds a job: a driver whose line is on it and whose device has the job or will get
// it, so that somebody will do it.
//
// His current message for the job is the newest, by row id (the order the desk wrote
// them), of his job messages ("JOB") and withdrawals ("UNALLOCATE") in the out-queue: a
// job message, waiting, sent, confirmed or accepted, holds; a withdrawal (taken off, or
// handed over from, who stays on the job only for his share) does not. A driver with
// neither holds by his line alone only when he works without a device, so that nothing
// is ever sent to him: a driver with a device who was only sent a message about the job
// (a hand-over's "Message Only"), or whose device confirmed his withdrawal (its rows gone),
// does not.
//
// Read as `road` reads under the job's lock (lockJob, writesDriverLines): the desk
// plainly, every other road with a lock, as committed when it is granted. While the office
// sends nothing to devices (`devicesInUse` false: GLO.MDT_SYSTEM not 'Y') a line alone
// holds.
#include <cstdint>
#include <optional>

#include "jobs/rules/job_roads.h"

namespace vok::jobrules {

// Whether `driver`, whose line is on the job, holds it; nullopt when a read failed.
std::optional<bool> holdsJob(Road road, std::uint32_t jobNo, std::int16_t driver, bool devicesInUse);

// Whether any driver with a line on the job holds it; nullopt when a read failed.
std::optional<bool> anyDriverHoldsJob(Road road, std::uint32_t jobNo, bool devicesInUse);

}  // namespace vok::jobrules
