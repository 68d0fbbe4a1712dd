#pragma once
// The client balance tools: the current-balance check sets CURR_OS (and TOTAL_OS by the
// same difference) from the client's jobs in accounts; the rebuild works out every
// balance from the jobs, the statements and the receivables entries. Both leave cash
// jobs out (they never enter a client's balances), age statements by periodBucket() as
// posting and the period end do, and run in one transaction that locks the clients it
// reads, so a failed read writes nothing and the books never hold half a rebuild.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/work.h"

namespace vok::periodend {

// The unit of work's outcome, with what it read and changed beside it.
struct BalanceToolResult : db::Outcome {
  int clients = 0;                   // clients read
  int changed = 0;                   // clients written
  std::vector<std::string> skipped;  // clients without period dates (rebuild only)
};

using ClientProgress = std::function<void(const std::string& client)>;

// Clients from `from` to `to` (only `from`: that client; neither: all). Needs the right
// "Update" on "CheckClientCurrBal".
BalanceToolResult checkClientCurrentBalances(const std::string& from, const std::string& to,
                                             const ClientProgress& progress = {});

// One client, or all when `client` is blank. Needs the right "Allowed" on
// "RebuildClientBalances". A client whose billing period has no period dates is left
// as it is and named in `skipped`.
BalanceToolResult rebuildClientBalances(const std::string& client, const ClientProgress& progress = {});

}  // namespace vok::periodend
