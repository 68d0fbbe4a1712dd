#pragma once
// Charges by quantity bands (weight blocks or items), shared by the client charge and the
// driver cost. A band table has n breaks and n + 1 rates: rate i applies up to break i.
#include <cstdint>
#include <span>

#include "platform/base/decimal.h"

namespace vok::services {

// The amount a quantity adds by the usage code: 'S' each band at its own rate, 'L' the
// whole quantity at the rate of its band, 'R' the rate of its band as a flat amount; any
// other code adds nothing.
vok::Decimal bandCharge(char usage, std::int64_t quantity, std::span<const std::int64_t> breaks,
                        std::span<const vok::Decimal> rates);

// Whole blocks of `block` in the weight above `free`, a part block counting as one;
// 0 when the weight is not above the free weight. A block of 0 counts as 1 kg.
std::int64_t weightBlocks(const vok::Decimal& weight, const vok::Decimal& free, const vok::Decimal& block);

// The whole part of dividend / divisor, raised by one when it does not divide exactly.
std::int64_t wholeUnitsUp(const vok::Decimal& dividend, const vok::Decimal& divisor);

// rate per hour × hundredths of a second / one hour, to ten places (the caller stores it
// with its own places): the hire and waiting-time charges and costs.
vok::Decimal hourlyAmount(std::int64_t hundredths, const vok::Decimal& ratePerHour);

}  // namespace vok::services
