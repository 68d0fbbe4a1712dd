/*
 * Copies a chosen standard charge from one global buffer to another; both must be loaded before
 * the call, and storing the line is left to the caller.
 */
#include "jobs/booking/standard_charge.h"

#include "dictionary/tables/addchglist.h"
#include "dictionary/tables/inv_addc.h"

namespace vok::booking {

void applyStandardCharge() {
  INV_ADDC.DESCRIPTION = ADDCHGLIST.DESCRIPTION.view();
  INV_ADDC.FUEL_SURCHARGE_FLAG = ADDCHGLIST.FUEL_SURCHARGE_FLAG.view();
  // Zero counts as not typed.
  if (INV_ADDC.CHARGE_AMT.value().isZero()) INV_ADDC.CHARGE_AMT = ADDCHGLIST.STANDARD_CHG.value();
  if (INV_ADDC.COST_AMT.value().isZero()) INV_ADDC.COST_AMT = ADDCHGLIST.STANDARD_COST.value();
}

}  // namespace vok::booking
