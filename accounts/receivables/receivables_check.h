#pragma once
// The rules the receivables books keep after anything the office does, checked against
// the tables as they stand:
//   - per client: TOTAL_OS = CURR_OS + PER_BAL1 .. PER_BAL13 + UNALLOC_AMT;
//   - per client: CURR_OS = what its jobs in accounts not yet billed owe (cash jobs
//     left out; a job on a daily invoice is owed through its statement instead);
//   - per client: UNALLOC_AMT = − the unallocated amounts of its entries in the
//     balances (status NEW, NA, OLD; a future entry is not in them yet);
//   - per client: each period balance = what its statements of that period still owe,
//     plus the lines of its future entries on them (they lower the statements before
//     they reach the balances), aged by periodBucket();
//   - per entry: UNALLOC_AMT = AMOUNT − its lines;
//   - per statement: STMNT_AMT_OS = STMNT_AMT − its lines, never below zero once it has
//     lines;
//   - per statement of a daily invoice with a transport total: TRANSPORT_TOTAL = the
//     charges of the jobs it billed (those still in accounts), so no job was billed at
//     other figures than printed.
// The tests run it after every step; a balance check tool can show its findings.
#include <string>
#include <vector>

namespace vok::pcj {

// Every rule broken, one text each naming the client, entry or statement; empty when
// the books agree. `client` limits the check to one client.
std::vector<std::string> checkReceivables(const std::string& client = {});

}  // namespace vok::pcj
