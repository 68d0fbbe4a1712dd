/*
 * Builds a layout's select and turns each fetched row into a file line. The select list and the
 * values handed to rowLine share the layout's column order, so values are matched to columns by
 * position alone.
 */
#include "integration/transfer/transfer_rows.h"

#include <optional>

namespace vok::integration {

std::string selectOf(const TransferFileLayout& layout, const std::string& rest) {
  return "SELECT " + selectList(layout) + " FROM " + layout.table + " " + rest;
}

bool appendRowLines(const std::string& sql, const std::vector<db::Param>& params,
                    const TransferFileLayout& layout, std::string& lines, std::string& problem) {
  db::Statement st;
  const auto refused = [&] {
    problem = "The rows of " + std::string(layout.table) + " could not be read: " + st.error().describe();
    return false;
  };
  if (!st.run(sql, params)) return refused();
  const int n = static_cast<int>(layout.columns.size());
  while (st.fetch()) {
    std::vector<std::optional<std::string>> row;
    // Result columns count from 1; an SQL NULL stays nullopt and becomes an empty field.
    for (int i = 1; i <= n; ++i) row.push_back(st.text(i));
    lines += rowLine(layout, row);
  }
  // fetch() also ends the loop when reading breaks off, so without this check a partial result
  // would pass as complete.
  if (st.failed()) return refused();
  return true;
}

// The && chain stops at the first refusal; lines appended before it stay in `lines`, so a caller
// must not use them after false.
bool appendJobRowLines(long long jobNo, JobRowLines& lines, std::string& problem) {
  return appendRowLines(selectOf(legLayout(), "WHERE JOB_NO = ? ORDER BY POSITION"), {jobNo}, legLayout(),
                        lines.legs, problem) &&
         appendRowLines(selectOf(chargeLayout(), "WHERE JOB_NO = ? ORDER BY LINE_NO"), {jobNo},
                        chargeLayout(), lines.charges, problem) &&
         appendRowLines(selectOf(driverLayout(), "WHERE JOB_NO = ? ORDER BY DRIVER_CODE, TRUCK_REG"), {jobNo},
                        driverLayout(), lines.drivers, problem);
}

}  // namespace vok::integration
