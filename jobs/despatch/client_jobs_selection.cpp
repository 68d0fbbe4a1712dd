/*
 * Builds the SQL condition for a client's job list, with values bound as parameters in the order
 * of their question marks. Only the fixed status texts are joined in directly.
 */
#include <array>
#include <utility>

#include "jobs/despatch/client_jobs_list.h"
#include "platform/base/text_util.h"

namespace vok::despatch {

namespace {

// Each text starts with AND because it is appended to a condition that already names the client.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kStatusConditions{{
    {"Accounts", " AND INV.STATUS = 'A'"},
    {"Operations", " AND (INV.STATUS IS NULL OR INV.STATUS = '')"},
    {"Billed", " AND INV.STATUS = 'B'"},
}};

}  // namespace

JobListWhere initialClientJobsWhere(std::string_view clientCode) {
  return {"INV.CLIENT_CODE = ? AND INV.STATUS = 'A'", {clip(clientCode)}};
}

JobListWhere clientJobsWhere(std::string_view clientCode, ClientJobsSelection& sel) {
  // One date alone means that single day.
  if (sel.from.empty()) sel.from = sel.to;
  if (sel.to.empty()) sel.to = sel.from;
  // A job number replaces the client, date and status conditions.
  if (sel.jobNo != 0) return {"INV.JOB_NO = ?", {static_cast<long long>(sel.jobNo)}};
  JobListWhere w{"INV.CLIENT_CODE = ?", {clip(clientCode)}};
  if (!sel.from.empty()) {
    w.sql += " AND INV.JOB_DATE >= ? AND INV.JOB_DATE <= ?";
    w.params.emplace_back(sel.from.toSql());
    w.params.emplace_back(sel.to.toSql());
  }
  const std::string status = clip(sel.status);
  for (const auto& [name, condition] : kStatusConditions)
    if (name == status) w.sql += condition;
  return w;
}

}  // namespace vok::despatch
