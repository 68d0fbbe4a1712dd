// The legs of a job priced one after another and totalled on the job.
#include <algorithm>

#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/service.h"
#include "platform/db/connection.h"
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
// one ended.
std::vector<LegInputs> legInputs(const std::vector<vok::dict::INV_FOJ_Record>& legs) {
  std::vector<LegInputs> inputs;
  inputs.push_back({INV.SERVICE.clip(), INV.FR_LOC.clip(), INV.TO_LOC.clip(), INV.ITEMS,
                    INV.WT_AT_PICKUP.value() + INV.WT_AT_DELIVERY.value(), INV.HIRE_TIME.value(), INV.WEIGHT,
                    INV.CUBIC});
  for (const auto& leg : legs) {
    inputs.push_back({leg.SERVICE.clip(), inputs.back().toLoc, leg.TO_LOC.clip(), leg.ITEMS,
                      leg.WAIT_TIME.value(), leg.HIRE_TIME.value(), leg.WEIGHT, leg.CUBIC});
  }
  return inputs;
}

void writeLeg(const vok::dict::INV_FOJ_Record& leg) {
  db::Connection::forThread().execute(
      "UPDATE inv_foj SET LEG_CHG = ?, LEG_KM = ? WHERE JOB_NO = ? AND POSITION = ?",
      {leg.LEG_CHG.toSql(), leg.LEG_KM, leg.JOB_NO, static_cast<unsigned>(leg.POSITION)});
}

// The priced legs' charges and kilometres in one statement. Should it fail, each leg is
// written on its own, so that one leg the database refuses does not hold back the others.
void writeLegs(const std::vector<vok::dict::INV_FOJ_Record>& legs) {
  if (legs.empty()) return;
  std::string charges = "CASE POSITION";
  std::string kms = "CASE POSITION";
  std::string positions;
  std::vector<db::Param> chargeParams, kmParams, positionParams;
  for (const auto& leg : legs) {
    const unsigned position = leg.POSITION;
    charges += " WHEN ? THEN ?";
    kms += " WHEN ? THEN ?";
    positions += positions.empty() ? "?" : ",?";
    chargeParams.insert(chargeParams.end(), {position, leg.LEG_CHG.toSql()});
    kmParams.insert(kmParams.end(), {position, leg.LEG_KM});
    positionParams.emplace_back(position);
  }
  std::vector<db::Param> params = std::move(chargeParams);
  params.insert(params.end(), kmParams.begin(), kmParams.end());
  params.emplace_back(INV.JOB_NO);
  params.insert(params.end(), positionParams.begin(), positionParams.end());
  if (runKept("UPDATE inv_foj SET LEG_CHG = " + charges + " END, LEG_KM = " + kms +
                  " END WHERE JOB_NO = ? AND POSITION IN (" + positions + ")",
              params))
    return;
  for (const auto& leg : legs) writeLeg(leg);
}

std::int64_t driverLineCount() {
  db::Statement st;
  if (!st.run("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?", {INV.JOB_NO}) || !st.fetch()) return 0;
  return st.integer(1).value_or(0);
}

// The places of all legs, each once.
std::vector<std::string> legPlaces(const std::vector<LegInputs>& legs) {
  std::vector<std::string> places;
  const auto add = [&](const std::string& place) {
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  };
  for (const auto& leg : legs) {
    add(leg.fromLoc);
    add(leg.toLoc);
  }
  return places;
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

  // The extra legs come first, so that the rows of all legs' look-ups are read at once;
  // should a read fail, the look-ups send their own statements.
  std::vector<vok::dict::INV_FOJ_Record> legs;
  if (INV.JOB_NO >= 1) {
    legs = readAll(ACCESS_INV_FOJ, INV_FOJ, "SELECT * FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION",
                   {INV.JOB_NO});
  }
  const std::vector<LegInputs> inputs = legInputs(legs);
  LegDistances distances;
  run.distances = distances.read(legPlaces(inputs)) ? &distances : nullptr;
  std::vector<LegRows> rows;
  const bool haveRows = readLegRows(rows, inputs, run.rateDate);

  priceLeg(run, inputs[0], haveRows ? &rows[0] : nullptr);
  INV.LEG_KM = run.legKm;
  INV.KM = static_cast<std::int16_t>(INV.KM + run.legKm);
  INV.LEG_CHG = run.legCharge;
  INV.INV_CHG = run.legCharge;

  for (std::size_t i = 0; i < legs.size(); ++i) {
    priceLeg(run, inputs[i + 1], haveRows ? &rows[i + 1] : nullptr);
    auto& leg = legs[i];
    leg.LEG_CHG = run.legCharge;
    leg.LEG_KM = run.legKm;
    INV_FOJ = leg;
    INV.INV_CHG = INV.INV_CHG.value() + run.legCharge.value();
    INV.KM = static_cast<std::int16_t>(INV.KM + run.legKm);
  }
  writeLegs(legs);
  run.distances = nullptr;

  if (siteEdition) {
    const std::int64_t drivers = run.driverLines ? *run.driverLines : driverLineCount();
    if (drivers > 1) INV.INV_CHG = INV.INV_CHG.value() * vok::Decimal(drivers);
  }
  INV.INV_CHG = roundUpTo(INV.INV_CHG, CONTROL.ROUND_UP_TO);
}

}  // namespace vok::services
