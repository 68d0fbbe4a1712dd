#pragma once
// The save of the standard job form. Every check runs first; then the driver lines'
// job date and revenue, the client's running totals, the audit rows, the 'DELIVERY' job
// event, the job row and the device re-queue are written in ONE transaction, so a
// refused write leaves none of them behind and a second OK counts nothing twice.
#include <cstdint>

#include "jobs/booking/job_audit.h"
#include "jobs/booking/job_form_state.h"

namespace vok::booking {

enum class SaveOutcome {
  Stopped,  // a check refused (message shown); nothing written
  Failed,   // the database refused; everything rolled back (message shown)
  Saved,
};

// The save steps after the driver check and the audit (see okJob). `typedCharge` is the
// form's "Job Charge"; `driverLines` the count from the driver check (-1 when unknown).
SaveOutcome saveJob(JobFormState& form, const AuditResult& audit, const Decimal& typedCharge,
                    long long driverLines);

// OK on the form: the driver check, in change mode the audit, then the save. In view
// mode only the driver check runs (it writes nothing) and the job is not written.
SaveOutcome okJob(JobFormState& form, const Decimal& typedCharge);

// The settling steps of the save: pickup and final delivery dates and times, the last
// delivered leg.
void settleJobTimes(dict::INV_Record& job);

// Adds the 'DELIVERY' job event for the job now; true when the row was written.
bool addDeliveryTrigger(std::uint32_t jobNo);

// The refresh list sent after a save or a cancellation.
inline constexpr const char* kJobRefreshList = "|INV|INV_FOJ|INV_DRIV|INV_FOJ|INV_DRIV|";

}  // namespace vok::booking
