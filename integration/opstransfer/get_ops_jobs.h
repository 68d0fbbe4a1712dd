#pragma once
// GetOpsJobs: the window "Retrieve Operational Jobs" that sends the operations job set
// to the customer TALMER while it is open: every minute it looks for work and runs the
// transfer (ops_job_transfer.h), showing its progress and any job held back.
#include <filesystem>

#include "platform/ui/procedure_registry.h"

void GetOpsJobs();

namespace vok::integration {

// The same window over `folder` with its timer at `timerHundredths` (tests).
void runGetOpsJobs(const std::filesystem::path& folder, int timerHundredths);

// The procedures a transfer program starts by name ("GetOpsJobs").
const ui::ProcedureList& opsTransferProcedures();

}  // namespace vok::integration
