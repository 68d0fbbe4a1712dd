#include <array>
#include <utility>

#include "jobs/despatch/morelists/client_jobs_list.h"
#include "platform/base/text_util.h"

namespace vok::despatch {

namespace {

// A quote ('Q') is no job of the client's: no choice lists it.
constexpr std::array<StatusCondition, 4> kStatusConditions{{
    {"Accounts", " AND INV.STATUS = 'A'"},
    {"Operations", " AND (INV.STATUS IS NULL OR INV.STATUS = '')"},
    {"Billed", " AND INV.STATUS = 'B'"},
    {"All", " AND (INV.STATUS IS NULL OR INV.STATUS <> 'Q')"},
}};

}  // namespace

JobListWhere initialClientJobsWhere(std::string_view clientCode) {
  return {"INV.CLIENT_CODE = ? AND INV.STATUS = 'A'", {clip(clientCode)}};
}

JobListWhere selectionWhere(std::string_view alias, JobListWhere owner, Date& from, Date& to,
                            std::uint32_t jobNo, std::string_view status,
                            std::span<const StatusCondition> conditions) {
  if (from.empty()) from = to;
  if (to.empty()) to = from;
  const std::string table(alias);
  if (jobNo != 0) return {table + ".JOB_NO = ?", {static_cast<long long>(jobNo)}};
  JobListWhere w = std::move(owner);
  if (!from.empty()) {
    w.sql += " AND " + table + ".JOB_DATE >= ? AND " + table + ".JOB_DATE <= ?";
    w.params.emplace_back(from.toSql());
    w.params.emplace_back(to.toSql());
  }
  const std::string chosen = clip(status);
  for (const auto& [name, condition] : conditions)
    if (name == chosen) w.sql += condition;
  return w;
}

JobListWhere clientJobsWhere(std::string_view clientCode, ClientJobsSelection& sel) {
  return selectionWhere("INV", {"INV.CLIENT_CODE = ?", {clip(clientCode)}}, sel.from, sel.to, sel.jobNo,
                        sel.status, kStatusConditions);
}

}  // namespace vok::despatch
