#pragma once
// The save of the standard job form. Every check runs first; then, in ONE transaction
// that holds the job row, the save writes only the columns this operator changed (each
// must still hold what the form read, else nothing is saved and the job is shown again
// as it is now), the driver lines the operator added, changed or removed on the form,
// the lines' job date and revenue, the despatch times and cost that follow the lines,
// the client's running totals (moved from the row as held to the row as saved), the
// audit rows, the 'DELIVERY' job event, the job row and the device re-queue. A refused
// write leaves none of them behind and a second OK counts nothing twice.
#include <cstdint>
#include <string>
#include <vector>

#include "jobs/booking/job_audit.h"
#include "jobs/booking/job_form_state.h"

namespace vok::booking {

enum class SaveOutcome {
  Stopped,  // a check refused (message shown); nothing written
  Failed,   // the database refused; everything rolled back (message shown)
  Changed,  // another user changed what this save would write: nothing written, the job
            // and its lines reloaded into the form and its opening copy (message shown)
  Saved,
};

inline constexpr const char* kRecordChangedText =
    "This record was changed by another user. Your changes were not saved; the record will be shown again as "
    "it is now.";
inline constexpr const char* kRecordChangedTitle = "Record Changed";

// The save steps after the audit (see okJob). `typedCharge` is the form's "Job Charge".
SaveOutcome saveJob(JobFormState& form, const AuditResult& audit, const Decimal& typedCharge);

// OK on the form: in change mode the audit, then the save (which counts the driver
// lines itself). In view mode only the driver check runs (it writes nothing) and the
// job is not written.
SaveOutcome okJob(JobFormState& form, const Decimal& typedCharge);

// What a job about to be saved lacks that the save itself does not refuse, in the words
// the form uses to ask before it saves: "no delivery suburb or address", "no weight", and
// with either of them "no reference" (where the company does not already require one). A
// changed job names only what it had when the form opened. Empty when nothing is missing.
std::vector<std::string> missingJobDetails(const JobFormState& form, const dict::INV_Record& job);

// "This job has no delivery suburb or address and no weight.|Save it as it is?"
std::string missingDetailsQuestion(const std::vector<std::string>& missing);

// The settling steps of the save: pickup and final delivery dates and times, the last
// delivered leg.
void settleJobTimes(dict::INV_Record& job);

// Reads the job again into INV as it is stored now and makes that the form's opening
// copy (the form's own driver-line changes are dropped). False when it is gone.
bool reloadJob(JobFormState& form);

// Adds the 'DELIVERY' job event for the job now; true when the row was written.
bool addDeliveryTrigger(std::uint32_t jobNo);

// The refresh list sent after a save or a cancellation.
inline constexpr const char* kJobRefreshList = "|INV|INV_FOJ|INV_DRIV|INV_FOJ|INV_DRIV|";

}  // namespace vok::booking
