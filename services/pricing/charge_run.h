#pragma once
// The working values of one run of the client charge, shared by its steps.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/tables/config.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_foj.h"
#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::services {

struct LegRows;

// What a pricing takes into account. The office prices by every rule. The web portals
// leave out the rate's weight-break rows, the client's own cubic factor and the rates'
// length bounds, and take the job's own waiting time for its main leg. Every road prices
// each extra leg on the service stored on it (a leg without one finds no rate and is
// priced 0, as the driver's pay takes it) and writes no leg's service: one stored job has
// one price whichever road prices it. A refused pricing tells the office what to check,
// and a client to have the office price the job.
struct PricingRules {
  bool weightBreaks = true;       // the rate's RATES_WBREAK rows before its own weight rates
  bool clientCubicFactor = true;  // the client's CUSTCUBCONV factor before the service's
  bool lengthLimits = true;       // VALID_TO_LENGTH against the job's longest dimension
  bool ownWaitingTime = false;    // main leg: WAIT_TIME, not WT_AT_PICKUP + WT_AT_DELIVERY
  bool clientWords = false;       // refusals in the words a client reads
};
inline constexpr PricingRules kOfficePricing{};
inline constexpr PricingRules kWebPricing{false, false, false, true, true};

struct ChargeRun {
  PricingRules rules;
  // Of the whole job.
  vok::Date rateDate;
  std::int16_t longestDimension = 0;
  // Inputs of the leg being priced (texts without trailing blanks).
  std::string service;
  std::string fromLoc;
  std::string toLoc;
  std::int32_t items = 0;
  std::int32_t waitTime = 0;  // hundredths of a second
  std::int32_t hireTime = 0;  // hundredths of a second
  vok::Dec<7, 1> weight;      // kg; raised to the cubic weight by GetChargeableWeight
  vok::Dec<7, 3> cubic;       // cubic metres
  // Results for the leg being priced.
  std::int16_t legKm = 0;
  vok::Dec<9, 2> legCharge;
  vok::Dec<5, 2> discountPercent;
  bool noRate = true;
  // The rows of the leg being priced, read with those of the job's other legs
  // (job_reads.h); when absent, each step sends its own statement.
  const LegRows* rows = nullptr;
  // The job's extra charges when read with its legs (otherwise read when added).
  std::optional<std::vector<vok::dict::INV_ADDC_Record>> extraCharges;
  // The extra legs with their new charges and kilometres, for the caller to write back.
  std::vector<vok::dict::INV_FOJ_Record> pricedLegs;
  // Why the job cannot be priced (a leg's charge too large for its column); empty when it
  // can. A refused pricing is written nowhere.
  std::string refusal;
};

// The steps of the client charge, in the order PriceJobLegs runs them per leg.
void GetChargeableWeight(ChargeRun& run);
void GetLegDistance(ChargeRun& run);
void FindClientRate(ChargeRun& run);
void CalcLegCharge(ChargeRun& run);
// Prices the main leg and the extra legs, totals them on INV, applies the site-edition
// driver multiplier and the round-up. The priced extra legs are left in run.pricedLegs,
// each priced on its own stored service. A leg whose charge does not fit its column stops
// the pricing with run.refusal set; the job's figures in INV are then those it had, and
// nothing is to be written.
void PriceJobLegs(ChargeRun& run, bool siteEdition);
// The extra legs' charges and kilometres written to their rows (nothing else of them):
// in one statement, or each on its own should that fail, so that a leg the database
// refuses does not hold back the others.
void writeLegs(const std::vector<vok::dict::INV_FOJ_Record>& legs);

// Kilometres between two named locations: their grid numbers, then the distance row in
// either direction; 0 when anything is missing. Leaves the DISTFILE buffer's KM set.
std::int16_t legDistance(std::string_view fromLoc, std::string_view toLoc);

// True when the "System Version" option's row names the site edition (ZENTA).
bool namesSiteEdition(const vok::dict::CONFIG_Record& option);

// `amount` raised to the next multiple of `unit` (exact decimal); unchanged when the unit
// is 0 or the amount is already on a multiple.
vok::Decimal roundUpTo(const vok::Decimal& amount, const vok::Decimal& unit);

}  // namespace vok::services
