#pragma once
// The rules the driver pay cycle keeps between a statement run and the period end, for
// the tests to check after each step.
#include <string>
#include <vector>

namespace vok::driverpay {

// What breaks the rules, one text per fault (empty when they hold):
// - every job-driver line on a statement ('X') or paid by a period end ('P' with a
//   period) has its driver's history row of that period;
// - an 'X' line always names its period;
// - an open extra payment or deduction stamped with a period names one that has the
//   driver's history row.
std::vector<std::string> driverPayInvariantFaults();

}  // namespace vok::driverpay
