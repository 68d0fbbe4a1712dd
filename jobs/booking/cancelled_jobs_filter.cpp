#include "jobs/booking/cancelled_jobs_filter.h"

#include "platform/base/text_util.h"

namespace vok::booking {

Condition cancelledJobsCondition(CancelledJobsSelection s) {
  Condition c;
  auto add = [&](const std::string& part) { c.sql += (c.sql.empty() ? "" : " AND ") + part; };
  const std::string loginBranch = clip(s.loginBranch);
  if (!loginBranch.empty()) s.branch = loginBranch;
  const std::string branch = clip(s.branch);
  if (s.jobNo != 0) {
    add("INVC.JOB_NO = ?");
    c.params.push_back(s.jobNo);
    if (!loginBranch.empty()) {
      add("INVC.BRANCH = ?");
      c.params.push_back(loginBranch);
    }
    return c;
  }
  if (s.from.empty()) s.from = s.to;
  if (s.to.empty()) s.to = s.from;
  if (!clip(s.client).empty()) {
    add("INVC.CLIENT_CODE = ?");
    c.params.push_back(clip(s.client));
  }
  if (!s.from.empty()) {
    add("INVC.JOB_DATE >= ? AND INVC.JOB_DATE <= ?");
    c.params.push_back(s.from.toSql());
    c.params.push_back(s.to.toSql());
  }
  if (!branch.empty()) {
    add("INVC.BRANCH = ?");
    c.params.push_back(branch);
  }
  return c;
}

}  // namespace vok::booking
