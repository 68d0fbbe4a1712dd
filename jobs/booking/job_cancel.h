#pragma once
// Cancelling a job: a stored job in operations without drivers is copied into INV_CAN
// with the operator and a reason, and it and its dependent rows are deleted, all in one
// transaction (the job rules' cancellation, jobs/rules/job_cancellation.h); a new job
// that is given up returns its number to the pool.
#include <cstdint>
#include <functional>
#include <string>

#include "jobs/booking/job_form_state.h"
#include "platform/db/work.h"

namespace vok::booking {

enum class CancelOutcome { Refused, NotCancelled, Failed, Cancelled };

// The reason prompt (Get_Job_Cancellation_Reason); blank means "do not cancel".
using ReasonPrompt = std::function<std::string()>;

// The cancellation of the job in INV (a delete request on the form). The cancelled copy
// is of the job as stored when it is written, read under its lock, whatever the form read
// earlier; a driver given to it meanwhile keeps it, with the same message as before.
CancelOutcome cancelStoredJob(const ReasonPrompt& askReason);

// Cancel on a new job: removes every row already written under its number (in the job's
// own tables, jobrules::jobRowTables, as a cancellation does) in one transaction, and
// gives the number back, so the next job that takes it inherits nothing. A number whose
// job is stored is left alone (refused). A failure says why, for the operator.
db::Outcome giveUpNewJob(std::uint32_t jobNo);

}  // namespace vok::booking
