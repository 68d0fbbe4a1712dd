/*
 * Works out the volume and weight of goods by multiplying in full and rounding last;
 * `dimensionLine` feeds the volume, already kept to 3 places, into the weight.
 */
#include "jobs/subrecords/cubic_arithmetic.h"

namespace vok::jobs {

Decimal cubicMetres(std::int64_t count, std::int64_t length, std::int64_t width, std::int64_t height) {
  const Decimal product = Decimal(count) * Decimal(length) * Decimal(width) * Decimal(height);
  return product.divide(Decimal(1000000), 3);
}

Decimal cubicWeight(const Decimal& cubicMetres, std::int64_t factor) {
  // The volume is rounded first, so the weight agrees with the volume shown: 1.9204 at a factor of
  // 250 counts as 1.920 and gives 480.0, not 480.1.
  return (cubicMetres.rescaled(3) * Decimal(factor)).rescaled(1);
}

bool fitsField(const Decimal& value, int digits, int places) {
  Int128 limit = 1;
  for (int i = 0; i < digits; ++i) limit *= 10;
  // Counted in units of the last place: 5 digits with 3 places allow up to 99,999 units, which is
  // 99.999.
  const Int128 units = value.rescaled(places).units();
  return (units < 0 ? -units : units) < limit;
}

std::optional<DimensionResult> dimensionLine(std::int16_t quantity, std::int16_t height, std::int16_t length,
                                             std::int16_t width, std::int64_t factor) {
  if (height <= 0 || length <= 0 || width <= 0 || quantity < 0) return std::nullopt;
  if (quantity == 0) quantity = 1;
  DimensionResult r{quantity, cubicMetres(quantity, length, width, height), {}};
  r.cubicWeight = cubicWeight(r.cubicMetres, factor);
  return r;
}

}  // namespace vok::jobs
