/*
 * Builds the WHERE text and its bound values for a driver's job lines. The opening filter stores
 * the driver number in the selection, where the later filter reads it.
 */
#include <array>
#include <charconv>
#include <utility>

#include "jobs/despatch/driver_jobs_list.h"
#include "platform/base/text_util.h"

namespace vok::despatch {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kStatusConditions{{
    {"Not Paid", " AND INVD.STATUS <> 'P'"},
    {"Paid", " AND INVD.STATUS = 'P'"},
}};

}  // namespace

std::int32_t driverNumberOf(std::string_view driverCode) {
  const std::string code = clip(left(driverCode));
  std::int32_t number = 0;
  // On failure number stays 0, so a code without leading digits gives 0, while "12A" gives 12.
  std::from_chars(code.data(), code.data() + code.size(), number);
  return number;
}

JobListWhere initialDriverJobsWhere(std::string_view driverCode, DriverJobsSelection& sel) {
  if (clip(driverCode).empty()) return {"INVD.STATUS <> 'P'", {}};
  sel.driver = driverNumberOf(driverCode);
  return {"INVD.DRIVER_CODE = ? AND INVD.STATUS <> 'P'", {static_cast<long long>(sel.driver)}};
}

JobListWhere driverJobsWhere(DriverJobsSelection& sel) {
  // One date given alone is copied to the other, making a one-day range; with both empty no date
  // condition is added.
  if (sel.from.empty()) sel.from = sel.to;
  if (sel.to.empty()) sel.to = sel.from;
  if (sel.jobNo != 0) return {"INVD.JOB_NO = ?", {static_cast<long long>(sel.jobNo)}};
  JobListWhere w{"INVD.DRIVER_CODE = ?", {static_cast<long long>(sel.driver)}};
  if (!sel.from.empty()) {
    w.sql += " AND INVD.JOB_DATE >= ? AND INVD.JOB_DATE <= ?";
    w.params.emplace_back(sel.from.toSql());
    w.params.emplace_back(sel.to.toSql());
  }
  const std::string status = clip(sel.status);
  // Any other status text, blank included, matches no entry and leaves paid and unpaid lines
  // listed.
  for (const auto& [name, condition] : kStatusConditions)
    if (name == status) w.sql += condition;
  return w;
}

}  // namespace vok::despatch
