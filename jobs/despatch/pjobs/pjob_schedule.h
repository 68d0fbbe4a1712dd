#pragma once
// Permanent-job scheduling: the permanent job templates (PJOB with its legs PJOB_FOJ)
// of one weekday become the jobs (INV with legs INV_FOJ) of one date, numbered from the
// "INV" counter, priced, costed and given a channel.
//
// A run is safe to repeat and to start twice at once: runs of one database take turns
// (a named server lock), every job is written with its legs and a booking mark in one
// transaction, and a template that already has a job for the date (its mark, an
// INV_MISC row of kind "PJOB") is not booked again. A run broken off therefore leaves
// whole jobs only, and running the date again books just the templates still missing.
#include <cstdint>
#include <functional>
#include <string>

#include "dictionary/tables/control.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/inv_misc.h"
#include "dictionary/tables/pjob.h"
#include "dictionary/tables/pjob_foj.h"
#include "platform/base/date.h"

namespace vok::despatch {

inline constexpr const char* kWeekdays[] = {"Monday",   "Tuesday", "Wednesday",
                                            "Thursday", "Friday",  "Saturday"};

// 1 (Monday) .. 6 (Saturday) for a weekday name of kWeekdays, else 0.
int pjobWeekday(const std::string& name);

// The control record's last date on which `weekday` (1..6) was scheduled.
Date& pjobLastScheduled(dict::CONTROL_Record& control, int weekday);

// "ODD" or "EVEN": the parity of the week of `today` (day number / 7).
std::string pjobWeekParity(Date today);

// Whether a template of `frequency` ('E' even weeks, 'O' odd weeks, else every week) runs
// in a week of `parity`.
bool pjobRunsInWeek(const std::string& frequency, const std::string& parity);

struct PjobRun {
  int weekday = 0;     // 1 (Monday) .. 6 (Saturday)
  Date jobDate;        // the date every job gets
  std::string branch;  // clients of this branch only; empty: all
  Date today;          // gives the week parity
};

struct PjobOutcome {
  bool ran = false;        // false: another run of the same database held on too long
  int created = 0;         // jobs booked
  int notCreated = 0;      // templates for which no job could be written
  int alreadyBooked = 0;   // templates whose job for the date exists already
  bool takenOver = false;  // the run's lock went with a lost connection to another run: it stopped
};

// One scheduling run on the calling thread's buffers and connection; `progress` gets the
// template being worked on. Messages about templates that could not be booked are shown
// as they happen (a job whose pricing is refused is not booked, and the message says
// why). The control record's date of the weekday is set once all templates were seen.
// A run whose connection was lost while another run took the lock stops, says so, and
// leaves the date unset; one whose connection took the lock back reads again which
// templates are booked before it books the next (another run may have come and gone).
// `lockWaitSeconds`: how long to wait for another run to finish.
PjobOutcome schedulePermanentJobs(const PjobRun& run, const std::function<void(const std::string&)>& progress,
                                  int lockWaitSeconds = 10);

}  // namespace vok::despatch
