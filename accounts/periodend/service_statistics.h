#pragma once
// The service statistics: how the client charges and the jobs of a date range (and
// optionally one branch) divide among the services. A job's own service gets the job
// and its charge less its legs' charges; each leg's service gets the leg's charge (a
// quoted job's charge stays whole with its own service). Jobs held as quotes and jobs
// of clients left out of the statistics never count. The figures are stored, all in
// one transaction, in the run's own work file (SERVICE_STATS, a temporary table of the
// thread's connection) for its list to show: each operator's run keeps its figures, and
// no run or opening touches another's.
#include <string>

#include "platform/base/date.h"
#include "platform/base/decimal.h"

namespace vok::periodend {

struct ServiceStatistics {
  bool done = false;
  std::string message;
  Decimal totalCharge = Decimal(0).rescaled(2);
  long long totalJobs = 0;
  long long totalLegs = 0;
};

// This thread's figures emptied (the window's opening).
bool clearServiceStatistics();

// `from` blank: today; `to` blank: `from`; `branch` blank: all branches.
ServiceStatistics computeServiceStatistics(Date from, Date to, const std::string& branch);

}  // namespace vok::periodend
