/*
 * Turns the list's selection into one condition: a job number decides alone apart from the login
 * branch, otherwise client, dates and branch are joined with AND.
 */
#include "jobs/booking/cancelled_jobs_filter.h"

#include "platform/base/text_util.h"

namespace vok::booking {

table::Where<dict::INV_CAN_Record> cancelledJobsCondition(CancelledJobsSelection s) {
  using R = dict::INV_CAN_Record;
  table::Where<R> c;
  const std::string loginBranch = clip(s.loginBranch);
  if (!loginBranch.empty()) s.branch = loginBranch;
  const std::string branch = clip(s.branch);
  if (s.jobNo != 0) {
    c = table::eq(&R::JOB_NO, s.jobNo);
    if (!loginBranch.empty()) c = c && table::eq(&R::BRANCH, loginBranch);
    return c;
  }
  // A single date stands for that one day: only `to` = 5 March selects 5 March to 5 March. With
  // both empty the date is not tested.
  if (s.from.empty()) s.from = s.to;
  if (s.to.empty()) s.to = s.from;
  if (!clip(s.client).empty()) c = c && table::eq(&R::CLIENT_CODE, clip(s.client));
  if (!s.from.empty()) c = c && table::ge(&R::JOB_DATE, s.from) && table::le(&R::JOB_DATE, s.to);
  if (!branch.empty()) c = c && table::eq(&R::BRANCH, branch);
  return c;
}

}  // namespace vok::booking
