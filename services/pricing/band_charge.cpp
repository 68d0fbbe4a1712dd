/*
 * Prices quantities by bands and counts part units as whole ones. bandCharge sums band by band
 * through stepped or picks one band through bandRate; both rely on ascending breaks and one more
 * rate than breaks.
 */
#include "services/pricing/band_charge.h"

namespace vok::services {

namespace {
// With breaks 10 and 20 and rates 2, 1 and 0.5, a quantity of 25 costs 20 + 10 + 2.5 = 32.5.
vok::Decimal stepped(std::int64_t quantity, std::span<const std::int64_t> breaks,
                     std::span<const vok::Decimal> rates) {
  vok::Decimal total;
  std::int64_t below = 0;
  for (std::size_t i = 0; i < breaks.size(); ++i) {
    if (quantity <= breaks[i]) return total + vok::Decimal(quantity - below) * rates[i];
    total += vok::Decimal(breaks[i] - below) * rates[i];
    below = breaks[i];
  }
  return total + vok::Decimal(quantity - below) * rates[breaks.size()];
}

const vok::Decimal& bandRate(std::int64_t quantity, std::span<const std::int64_t> breaks,
                             std::span<const vok::Decimal> rates) {
  for (std::size_t i = 0; i < breaks.size(); ++i) {
    // A quantity equal to a break still belongs to the band below it.
    if (quantity <= breaks[i]) return rates[i];
  }
  return rates[breaks.size()];
}
}  // namespace

vok::Decimal bandCharge(char usage, std::int64_t quantity, std::span<const std::int64_t> breaks,
                        std::span<const vok::Decimal> rates) {
  switch (usage) {
    case 'S':
      return stepped(quantity, breaks, rates);
    case 'L':
      return vok::Decimal(quantity) * bandRate(quantity, breaks, rates);
    case 'R':
      return bandRate(quantity, breaks, rates);
    default:
      return vok::Decimal();
  }
}

std::int64_t wholeUnitsUp(const vok::Decimal& dividend, const vok::Decimal& divisor) {
  // Avoids dividing by zero: a positive dividend counts as one unit.
  if (divisor.isZero()) return dividend.sign() > 0 ? 1 : 0;
  const vok::Decimal quotient = dividend.divide(divisor, vok::Decimal::kMaxPlaces);
  std::int64_t whole = quotient.toInt();
  // Multiplying back finds a remainder without relying on the quotient's limited places: for 7 /
  // 3, 2 × 3 < 7 gives 3.
  if (vok::Decimal(whole) * divisor < dividend) ++whole;
  return whole;
}

std::int64_t weightBlocks(const vok::Decimal& weight, const vok::Decimal& free, const vok::Decimal& block) {
  if (!(weight > free)) return 0;
  const vok::Decimal size = block.isZero() ? vok::Decimal(1) : block;
  return wholeUnitsUp(weight - free, size);
}

vok::Decimal hourlyAmount(std::int64_t hundredths, const vok::Decimal& ratePerHour) {
  // 540000 hundredths (90 minutes) at 20 an hour give 30.
  constexpr std::int64_t kHundredthsPerHour = 360000;
  return (vok::Decimal(hundredths) * ratePerHour).divide(vok::Decimal(kHundredthsPerHour), 10);
}

}  // namespace vok::services
