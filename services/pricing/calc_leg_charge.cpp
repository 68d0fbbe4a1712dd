// The charge of one leg from the rate row in the RATES buffer.
#include <array>

#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/custrates.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/rates_wbreak.h"
#include "dictionary/tables/service.h"
#include "services/pricing/band_charge.h"
#include "services/pricing/charge_run.h"
#include "services/pricing/job_reads.h"
#include "services/pricing/sql_rows.h"

namespace vok::services {

namespace {

// The weight-break rows of the rate in the RATES buffer, in ascending TO_WEIGHT.
std::vector<vok::dict::RATES_WBREAK_Record> rateBreaks(const ChargeRun& run) {
  // Rows carried by the run take the place of the query. Either way they must ascend by TO_WEIGHT,
  // as weightBreakCharge stops at the first row that reaches the weight.
  if (!run.rows)
    return readAll(ACCESS_RATES_WBREAK, RATES_WBREAK,
                   "SELECT * FROM rates_wbreak WHERE REC_ID = ? ORDER BY TO_WEIGHT", {RATES.REC_ID});
  const auto& rows = run.rows->breaksOf(RATES.REC_ID);
  if (!rows.empty()) RATES_WBREAK = rows.back();  // as reading them leaves the buffer
  return rows;
}

// The client's service discount row, into the CUSTDISC buffer; false when there is none.
bool clientDiscount(const ChargeRun& run, const std::string& client) {
  if (!run.rows)
    return readFirst(ACCESS_CUSTDISC, "SELECT * FROM custdisc WHERE CLIENT_CODE = ? AND SERVICE = ?",
                     {client, run.service});
  // `client` is not compared here: the carried row must already be the one for this client and
  // service.
  if (!run.rows->discount) return false;
  CUSTDISC = *run.rows->discount;
  return true;
}

// The client's fixed price row of the leg, into the CUSTRATES buffer; false when there is none.
bool clientFixedPrice(const ChargeRun& run, const std::string& client) {
  if (!run.rows)
    return readFirst(
        ACCESS_CUSTRATES,
        "SELECT * FROM custrates WHERE CLIENT_CODE = ? AND FR_LOC = ? AND TO_LOC = ? AND SERVICE = ?",
        {client, run.fromLoc, run.toLoc, run.service});
  // As with the discount, the carried row must already match the client, both locations and the
  // service.
  if (!run.rows->fixedPrice) return false;
  CUSTRATES = *run.rows->fixedPrice;
  return true;
}

// The charge of the rate's weight-break rows, 0 when they give none.
vok::Dec<7, 2> weightBreakCharge(const vok::Decimal& weight,
                                 const std::vector<vok::dict::RATES_WBREAK_Record>& rows) {
  // Codes other than 'L' and 'R' are charged band by band here, while bandCharge does that for 'S'
  // alone.
  const char usage = RATES.WEIGHT_BRK_USAGE.view()[0];
  vok::Dec<7, 2> charge;
  // The weight that the bands already passed have charged for.
  vok::Dec<7, 1> counted;
  for (const auto& row : rows) {
    const vok::Decimal to = row.TO_WEIGHT;
    if (usage == 'L' || usage == 'R') {
      // The first row reaching the weight sets the price. With 'L', weight 12, UM 5 and rate 2
      // make 3 units, so 6; with 'R' the rate itself is the charge. If no row reaches the weight,
      // the result stays 0.
      if (to < weight) continue;
      charge = usage == 'L' ? vok::Decimal(wholeUnitsUp(weight, row.UM)) * row.WEIGHT_RATE.value()
                            : row.WEIGHT_RATE.value();
      return charge;
    }
    if (weight > to) {
      // A band passed in full, charged pro rata to its units.
      charge = charge.value() + ((to - counted.value()) * row.WEIGHT_RATE.value()).divide(row.UM, 10);
      counted = to;
      continue;
    }
    // The last band counts a part unit as whole. With rows to 10 and 30, UM 5 and rates 2 and 1,
    // weight 22 costs 10 × 2 / 5 = 4 plus 3 units at 1, so 7.
    charge = charge.value() +
             vok::Decimal(wholeUnitsUp(weight - counted.value(), row.UM)) * row.WEIGHT_RATE.value();
    return charge;
  }
  return charge;
}

// The breaks are compared with a number of blocks above the free weight, not with the weight
// itself.
vok::Decimal weightRateCharge(std::int64_t blocks) {
  const std::array<std::int64_t, 3> breaks{RATES.WEIGHT_BRK1, RATES.WEIGHT_BRK2, RATES.WEIGHT_BRK3};
  const std::array<vok::Decimal, 4> rates{RATES.WEIGHT_RATE1, RATES.WEIGHT_RATE2, RATES.WEIGHT_RATE3,
                                          RATES.WEIGHT_RATE4};
  return bandCharge(RATES.WEIGHT_BRK_USAGE.view()[0], blocks, breaks, rates);
}

vok::Decimal itemCharge(std::int64_t items) {
  const std::array<std::int64_t, 4> breaks{RATES.ITEM_BRK1, RATES.ITEM_BRK2, RATES.ITEM_BRK3,
                                           RATES.ITEM_BRK4};
  const std::array<vok::Decimal, 5> rates{RATES.ITEM_RATE1, RATES.ITEM_RATE2, RATES.ITEM_RATE3,
                                          RATES.ITEM_RATE4, RATES.ITEM_RATE5};
  return bandCharge(RATES.ITEM_BRK_USAGE.view()[0], items, breaks, rates);
}

}  // namespace

// Needs the RATES and INV buffers filled for this leg. Each step stores its sum in a two-place
// field, so merging or reordering steps can change the result.
void CalcLegCharge(ChargeRun& run) {
  vok::Dec<9, 2>& charge = run.legCharge;
  charge = RATES.BASIC_CHG;
  if (run.hireTime != 0) charge = charge.value() + hourlyAmount(run.hireTime, RATES.HIRE_RATE);

  const vok::Decimal km(run.legKm);
  // Only the distance beyond the break takes the second rate: 50 km with a break of 30 and rates
  // 1.00 and 0.80 cost 30 + 16 = 46.
  if (run.legKm > RATES.KM_BRK) {
    charge = charge.value() + vok::Decimal(RATES.KM_BRK) * RATES.KM_RATE1.value() +
             (km - vok::Decimal(RATES.KM_BRK)) * RATES.KM_RATE2.value();
  } else {
    charge = charge.value() + km * RATES.KM_RATE1.value();
  }

  // This changes the RATES buffer itself, so code reading it later sees 1 as well.
  if (run.weight.value() > RATES.WEIGHT_FREE.value() && RATES.WEIGHT_BLOCK.value().isZero())
    RATES.WEIGHT_BLOCK = 1;
  const std::int64_t blocks = weightBlocks(run.weight, RATES.WEIGHT_FREE, RATES.WEIGHT_BLOCK);

  vok::Dec<7, 2> breakCharge;
  if (run.rules.weightBreaks) breakCharge = weightBreakCharge(run.weight, rateBreaks(run));
  // A zero from the weight-break rows means they set no price, and the rates of the RATES row
  // apply instead.
  if (!breakCharge.value().isZero()) {
    charge = charge.value() + breakCharge.value();
  } else {
    charge = charge.value() + weightRateCharge(blocks);
  }
  charge = charge.value() + itemCharge(run.items);

  // The minimum is applied before waiting time, which therefore comes on top, and before the
  // discounts, which can take the charge below it.
  if (charge.value() < RATES.MIN_CHG.value()) charge = RATES.MIN_CHG;

  vok::Dec<7, 2> waitingCharge;
  if (run.waitTime > RATES.FREE_WTIME.value()) {
    waitingCharge = hourlyAmount(run.waitTime - RATES.FREE_WTIME.value(), RATES.WTIME_RATE);
    charge = charge.value() + waitingCharge.value();
    // Adds to the invoice's total, so running the same leg twice counts its waiting twice. The
    // discounts below do not reduce this total.
    INV.WAITING_TIME_CHG = INV.WAITING_TIME_CHG.value() + waitingCharge.value();
  }

  if (!run.discountPercent.value().isZero()) {
    // With a charge of 120 that includes 20 for waiting, 10 percent takes off 12 under "Y" and 10
    // otherwise.
    const vok::Decimal base =
        RATES.WTIME_DISC == "Y" ? charge.value() : charge.value() - waitingCharge.value();
    const vok::Dec<7, 2> discount = (base * run.discountPercent.value()).divide(vok::Decimal(100), 10);
    charge = charge.value() - discount.value();
  }

  const std::string client = INV.CLIENT_CODE.clip();
  // Works on what the first discount left, waiting included: 100 less 10 percent, then less 5
  // percent, is 85.50.
  if (clientDiscount(run, client)) {
    charge = ((vok::Decimal(100) - CUSTDISC.DISCOUNT.value()) * charge.value()).divide(vok::Decimal(100), 10);
  }
  // A fixed price replaces everything worked out above; a row with price 0 leaves the charge as it
  // is.
  if (clientFixedPrice(run, client) && !CUSTRATES.CLIENT_CHARGE.value().isZero()) {
    charge = CUSTRATES.CLIENT_CHARGE;
  }
}

}  // namespace vok::services
