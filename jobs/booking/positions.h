#pragma once
// Numbering a new leg (highest position + 10) and a new extra-charge line (highest line
// + 5). A number past its field's range is refused with a message instead of wrapping.
#include <cstdint>
#include <optional>

namespace vok::booking {

// The next number after `highest` in steps of `step`, or nullopt past `limit`.
std::optional<std::uint32_t> nextNumber(long long highest, std::uint32_t step, std::uint32_t limit);

// The position for a new leg of the job (10 for the first); nullopt (message shown) when
// the job has no room left below 256.
std::optional<std::uint8_t> nextLegPosition(std::uint32_t jobNo);

// The line number for a new extra charge of the job (5 for the first); nullopt (message
// shown) past the largest line number.
std::optional<std::uint32_t> nextChargeLine(std::uint32_t jobNo);

}  // namespace vok::booking
