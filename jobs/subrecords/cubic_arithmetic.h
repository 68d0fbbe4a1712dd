#pragma once
// Cubic metres and cubic weight of goods measured in centimetres. The product of a
// count and three measurements is worked out in exact 128-bit decimal arithmetic, so
// 200 items of 250 x 250 x 250 cm (3,125,000,000 cubic centimetres, beyond 32 bits)
// still give exactly 3,125.000 cubic metres. Results are kept to their places by the
// system's one rounding rule, half away from zero.
#include <cstdint>
#include <optional>

#include "platform/base/decimal.h"

namespace vok::jobs {

// count x length x width x height / 1,000,000, to 3 places.
Decimal cubicMetres(std::int64_t count, std::int64_t length, std::int64_t width, std::int64_t height);

// Cubic metres (as kept, 3 places) x kilograms per cubic metre, to 1 place.
Decimal cubicWeight(const Decimal& cubicMetres, std::int64_t factor);

// True when `value` fits a field of `digits` digits with `places` of them decimals.
bool fitsField(const Decimal& value, int digits, int places);

// The results of one dimension line (quantity, height, length, width): nullopt when a
// measurement is 0 or negative or the quantity is negative (the results then stay as
// they were); a quantity of 0 counts as 1 and is returned as such.
struct DimensionResult {
  std::int16_t quantity;
  Decimal cubicMetres;
  Decimal cubicWeight;
};
std::optional<DimensionResult> dimensionLine(std::int16_t quantity, std::int16_t height, std::int16_t length,
                                             std::int16_t width, std::int64_t factor);

}  // namespace vok::jobs
