/*
 * Prices a web job held in the INV buffer by chaining steps that each build on the figure before:
 * leg charges, fuel surcharge, GST, then cost. The company and client rows are loaded by the first
 * step, and the later ones read their rates and the surcharge flag from those same buffers, so the
 * order cannot change.
 */
#include "web/portal/web_pricing.h"

#include "dictionary/reads/custfile.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "services/pricing/charge_run.h"
#include "services/pricing/pricing.h"
#include "services/settings/company_row.h"

namespace vok::portal {

namespace {

// Keeps ten decimals in the division: 250 at 12.5 percent gives 31.25.
Decimal percentOf(const Decimal& amount, const Decimal& percent) {
  return (amount * percent).divide(Decimal(100), 10);
}

}  // namespace

std::string CalculateWebJobCharge() {
  (void)readCompanyRow();  // none: the cleared record, never an earlier request's
  (void)dict::readRow(CUSTFILE, INV.CLIENT_CODE.clip());  // none: cleared, never an earlier client
  services::ChargeRun run;
  run.rules = services::kWebPricing;
  services::PriceJobLegs(run, false);
  // Leaves before writeLegs, so a refused job stores no leg.
  if (!run.refusal.empty()) return run.refusal;
  services::writeLegs(run.pricedLegs);
  return {};
}

std::string priceWebJob() {
  if (std::string refusal = CalculateWebJobCharge(); !refusal.empty()) return refusal;
  // Any flag other than "1" or "2" keeps this zero.
  INV.FUEL_SURCHARGE_AMT = 0;
  const std::string flag = CUSTFILE.FUEL_SURCHARGE_FLAG.clip();
  // Strictly earlier: a job dated on the switch day takes the after rate.
  const bool before = INV.JOB_DATE < CONTROL.FUEL_PERCENT_SWITCH_DATE;
  if (flag == "1")
    INV.FUEL_SURCHARGE_AMT = percentOf(INV.INV_CHG, before ? CONTROL.FUEL_RATE1_BEFORE_SWITCH.value()
                                                           : CONTROL.FUEL_RATE1_AFTER_SWITCH.value());
  else if (flag == "2")
    INV.FUEL_SURCHARGE_AMT = percentOf(INV.INV_CHG, before ? CONTROL.FUEL_RATE2_BEFORE_SWITCH.value()
                                                           : CONTROL.FUEL_RATE2_AFTER_SWITCH.value());
  // GST below must see the surcharge: 100 plus 10 percent fuel is 110, and 10 percent GST then
  // gives 11.
  INV.INV_CHG = INV.INV_CHG.value() + INV.FUEL_SURCHARGE_AMT.value();
  INV.GST_AMT = 0;
  // The second start date is tested first, so the first rate serves jobs dated before it.
  if (!CONTROL.GST_START_DATE2.empty() && INV.JOB_DATE >= CONTROL.GST_START_DATE2)
    INV.GST_AMT = percentOf(INV.INV_CHG, CONTROL.GST_PERCENT2);
  else if (!CONTROL.GST_START_DATE1.empty() && INV.JOB_DATE >= CONTROL.GST_START_DATE1)
    INV.GST_AMT = percentOf(INV.INV_CHG, CONTROL.GST_PERCENT1);
  // A job not yet booked has no driver lines to cost (nothing to read for them).
  if (INV.JOB_NO == 0)
    services::costJobOverLines({});
  else
    services::CALCULATEJOBCOST();
  return {};
}

}  // namespace vok::portal
