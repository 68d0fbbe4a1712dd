#pragma once
// The job's driver lines as the job form keeps them in step: the revenue split over the
// lines, and the driver check that runs after every driver change and on OK.
#include <cstdint>

#include "jobs/booking/job_form_state.h"

namespace vok::booking {

// Writes each driver line's share of `amount`: one line takes it all; otherwise each
// line with a percentage takes amount x percentage / 100 and the lines without one share
// the rest equally (the rest is reduced by the unrounded percentage shares; each share
// is rounded to cents as it is written). Each line is written by its whole key, so two
// lines of one driver keep their own shares. Lines are read FOR UPDATE inside the
// caller's transaction when one is open, else inside one of its own: all lines are
// written or none. False when a statement failed.
bool splitJobRevenue(std::uint32_t jobNo, const Decimal& amount);

struct DriverCount {
  bool known = false;  // false when the count could not be had (a warning was shown)
  long long lines = 0;
};

// The driver check on the job in INV. With `write` it carries the job date into the
// lines and splits the revenue at once (after a driver change); without it (on OK) the
// save does both in its own transaction with the repriced charge. Despatch times
// follow the count; clearing them on a job without drivers disables Cancel.
DriverCount checkJobDrivers(JobFormState& form, bool write);

}  // namespace vok::booking
