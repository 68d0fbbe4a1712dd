#pragma once
// What the standard job form keeps between its events: the request it was opened for,
// the opening copy of the job and its legs, the device change count and the few flags
// that later steps read.
#include <cstdint>
#include <vector>

#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "jobs/rules/job_roads.h"

namespace vok::booking {

enum class Request : std::uint8_t { None = 0, Insert = 1, Change = 2, Delete = 3, Select = 4, View = 6 };

struct OpeningCopy {
  dict::INV_Record job{};
  // The job row exactly as it was read, before the opening adjustments: what the save
  // compares with to find the columns this operator changed, and what it expects the
  // stored row still to hold in them.
  dict::INV_Record asRead{};
  std::vector<dict::INV_FOJ_Record> legs;
  std::vector<dict::INV_DRIV_Record> driverLines;  // the job's driver lines when opened
  Time legWaiting;                                 // sum of the legs' waiting times
};

// One driver line as the form holds it, and the opening line it came from (-1: added on
// the form).
struct HeldDriverLine {
  dict::INV_DRIV_Record line{};
  int opening = -1;
};

struct JobFormState {
  Request request = Request::None;
  OpeningCopy opening;
  std::uint32_t deviceChanges = 0;  // changes that matter to the driver's device
  std::uint8_t channel = 0;         // last channel chosen by the channel rule
  bool cancelAllowed = true;        // false once rows written at once make a save necessary
  bool closeAllowed = false;
  Time legWaiting;  // the legs' waiting time now (kept by the leg list)
  // The driver lines as the operator has them on the form. Lines added, changed or
  // removed on the form are written by the save, in its transaction; until then the
  // database does not see them, so a form given up leaves no line behind.
  std::vector<HeldDriverLine> driverLines;
  bool holdsDriverLines = false;  // set while the form can be saved (insert, change of an unbilled job)
  // The site edition's form: its own audit and job events, no times taken from the
  // legs, the driver cost rates, and the single driver's truck on every shipment line.
  bool siteEdition = false;
};

// Billed jobs (the job rules' one reading of it) are not priced, saved or changed in their
// legs.
inline bool isBilled(const dict::INV_Record& job) { return jobrules::isBilled(job); }
// The status the client period end gives a billed job ('P' is read as 'B'): its form no
// longer adds or removes drivers.
inline bool billedStatus(const dict::INV_Record& job) { return job.STATUS == "B" || job.STATUS == "P"; }
// What the job forms' disabled buttons say in their tool tips.
inline constexpr const char* kBilledJobWhy = jobrules::kBilledText.data();
inline constexpr const char* kMustSaveJobWhy = "The job's legs or drivers are already written: save the job.";

// Takes the opening copy of the job in INV, its legs and its driver lines (also the
// form's working copy of them). The row as read is INV too unless the caller set it.
void takeOpeningCopy(JobFormState& form);
void takeOpeningCopy(JobFormState& form, const dict::INV_Record& asRead);

}  // namespace vok::booking
