#pragma once
// What allocation writes: a job given to one driver (its despatch date and time, its
// cost, the driver line, the revenue split over the job's drivers, an audit row and the
// job row for the driver's device, all in one transaction), the pre-allocation mark,
// and the despatch of every job marked for one driver.
#include <cstdint>
#include <vector>

#include "jobs/despatch/jobactions/job_action_steps.h"
#include "platform/base/date_time.h"

namespace vok::despatch {

// Reads the driver's log row for `date` into DRIVLOG; `ok` is false when the read
// failed, `found` tells whether the driver has a row for the day.
struct DriverLogRead {
  bool ok = false;
  bool found = false;
};
DriverLogRead readDriverLog(std::int16_t driver, Date date);

// Gives the job in INV (read by the caller) to `driver`, despatched at `date` and
// `time` (stored to the second). Inside one transaction the job row is held, its
// despatch date and time are set and its mark cleared, the driver line is added (a
// driver already on the job is refused), the charge is split over all its drivers, the
// cost is worked out with the new line counted (a manually costed job keeps its cost),
// the audit row is written and the "JOB" row queued for the driver's device. Any
// counted failure rolls everything back and is told. True when committed.
bool allocateJobToDriver(std::uint32_t jobNo, std::int16_t driver, Date date, Time time);

// Sets (or, with driver 0, clears) the pre-allocation mark of a job. A mark is set only
// on the held job the rules let the desk give a driver (refused and told otherwise);
// clearing one needs no rule.
DeskWrite markPreAllocation(std::uint32_t jobNo, std::int16_t driver);

// What the despatch of a driver's pre-allocated jobs did.
struct PreAllocatedRun {
  bool committed = false;
  int allocated = 0;                      // jobs despatched (0 when rolled back)
  std::vector<std::uint32_t> despatched;  // which, by job number
  int skipped = 0;                        // jobs left marked: the driver has no log row for their date
};

// Despatches, in one transaction, every job marked for `driver` (held FOR UPDATE) at
// today's date and `time`: each job whose date the driver is logged on for gets its
// driver line, its revenue split and its device row, and loses its mark; the others
// are told and keep their mark. A job the rules give no driver loses its mark and is
// told once, after the commit. A single failure rolls the whole run back, and so does a
// marked job the driver is on already (told by its number): no job is despatched without
// its device row.
PreAllocatedRun allocatePreAllocatedJobs(std::int16_t driver, Time time);

}  // namespace vok::despatch
