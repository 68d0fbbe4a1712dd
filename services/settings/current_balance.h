#pragma once
// What a client's current period balance (`CST:CURR_OS`) holds: the jobs in accounts
// that no invoice has billed yet. A cash job is paid on the spot and never reaches the
// balance; a job on a daily invoice is owed through that invoice's statement, which the
// billing ages into the period balances (period_dates.h) and takes off the current one.
// The balance tools and the receivables check count it by this one condition on `inv`.
namespace vok {

inline constexpr const char* kJobsOwedOnCurrentBalance =
    "STATUS = 'A' AND DATE_BILLED IS NULL AND CASH_JOB = 0";

}  // namespace vok
