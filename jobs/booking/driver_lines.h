#pragma once
// The job's driver lines as the job form keeps them in step: the driver check that runs
// after every driver change and on OK (it splits the revenue with jobrules::splitJobRevenue).
#include <cstdint>
#include <string>

#include "jobs/booking/job_form_state.h"
#include "platform/db/work.h"

namespace vok::booking {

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

// Despatch times of `job` following its count of drivers who hold it (`lines`,
// job_holders.h): a job with drivers and no despatch time is despatched now (the date is
// left); a job without drivers is left as the last holder's going leaves it at its stage
// (jobrules::leftAs, last_holder.h): waiting, it loses its despatch, acceptance, pick-up
// and delivery dates and times and its POD name; picked up, its despatch and acceptance;
// delivered or later, nothing. True when the despatch was cleared.
bool settleDespatch(dict::INV_Record& job, long long lines);

// The office's driver line form deletes `driver`'s line of the job, inside the delete's
// `work` on the held job, before the line goes: his device is sent the withdrawal when it
// has or will get the job (his newest device row for it is a job row), and when he was the
// last driver who held the job it is left as its stage says (jobrules::lastHolderGoes);
// the lines that went with his are told. False when the work stopped.
bool takeLineOff(db::Work& work, std::uint32_t jobNo, std::int16_t driver);

// Why a change of a stored driver line from `opened` to `now` is refused ("" when it is
// not): the line of a driver who holds the job does not move to another driver here, for
// his device may have the job and the other's has not (the driver jobs board takes him off
// and allocates the other).
std::string lineChangeRefusal(const dict::INV_DRIV_Record& opened, const dict::INV_DRIV_Record& now);

// What the office is told when it deletes a line whose pay was marked paid (never deleted).
std::string paidLineDeleteText(std::int16_t driver);

enum class HeldLinesWrite { Done, Conflict, Failed };

// Writes inside the save's transaction what the operator did to the driver lines on
// the form of `job` (as saved): removed lines are deleted, added lines inserted with the
// job's date, changed lines updated in the columns the operator changed; each added
// or removed driver leaves its audit row. Conflict when another user has meanwhile
// added the same line, or removed or changed a line the operator changed.
HeldLinesWrite writeHeldDriverLines(const JobFormState& form, const dict::INV_Record& job);

}  // namespace vok::booking
