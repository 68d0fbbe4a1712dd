#pragma once
// The selection of the main jobs list: which jobs "Get Records" lists (status, client,
// date range, one job number, branch) as conditions on the jobs, and the
// state of the Move and quote buttons that goes with the status chosen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/reads/inv.h"
#include "platform/base/date_time.h"
#include "platform/table/row_query.h"

namespace vok::despatch {

// SEL_STATUS: "Operations", "Accounts", "Billed", "All Jobs" or "Quotes".
struct MainJobsSelection {
  std::string status = "Operations";
  std::string client;  // blank: every client
  Date from, to;       // job date range, empty: none
  std::uint32_t jobNo = 0;
  std::string branch;  // SEL_BRANCH
};

struct JobListButtons {
  bool moveShown = false;
  std::string moveText = "Move Job to Accounts";
  bool quoteShown = false;
};

struct MainJobsCondition {
  table::Where<dict::INV_Record> rows;  // none: the list keeps its rows
  // "All Jobs" or "Billed" without a client or a date range lists nothing new.
  bool needsClientOrDates = false;
  JobListButtons buttons;
};

// The list's first condition: the operations jobs (of the operator's branch and those
// without a branch in a multi-branch installation, where a login branch becomes
// SEL_BRANCH).
MainJobsCondition initialMainJobsCondition(MainJobsSelection& sel, bool multiBranch,
                                           std::string_view loginBranch);

// "Get Records": a single given date stands for the range of that day, a login branch
// always replaces SEL_BRANCH, and a job number finds the job whatever its status, client
// or date (but not in another branch).
MainJobsCondition mainJobsCondition(MainJobsSelection& sel, bool multiBranch, std::string_view loginBranch);

}  // namespace vok::despatch
