#include "jobs/booking/job_pricing.h"

#include "jobs/booking/job_opening.h"
#include "services/pricing/pricing.h"

namespace vok::booking {

void priceJob(const Decimal& typedCharge) {
  // Pricing reads the client into CUSTFILE; the form's client row stays what it was.
  const dict::CUSTFILE_Record client = CUSTFILE;
  services::CALCULATECLIENTCHARGE(0, INV.INV_COST.value().toDouble(), typedCharge.toDouble());
  CUSTFILE = client;
}

bool calculateCharge(const Decimal& typedCharge) {
  if (isBilled(INV)) return false;
  priceJob(typedCharge);
  loadControl();
  services::CALCULATEJOBCOST();
  return true;
}

}  // namespace vok::booking
