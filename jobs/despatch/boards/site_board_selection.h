#pragma once
// What the site edition's unallocated-jobs board shows: the jobs in operations by job
// class, job type, which of despatch, pick-up and delivery is still missing (any of the
// boxes ticked), and today-or-earlier or a date range; an operator bound to a branch
// sees that branch's jobs and those of no branch. Every value is bound.
#include <string>
#include <string_view>

#include "jobs/despatch/boards/board_selection.h"

namespace vok::despatch {

struct SiteUnallocatedSelection {
  std::string jobClass = "All";                               // SEL_JOB_CLASS
  std::string jobType = "All";                                // SEL_JOB_TYPE
  std::string notAllocated = "Y", notPickedUp, notDelivered;  // check boxes, "Y" when on
  std::string todayOrEarlier = "Y";                           // SEL_TODAY
  Date from, to;                                              // FR_DATE, TO_DATE
  std::string warnMe;                                         // WARN_ME
};

// The conditions on the jobs. Without today-or-earlier, blank dates become today - 100
// and today + 100 days, kept in the selection.
table::Where<dict::INV_Record> siteUnallocatedCondition(SiteUnallocatedSelection& sel, Date today,
                                                        std::string_view loginBranch);

}  // namespace vok::despatch
