#include "jobs/despatch/boards/site_board_selection.h"

#include <vector>

#include "platform/base/text_util.h"

namespace vok::despatch {

BoardCondition siteUnallocatedCondition(SiteUnallocatedSelection& sel, std::string_view prefix, Date today,
                                        std::string_view loginBranch) {
  const std::string p(prefix);
  BoardCondition c;
  c.sql = "(" + p + "STATUS IS NULL OR " + p + "STATUS = '')";
  if (clip(sel.jobClass) != "All") {
    c.sql += " AND " + p + "JOB_SOURCE = ?";
    c.params.emplace_back(clip(sel.jobClass));
  }
  if (clip(sel.jobType) != "All") {
    c.sql += " AND " + p + "JOB_TYPE = ?";
    c.params.emplace_back(clip(sel.jobType));
  }
  std::vector<std::string> missing;
  if (sel.notAllocated == "Y") missing.push_back(p + "TIME_DESPATCHED IS NULL");
  if (sel.notPickedUp == "Y") missing.push_back(p + "TIME_PICKED_UP IS NULL");
  if (sel.notDelivered == "Y") missing.push_back(p + "TIME_DELIVERED IS NULL");
  if (missing.size() == 1) c.sql += " AND " + missing[0];
  if (missing.size() > 1) {
    c.sql += " AND (" + missing[0];
    for (std::size_t i = 1; i < missing.size(); ++i) c.sql += " OR " + missing[i];
    c.sql += ")";
  }
  if (sel.todayOrEarlier == "Y") {
    c.sql += " AND " + p + "JOB_DATE <= ?";
    c.params.emplace_back(today.toSql());
  } else {
    if (sel.from.empty()) sel.from = today - 100;
    if (sel.to.empty()) sel.to = today + 100;
    c.sql += " AND " + p + "JOB_DATE >= ? AND " + p + "JOB_DATE <= ?";
    c.params.emplace_back(sel.from.toSql());
    c.params.emplace_back(sel.to.toSql());
  }
  if (!clip(loginBranch).empty()) {
    c.sql += " AND (" + p + "BRANCH IS NULL OR " + p + "BRANCH = '' OR " + p + "BRANCH = ?)";
    c.params.emplace_back(clip(loginBranch));
  }
  return c;
}

}  // namespace vok::despatch
