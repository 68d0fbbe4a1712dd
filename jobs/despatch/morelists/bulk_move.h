#pragma once
// Moving, in one run, every operations job dated up to a day (optionally of one client)
// that is ready for billing to accounts, with the client balances of the one-job move.
#include <functional>
#include <string>

#include "platform/base/date_time.h"

// "Move Jobs from Operations to Accounts" (export BULKMOVETOACCTS), started from the
// menu: one run on OK, then the window closes. Asks no right.
void BulkMoveToAccts();

namespace vok::despatch {

// The last day jobs may be moved up to: the earliest of today and the next weekly,
// fortnightly and monthly period ends that are set (CONTROL buffer).
Date latestTransferDate();

// The options "POD REQUIRED FOR BILLING" ("Y" or "YES", any case) and "COMPLETED DATE
// REQUIRED FOR BILLING" (first character 'Y'), read from the settings now.
bool podRequiredForBilling();
bool completedDateRequiredForBilling();

struct BulkMove {
  Date toDate;              // jobs dated up to this day (cut back to the latest transfer date)
  std::string client;       // blank: every client
  bool zeroPriced = false;  // also jobs whose charge is 0
};

// The run: each candidate (STATUS blank, dated up to `toDate`) with a charge (or
// zero-priced allowed), a POD name and a delivery date where the options ask, and a
// driver, moves to accounts; `progress` is told the client and date of each job as it
// goes. False when the candidates could not be selected (told by a message).
bool bulkMoveToAccounts(BulkMove run, const std::function<void(const std::string&)>& progress);

}  // namespace vok::despatch
