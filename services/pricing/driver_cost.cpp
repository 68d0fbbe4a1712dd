// The job's cost from the driver cost rates of each driver line.
#include <array>
#include <string>

#include "dictionary/reads/service.h"
#include "dictionary/tables/custrates.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivrates.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/service.h"
#include "services/pricing/band_charge.h"
#include "services/pricing/charge_run.h"
#include "services/pricing/pricing.h"
#include "services/pricing/sql_rows.h"

namespace vok::services {

namespace {

// One leg as the cost steps see it. CostJobForDriver fills it from INV for the main leg, then
// overwrites the same object for each extra leg, so the end of one leg is still there to become
// the start of the next. Times are in hundredths of a second.
struct CostLeg {
  std::string service;  // the service whose rates price the leg
  std::string fromLoc;
  std::string toLoc;
  std::int64_t items = 0;
  std::int64_t waitTime = 0;
  std::int64_t hireTime = 0;
  vok::Dec<7, 1> weight;  // chargeable weight
  std::int16_t legKm = 0;
};

// The larger of the weight and the cubic weight by the service's own factor.
vok::Dec<7, 1> chargeableWeight(const vok::Decimal& weight, const vok::Decimal& cubic,
                                const std::string& service) {
  // Without a service row the cubic weight stays 0 and the actual weight is used. With a factor of
  // 250, a leg of 100 kg and 0.5 cubic metres counts as 125 kg.
  vok::Dec<7, 1> result;
  if (vok::dict::readRow(SERVICE, service).found) {
    result = cubic * vok::Decimal(SERVICE.CUB_CONV);
  }
  if (weight > result.value()) result = weight;
  return result;
}

// The driver's own rates first, then those for all drivers (driver 0); within each, the
// exact locations before the wider patterns.
bool FindDriverRate(const CostLeg& leg, const vok::Date& rateDate) {
  // A false flag asks for driver 0 or for a blank location stored in the rate row; blank is
  // matched as a value. The driver's own rate with both locations blank is therefore taken before
  // a driver 0 rate for the exact locations.
  struct Step {
    bool ownDriver, fromLoc, toLoc;
  };
  static constexpr std::array<Step, 8> kSteps{{{true, true, true},
                                               {true, true, false},
                                               {true, false, true},
                                               {true, false, false},
                                               {false, true, true},
                                               {false, true, false},
                                               {false, false, true},
                                               {false, false, false}}};
  for (const Step& s : kSteps) {
    // The row found stays in DRIVRATES, where CalcLegCost reads it. Among duplicates the lowest
    // REC_ID wins. DRIVFILE must already hold the driver being costed.
    if (readFirst(ACCESS_DRIVRATES,
                  "SELECT * FROM drivrates WHERE RATE_DATE = ? AND SERVICE = ? AND DRIVER_CODE = ?"
                  " AND FR_LOC = ? AND TO_LOC = ? ORDER BY REC_ID",
                  {rateDate.toSql(), leg.service, s.ownDriver ? static_cast<int>(DRIVFILE.DRIVER_CODE) : 0,
                   s.fromLoc ? leg.fromLoc : std::string(), s.toLoc ? leg.toLoc : std::string()})) {
      return true;
    }
  }
  return false;
}

// Prices the leg by the row FindDriverRate left in DRIVRATES. The order of the steps matters:
// hire, basic, distance, weight and items count towards the minimum, waiting is added after it,
// and a client's fixed cost replaces the lot.
vok::Dec<9, 2> CalcLegCost(const CostLeg& leg) {
  const auto& r = DRIVRATES;
  vok::Dec<9, 2> cost = hourlyAmount(leg.hireTime, r.HIRE_COST) + r.BASIC_COST.value();
  // Only the kilometres past the break take the second cost: with a break of 10, a leg of 25 km
  // costs 10 at KM_COST1 and 15 at KM_COST2.
  if (leg.legKm > r.KM_BRK) {
    cost = cost.value() + vok::Decimal(r.KM_BRK) * r.KM_COST1.value() +
           vok::Decimal(leg.legKm - r.KM_BRK) * r.KM_COST2.value();
  } else {
    cost = cost.value() + vok::Decimal(leg.legKm) * r.KM_COST1.value();
  }
  // Weight is banded in blocks, items by their plain count. The costs number one more than the
  // breaks, so both arrays must be extended together.
  const std::int64_t blocks = weightBlocks(leg.weight, r.WEIGHT_FREE, r.WEIGHT_BLOCK);
  const std::array<std::int64_t, 3> weightBreaks{r.WEIGHT_BRK1, r.WEIGHT_BRK2, r.WEIGHT_BRK3};
  const std::array<vok::Decimal, 4> weightCosts{r.WEIGHT_COST1, r.WEIGHT_COST2, r.WEIGHT_COST3,
                                                r.WEIGHT_COST4};
  cost = cost.value() + bandCharge(r.WEIGHT_BRK_USAGE.view()[0], blocks, weightBreaks, weightCosts);
  const std::array<std::int64_t, 4> itemBreaks{r.ITEM_BRK1, r.ITEM_BRK2, r.ITEM_BRK3, r.ITEM_BRK4};
  const std::array<vok::Decimal, 5> itemCosts{r.ITEM_COST1, r.ITEM_COST2, r.ITEM_COST3, r.ITEM_COST4,
                                              r.ITEM_COST5};
  cost = cost.value() + bandCharge(r.ITEM_BRK_USAGE.view()[0], leg.items, itemBreaks, itemCosts);
  // The minimum comes before waiting, so waiting is paid on top of it: a leg worked out at 42 with
  // a minimum of 50 and 6 of waiting costs 56.
  if (cost.value() < r.MIN_COST.value()) cost = r.MIN_COST;
  if (leg.waitTime > r.FREE_WTIME.value())
    cost = cost.value() + hourlyAmount(leg.waitTime - r.FREE_WTIME.value(), r.WTIME_COST);
  // A non-zero COST_AMT agreed for this client, service and pair of locations replaces everything
  // above, minimum and waiting included. There is no fallback to blank locations here, and a zero
  // amount keeps the calculated cost.
  if (readFirst(ACCESS_CUSTRATES,
                "SELECT * FROM custrates WHERE CLIENT_CODE = ? AND FR_LOC = ? AND TO_LOC = ? AND SERVICE = ?",
                {INV.CLIENT_CODE.clip(), leg.fromLoc, leg.toLoc, leg.service}) &&
      !CUSTRATES.COST_AMT.value().isZero()) {
    cost = CUSTRATES.COST_AMT;
  }
  return cost;
}

// The distance has to be set first because CalcLegCost reads it from the leg. A leg with no driver
// rate adds nothing, and CUSTRATES is then not consulted.
void addLegCost(CostLeg& leg, const vok::Date& rateDate) {
  leg.legKm = legDistance(leg.fromLoc, leg.toLoc);
  if (FindDriverRate(leg, rateDate)) INV.INV_COST = INV.INV_COST.value() + CalcLegCost(leg).value();
}

void CostJobForDriver(const vok::dict::INV_DRIV_Record& line) {
  // One rate date serves all legs of the job. A job dated on the change date itself already takes
  // RATE_DATE2.
  const vok::Date rateDate =
      INV.JOB_DATE < DRIVFILE.RATE_DATE_CHANGE ? DRIVFILE.RATE_DATE1 : DRIVFILE.RATE_DATE2;
  CostLeg leg;
  // The main leg's weight converts by the job's service even when the line names another.
  leg.weight = chargeableWeight(INV.WEIGHT, INV.CUBIC, INV.SERVICE.clip());
  // The line's service chooses the rates of the main leg only; each extra leg below uses the
  // service stored on it, for its rates and its cubic factor alike.
  leg.service = line.SERVICE.empty() ? INV.SERVICE.clip() : line.SERVICE.clip();
  leg.fromLoc = INV.FR_LOC.clip();
  leg.toLoc = INV.TO_LOC.clip();
  leg.items = INV.ITEMS;
  leg.waitTime = INV.WAIT_TIME.value();
  leg.hireTime = INV.HIRE_TIME.value();
  addLegCost(leg, rateDate);

  if (INV.JOB_NO < 1) return;
  const auto legs = readAll(ACCESS_INV_FOJ, INV_FOJ,
                            "SELECT * FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION", {INV.JOB_NO});
  for (const auto& foj : legs) {
    leg.service = foj.SERVICE.clip();
    leg.weight = chargeableWeight(foj.WEIGHT, foj.CUBIC, leg.service);
    // An extra leg stores only its destination, so it starts where the previous one ended. This
    // relies on the rows coming in POSITION order and on toLoc being overwritten after this line.
    leg.fromLoc = leg.toLoc;
    leg.toLoc = foj.TO_LOC.clip();
    leg.items = foj.ITEMS;
    leg.waitTime = foj.WAIT_TIME.value();
    leg.hireTime = foj.HIRE_TIME.value();
    addLegCost(leg, rateDate);
  }
}

}  // namespace

// Leaves the result in INV.INV_COST and writes nothing to the database. Every driver line with a
// driver row is costed for the main leg and all extra legs, and the amounts add up.
void CALCULATEDRIVERCOST(double manualCost) {
  INV.INV_COST = 0;
  const auto lines =
      readAll(ACCESS_INV_DRIV, INV_DRIV, "SELECT * FROM inv_driv WHERE JOB_NO = ?", {INV.JOB_NO});
  for (const auto& line : lines) {
    INV_DRIV = line;
    // Any driver of that number, the current one first; a line without a driver row
    // costs nothing rather than being costed for whoever the buffer held before.
    if (!readFirst(
            ACCESS_DRIVFILE,
            "SELECT * FROM drivfile WHERE DRIVER_CODE = ? ORDER BY END_DATE IS NULL DESC, END_DATE DESC",
            {static_cast<int>(line.DRIVER_CODE)})) {
      continue;
    }
    CostJobForDriver(line);
  }
  // The manual cost replaces the sum of the lines, and the return keeps the extra charges' costs
  // from being added to it.
  if (INV.MANUALLY_COSTED == "Y") {
    INV.INV_COST = manualCost;
    return;
  }
  // Added once for the job, however many driver lines it has.
  for (const auto& c :
       readAll(ACCESS_INV_ADDC, INV_ADDC, "SELECT * FROM inv_addc WHERE JOB_NO = ?", {INV.JOB_NO})) {
    INV.INV_COST = INV.INV_COST.value() + c.COST_AMT.value();
  }
}

}  // namespace vok::services
