#pragma once
// The job's driver lines as the job form keeps them in step: the revenue split over the
// lines, and the driver check that runs after every driver change and on OK.
#include <cstdint>

#include "jobs/booking/job_form_state.h"

namespace vok::booking {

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

struct DriverCount {
  bool known = false;  // false when the count could not be had (a warning was shown)
  long long lines = 0;
};

// The driver check on the job in INV against its stored lines. With `write` it carries
// the job date into the lines and splits the revenue at once (after a driver change
// written at once, on a form that does not hold its lines). Despatch times follow the
// count; clearing them on a job without drivers disables Cancel.
DriverCount checkJobDrivers(JobFormState& form, bool write);

// The same check over the lines the form holds (nothing is read or written): the
// despatch times on the form follow the lines the operator has on it.
void checkHeldDrivers(JobFormState& form);

// Despatch times of `job` following its count of driver lines: a job with drivers and
// no despatch time is despatched now (the date is left); a job without drivers loses
// its despatch, acceptance, pick-up and delivery dates and times and its POD name.
// True when the times were cleared.
bool settleDespatch(dict::INV_Record& job, long long lines);

enum class HeldLinesWrite { Done, Conflict, Failed };

// Writes inside the save's transaction what the operator did to the driver lines on
// the form of `job` (as saved): removed lines are deleted, added lines inserted with the
// job's date, changed lines updated in the columns the operator changed; each added
// or removed driver leaves its audit row. Conflict when another user has meanwhile
// added the same line, or removed or changed a line the operator changed.
HeldLinesWrite writeHeldDriverLines(const JobFormState& form, const dict::INV_Record& job);

}  // namespace vok::booking
