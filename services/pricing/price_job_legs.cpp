// The legs of a job priced one after another and totalled on the job.
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/service.h"
#include "platform/db/connection.h"
#include "services/pricing/charge_run.h"
#include "services/pricing/sql_rows.h"

namespace vok::services {

namespace {

void priceLeg(ChargeRun& run) {
  GetChargeableWeight(run);
  GetLegDistance(run);
  FindClientRate(run);
  CalcLegCharge(run);
}

std::int64_t driverLineCount() {
  db::Statement st;
  if (!st.run("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?", {INV.JOB_NO}) || !st.fetch()) return 0;
  return st.integer(1).value_or(0);
}

}  // namespace

vok::Decimal roundUpTo(const vok::Decimal& amount, const vok::Decimal& unit) {
  if (unit.isZero()) return amount;
  // The remainder in exact decimal: a binary remainder would push amounts already on the
  // unit up by a whole unit.
  const int places = std::max(amount.places(), unit.places());
  const vok::Int128 a = amount.rescaled(places).units();
  const vok::Int128 u = unit.rescaled(places).units();
  const vok::Int128 remainder = a % u;
  if (remainder == 0) return amount;
  return vok::Decimal::fromUnits(u - remainder + a, places);
}

void PriceJobLegs(ChargeRun& run, bool siteEdition) {
  INV.KM = 0;
  INV.LEG_KM = 0;
  INV.INV_CHG = 0;
  INV.LEG_CHG = 0;
  INV.WAITING_TIME_CHG = 0;
  run.rateDate = INV.JOB_DATE < CUSTFILE.RATE_DATE_CHANGE ? CUSTFILE.RATE_DATE1 : CUSTFILE.RATE_DATE2;

  run.service = INV.SERVICE.clip();
  run.fromLoc = INV.FR_LOC.clip();
  run.toLoc = INV.TO_LOC.clip();
  run.items = INV.ITEMS;
  run.waitTime = INV.WT_AT_PICKUP.value() + INV.WT_AT_DELIVERY.value();
  run.hireTime = INV.HIRE_TIME.value();
  run.weight = INV.WEIGHT;
  run.cubic = INV.CUBIC;
  priceLeg(run);
  INV.LEG_KM = run.legKm;
  INV.KM = static_cast<std::int16_t>(INV.KM + run.legKm);
  INV.LEG_CHG = run.legCharge;
  INV.INV_CHG = run.legCharge;

  if (INV.JOB_NO >= 1) {
    const auto legs = readAll(ACCESS_INV_FOJ, INV_FOJ,
                              "SELECT * FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION", {INV.JOB_NO});
    for (const auto& leg : legs) {
      INV_FOJ = leg;
      run.service = leg.SERVICE.clip();
      run.fromLoc = run.toLoc;  // each leg starts where the previous one ended
      run.toLoc = leg.TO_LOC.clip();
      run.items = leg.ITEMS;
      run.waitTime = leg.WAIT_TIME.value();
      run.hireTime = leg.HIRE_TIME.value();
      run.weight = leg.WEIGHT;
      run.cubic = leg.CUBIC;
      priceLeg(run);
      INV_FOJ.LEG_CHG = run.legCharge;
      INV_FOJ.LEG_KM = run.legKm;
      INV.INV_CHG = INV.INV_CHG.value() + run.legCharge.value();
      INV.KM = static_cast<std::int16_t>(INV.KM + run.legKm);
      db::Connection::forThread().execute(
          "UPDATE inv_foj SET LEG_CHG = ?, LEG_KM = ? WHERE JOB_NO = ? AND POSITION = ?",
          {INV_FOJ.LEG_CHG.toSql(), INV_FOJ.LEG_KM, INV.JOB_NO, static_cast<unsigned>(INV_FOJ.POSITION)});
    }
  }

  if (siteEdition) {
    const std::int64_t drivers = driverLineCount();
    if (drivers > 1) INV.INV_CHG = INV.INV_CHG.value() * vok::Decimal(drivers);
  }
  INV.INV_CHG = roundUpTo(INV.INV_CHG, CONTROL.ROUND_UP_TO);
}

}  // namespace vok::services
