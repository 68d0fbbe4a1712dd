/*
 * Turns the site board's selection into one condition on the jobs, starting from the status test
 * and joining on a further condition for each filter in use. A filter left at "All", or a login
 * without a branch, adds nothing.
 */
#include "jobs/despatch/boards/site_board_selection.h"

#include <vector>

#include "platform/base/text_util.h"

namespace vok::despatch {

table::Where<dict::INV_Record> siteUnallocatedCondition(SiteUnallocatedSelection& sel, Date today,
                                                        std::string_view loginBranch) {
  using R = dict::INV_Record;
  table::Where<R> c = table::eq(&R::STATUS, "");
  if (clip(sel.jobClass) != "All") c = c && table::eq(&R::JOB_SOURCE, clip(sel.jobClass));
  if (clip(sel.jobType) != "All") c = c && table::eq(&R::JOB_TYPE, clip(sel.jobType));
  // Any of the steps ticked still missing.
  std::vector<table::Where<R>> missing;
  if (sel.notAllocated == "Y") missing.push_back(table::isNull(&R::TIME_DESPATCHED));
  if (sel.notPickedUp == "Y") missing.push_back(table::isNull(&R::TIME_PICKED_UP));
  if (sel.notDelivered == "Y") missing.push_back(table::isNull(&R::TIME_DELIVERED));
  if (missing.size() == 1) c = c && missing.front();
  // Two or more ticked boxes are alternatives: with notAllocated and notPickedUp on, a despatched
  // job not yet picked up still matches. With no box ticked, the three times are not tested.
  if (missing.size() > 1) c = c && table::anyOf(missing);
  if (sel.todayOrEarlier == "Y") {
    c = c && table::le(&R::JOB_DATE, today);
  } else {
    // Each blank end is filled on its own, so a typed date stays.
    if (sel.from.empty()) sel.from = today - 100;
    if (sel.to.empty()) sel.to = today + 100;
    c = c && table::ge(&R::JOB_DATE, sel.from) && table::le(&R::JOB_DATE, sel.to);
  }
  // Jobs without a branch belong to every branch.
  if (!clip(loginBranch).empty()) c = c && table::in(&R::BRANCH, {std::string(), clip(loginBranch)});
  return c;
}

}  // namespace vok::despatch
