// The legs of a job priced one after another and totalled on the job.
#include <string>
#include <utility>

#include "dictionary/reads/inv_foj.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/service.h"
#include "platform/db/connection.h"
#include "platform/table/row_query.h"
#include "services/pricing/charge_run.h"
#include "services/pricing/job_reads.h"
#include "services/pricing/joined_rows.h"
#include "services/pricing/sql_rows.h"

namespace vok::services {

namespace {

// Prices one leg; `rows` are its look-ups' rows, or null for each to send its own statement.
void priceLeg(ChargeRun& run, const LegInputs& leg, const LegRows* rows) {
  run.service = leg.service;
  run.fromLoc = leg.fromLoc;
  run.toLoc = leg.toLoc;
  run.items = leg.items;
  run.waitTime = leg.waitTime;
  run.hireTime = leg.hireTime;
  run.weight = leg.weight;
  run.cubic = leg.cubic;
  run.rows = rows;
  GetChargeableWeight(run);
  GetLegDistance(run);
  FindClientRate(run);
  CalcLegCharge(run);
  run.rows = nullptr;
}

// The inputs of the main leg and of each extra leg, each leg starting where the previous
// one ended. Every extra leg goes on the service stored on it, on every road: a leg
// without one finds no rate and is priced 0.
std::vector<LegInputs> legInputs(const PricingRules& rules,
                                 const std::vector<vok::dict::INV_FOJ_Record>& legs) {
  std::vector<LegInputs> inputs;
  const std::int32_t waiting =
      rules.ownWaitingTime ? INV.WAIT_TIME.value() : INV.WT_AT_PICKUP.value() + INV.WT_AT_DELIVERY.value();
  inputs.push_back({INV.SERVICE.clip(), INV.FR_LOC.clip(), INV.TO_LOC.clip(), INV.ITEMS, waiting,
                    INV.HIRE_TIME.value(), INV.WEIGHT, INV.CUBIC});
  for (const auto& leg : legs) {
    inputs.push_back({std::string(leg.SERVICE.clip()), inputs.back().toLoc, leg.TO_LOC.clip(), leg.ITEMS,
                      leg.WAIT_TIME.value(), leg.HIRE_TIME.value(), leg.WEIGHT, leg.CUBIC});
  }
  return inputs;
}

// The refusal of a leg charge that its column cannot hold, in the words its reader acts
// on: the office checks the leg's rate and distance, a client has the office price it.
std::string tooLarge(const PricingRules& rules, const LegInputs& leg, int position,
                     const vok::Decimal& charge) {
  const std::string which =
      position == 0 ? "The job's own leg from " + leg.fromLoc + " to " + leg.toLoc
                    : "The extra leg to " + leg.toLoc + " (position " + std::to_string(position) + ")";
  return which + " comes to " + charge.toString() +
         ", more than one leg's charge can hold (99999.99). The job has not been priced; " +
         (rules.clientWords ? "please ask our office to price it."
                            : "please check the rate and the distance of that leg.");
}

std::int64_t driverLineCount() {
  db::Statement st;
  // holding-check: allowed (price: each line of a site job is charged)
  if (!st.run("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?", {INV.JOB_NO}) || !st.fetch()) return 0;
  return st.integer(1).value_or(0);
}

// "LEG_CHG = CASE POSITION ... END, LEG_KM = CASE POSITION ... END" over the legs, with
// its parameters. Pricing writes a leg's charge and kilometres, never its service.
std::string legColumnsSet(const std::vector<vok::dict::INV_FOJ_Record>& legs,
                          std::vector<db::Param>& params) {
  std::string charges = "LEG_CHG = CASE POSITION";
  std::string kms = "LEG_KM = CASE POSITION";
  std::vector<db::Param> kmParams;
  for (const auto& leg : legs) {
    const unsigned position = leg.POSITION;
    charges += " WHEN ? THEN ?";
    kms += " WHEN ? THEN ?";
    params.insert(params.end(), {position, leg.LEG_CHG.toSql()});
    kmParams.insert(kmParams.end(), {position, leg.LEG_KM});
  }
  params.insert(params.end(), kmParams.begin(), kmParams.end());
  return charges + " END, " + kms + " END";
}

}  // namespace

void writeLegs(const std::vector<vok::dict::INV_FOJ_Record>& legs) {
  if (legs.empty()) return;
  std::vector<db::Param> params;
  std::string sql =
      "UPDATE inv_foj SET " + legColumnsSet(legs, params) + " WHERE JOB_NO = ? AND POSITION IN (";
  params.emplace_back(legs.front().JOB_NO);
  for (std::size_t i = 0; i < legs.size(); ++i) {
    sql += i == 0 ? "?" : ",?";
    params.emplace_back(static_cast<unsigned>(legs[i].POSITION));
  }
  if (runKept(sql + ")", params)) return;
  using Leg = vok::dict::INV_FOJ_Record;
  for (const auto& leg : legs) {
    (void)vok::table::updateWhere<Leg>(
        {vok::table::set(&Leg::LEG_CHG, leg.LEG_CHG.value()), vok::table::set(&Leg::LEG_KM, leg.LEG_KM)},
        vok::table::eq(&Leg::JOB_NO, leg.JOB_NO) && vok::table::eq(&Leg::POSITION, leg.POSITION));
  }
}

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
  // What a refused pricing puts back.
  const auto km = INV.KM;
  const auto legKm = INV.LEG_KM;
  const auto charge = INV.INV_CHG;
  const auto legCharge = INV.LEG_CHG;
  const auto waiting = INV.WAITING_TIME_CHG;
  const auto refuse = [&](std::string why) {
    run.refusal = std::move(why);
    INV.KM = km;
    INV.LEG_KM = legKm;
    INV.INV_CHG = charge;
    INV.LEG_CHG = legCharge;
    INV.WAITING_TIME_CHG = waiting;
  };
  INV.KM = 0;
  INV.LEG_KM = 0;
  INV.INV_CHG = 0;
  INV.LEG_CHG = 0;
  INV.WAITING_TIME_CHG = 0;
  run.rateDate = INV.JOB_DATE < CUSTFILE.RATE_DATE_CHANGE ? CUSTFILE.RATE_DATE1 : CUSTFILE.RATE_DATE2;

  // The extra legs come first, so that the rows of all legs' look-ups are read at once;
  // should a read fail, the look-ups send their own statements.
  // The extra charges come with them.
  std::vector<vok::dict::INV_FOJ_Record> legs;
  run.extraCharges.reset();
  if (INV.JOB_NO >= 1) {
    std::vector<vok::dict::INV_ADDC_Record> charges;
    if (readLegsAndCharges(INV.JOB_NO, legs, charges)) {
      run.extraCharges = std::move(charges);
      if (!legs.empty()) INV_FOJ = legs.back();  // as reading them leaves the buffer
    } else {
      legs = readAll(ACCESS_INV_FOJ, INV_FOJ, "SELECT * FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION",
                     {INV.JOB_NO});
    }
  }
  const std::vector<LegInputs> inputs = legInputs(run.rules, legs);
  std::vector<LegRows> rows;
  const bool haveRows = readLegRows(rows, inputs, run.rateDate);

  run.refusal.clear();
  priceLeg(run, inputs[0], haveRows ? &rows[0] : nullptr);
  INV.LEG_CHG = run.legCharge;
  if (!INV.LEG_CHG.fits()) {
    refuse(tooLarge(run.rules, inputs[0], 0, run.legCharge.value()));
    return;
  }
  INV.LEG_KM = run.legKm;
  INV.KM = static_cast<std::int16_t>(INV.KM + run.legKm);
  INV.INV_CHG = run.legCharge;

  for (std::size_t i = 0; i < legs.size(); ++i) {
    priceLeg(run, inputs[i + 1], haveRows ? &rows[i + 1] : nullptr);
    auto& leg = legs[i];
    leg.LEG_CHG = run.legCharge;
    if (!leg.LEG_CHG.fits()) {
      // Its row could not take the charge: counted in the total, it would be billed
      // while the leg shows nothing.
      refuse(tooLarge(run.rules, inputs[i + 1], leg.POSITION, run.legCharge.value()));
      return;
    }
    leg.LEG_KM = run.legKm;
    INV_FOJ = leg;
    INV.INV_CHG = INV.INV_CHG.value() + run.legCharge.value();
    INV.KM = static_cast<std::int16_t>(INV.KM + run.legKm);
  }
  run.pricedLegs = std::move(legs);

  if (siteEdition) {
    const std::int64_t drivers = driverLineCount();
    if (drivers > 1) INV.INV_CHG = INV.INV_CHG.value() * vok::Decimal(drivers);
  }
  INV.INV_CHG = roundUpTo(INV.INV_CHG, CONTROL.ROUND_UP_TO);
}

}  // namespace vok::services
