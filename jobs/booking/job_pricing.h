#pragma once
// Pricing and costing the job in the form's buffer.
#include <string>

#include "jobs/booking/job_form_state.h"

namespace vok::booking {

// PriceJob: the client charge of the job in INV (the typed "Job Charge" is the base of a
// quoted job); `typedCharge` is the form's INV_CHG_EXFUEL.
void priceJob(const Decimal& typedCharge);

// The same pricing for a save, showing nothing: empty when the job was priced, otherwise
// why not (the buffer keeps its figures, so the save must stop rather than store them).
std::string pricingRefusal(const Decimal& typedCharge);

// "Calculate Charge": prices and costs the job unless it is billed; false when billed.
// The cost counts the driver lines as the form holds them.
bool calculateCharge(const JobFormState& form, const Decimal& typedCharge);

// The job cost of INV over the form's driver lines (the stored ones when the form does
// not hold its lines).
void costJob(const JobFormState& form);

}  // namespace vok::booking
