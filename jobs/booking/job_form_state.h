#pragma once
// What the standard job form keeps between its events: the request it was opened for,
// the opening copy of the job and its legs, the device change count and the few flags
// that later steps read.
#include <cstdint>
#include <vector>

#include "dictionary/tables.h"

namespace vok::booking {

enum class Request : std::uint8_t { None = 0, Insert = 1, Change = 2, Delete = 3, Select = 4, View = 6 };

struct OpeningCopy {
  dict::INV_Record job{};
  std::vector<dict::INV_FOJ_Record> legs;
  Time legWaiting;  // sum of the legs' waiting times
};

struct JobFormState {
  Request request = Request::None;
  OpeningCopy opening;
  std::uint32_t deviceChanges = 0;  // changes that matter to the driver's device
  std::uint8_t channel = 0;         // last channel chosen by the channel rule
  bool cancelAllowed = true;        // false once rows written at once make a save necessary
  bool closeAllowed = false;
  Time legWaiting;  // the legs' waiting time now (kept by the leg list)
};

// Billed jobs ('B', and 'P' treated alike) are not priced, saved or changed in their legs.
inline bool isBilled(const dict::INV_Record& job) { return job.STATUS == "B" || job.STATUS == "P"; }

// Takes the opening copy of the job in INV and its legs.
void takeOpeningCopy(JobFormState& form);

}  // namespace vok::booking
