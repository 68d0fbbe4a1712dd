#pragma once
// Opening the standard job form: the new-record defaults, the pickup and delivery times
// mirrored into the form's groups, the status text and the containers caption.
#include <cstdint>
#include <optional>
#include <string>

#include "jobs/booking/job_form_state.h"

namespace vok::booking {

// A new job in INV: the table's defaults, a number from the counter "INV", the CONTROL
// defaults and the booking fields. False when no number could be had (INV.JOB_NO is 0).
bool primeNewJob(JobFormState& form);

// The pickup and delivery times shown in the "Here At" / "on" fields.
void mirrorJobTimes(dict::INV_Record& job);

// "Operations", "Accounts" or the billing date as dd-mm-yy.
std::string jobStatusText(const dict::INV_Record& job);

// "Containers", "1 Container" or the count followed by " Containers".
std::string containersCaption(std::optional<long long> count);
// The job's container rows; nullopt when they cannot be counted.
std::optional<long long> jobContainerCount(std::uint32_t jobNo);

// INV_CHG_EXFUEL and CLIENT_CHG of the job.
Decimal chargeExFuel(const dict::INV_Record& job);
Decimal clientCharge(const dict::INV_Record& job);

}  // namespace vok::booking
