#pragma once
// A job's revenue split over its driver lines: the one split every road that adds or
// removes a driver runs (the job forms, the despatch desk's allocation, un-allocation and
// hand-over, the range tool, and the devices' unreachable give-back).
#include <cstdint>

#include "platform/base/decimal.h"

namespace vok::jobrules {

// Writes each driver line's share of `amount`: one line takes it all; otherwise each
// line with a percentage takes amount x percentage / 100 and the lines without one share
// the rest equally (the rest is reduced by the unrounded percentage shares). The exact
// shares are rounded to cents together (largest remainder, in the order read: highest
// percentage, then driver and truck), so they add up to the amount to the cent and
// revenue and driver pay balance. Each line is written by its whole key, so two
// lines of one driver keep their own shares. Lines are read FOR UPDATE inside the
// caller's transaction when one is open (a savepoint of it), else inside one of its own: all lines are
// written or none. False when a statement failed.
bool splitJobRevenue(std::uint32_t jobNo, const Decimal& amount);

// Splits the charge the job has as stored: the job row is held while its lines are
// split (in the caller's transaction, else in one of its own), so a save changing the
// charge at the same time comes wholly before or after. False when a statement failed
// or the job does not exist.
bool splitStoredJobRevenue(std::uint32_t jobNo);

}  // namespace vok::jobrules
