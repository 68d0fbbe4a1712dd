#pragma once
// The one-shot revenue tools of despatch: re-splitting the revenue of every job of a date
// range among its drivers, and removing driver lines whose job no longer exists. Both
// work on the calling thread's connection, open no transaction spanning the run (each
// job, each delete takes effect at once) and report what they are at through `progress`.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/date_time.h"

namespace vok::despatch {

using Progress = std::function<void(const std::string& text)>;

struct RevenueRange {
  Date from, to;       // an empty date selects nothing
  std::string branch;  // blank: every branch
};

// The progress text of one job: its date dd/mm/yyyy, a blank, the job number
// right-aligned in ten places.
std::string revenueProgressText(Date jobDate, std::uint32_t jobNo);

// Splits the charge of every job dated within the range (quotes and jobs without a
// status left out), of the branch when one is given, in the order the database returns
// them. Returns the number of jobs visited.
long long splitJobRevenueRange(const RevenueRange& range, const Progress& progress = {});

// Deletes the driver lines of every job number that has no job, reporting the job number
// once per orphaned line. A job that appears meanwhile keeps its lines. Returns the number
// of lines selected.
long long cleanOrphanDriverLines(const Progress& progress = {});

}  // namespace vok::despatch
