/*
 * Runs the pricing and costing services on the job in INV while shielding the form's other shared
 * rows from them. CUSTFILE and INV_DRIV are copied before a call that may overwrite them and put
 * back afterwards.
 */
#include "jobs/booking/job_pricing.h"

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/booking/job_opening.h"
#include "services/pricing/pricing.h"
#include "services/settings/company_row.h"

namespace vok::booking {

void priceJob(const Decimal& typedCharge) {
  // Pricing reads the client into CUSTFILE; the form's client row stays what it was.
  const dict::CUSTFILE_Record client = CUSTFILE;
  services::CALCULATECLIENTCHARGE(0, INV.INV_COST.value().toDouble(), typedCharge.toDouble());
  CUSTFILE = client;
}

std::string pricingRefusal(const Decimal& typedCharge) {
  const dict::CUSTFILE_Record client = CUSTFILE;
  std::string refusal = services::tryCalculateClientCharge(typedCharge.toDouble());
  CUSTFILE = client;
  return refusal;
}

bool calculateCharge(const JobFormState& form, const Decimal& typedCharge) {
  // A billed job returns before either service runs, so its figures stay untouched.
  if (isBilled(INV)) return false;
  priceJob(typedCharge);
  costJob(form);
  return true;
}

void costJob(const JobFormState& form) {
  (void)readCompanyRow();
  if (!form.holdsDriverLines) {
    services::CALCULATEJOBCOST();
    return;
  }
  std::vector<dict::INV_DRIV_Record> lines;
  // The service gets copies, so the form's held lines and their opening indexes are not altered by
  // costing.
  for (const auto& held : form.driverLines) lines.push_back(held.line);
  const dict::INV_DRIV_Record kept = INV_DRIV;
  services::costJobOverLines(lines);
  INV_DRIV = kept;
}

}  // namespace vok::booking
