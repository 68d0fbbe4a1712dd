#pragma once
// The roll of one client inside the client period end's transaction: balances and sales
// move one period on, the statement summary becomes the period's statement, the jobs in
// accounts and the warehouse charges are billed, the receivables entries move to their
// next status, future entries up to the next period end come in, old paid statements
// are purged and the client row is written once.
#include "accounts/periodend/client_balances.h"
#include "accounts/periodend/client_period_end.h"
#include "accounts/periodend/period_end_sql.h"
#include "platform/db/work.h"
#include "services/settings/period_dates.h"

namespace vok::periodend {

struct RollContext {
  const ClientPeriodEndRequest& request;
  PeriodDates before;  // the series' dates as the run found them
  PeriodDates after;   // the series' dates as the run leaves them
  db::Work& work;
  PeriodTotals& totals;
  const Progress& progress;
};

// False when a statement failed (the context's work keeps why); the caller undoes the work.
bool rollClient(ClientBalances& client, RollContext& ctx);

}  // namespace vok::periodend
