#include <array>
#include <charconv>

#include "jobs/despatch/morelists/driver_jobs_list.h"
#include "platform/base/text_util.h"

namespace vok::despatch {

namespace {

constexpr std::array<StatusCondition, 2> kSelectionStatusConditions{{
    {"Not Paid", " AND INVD.STATUS <> 'P'"},
    {"Paid", " AND INVD.STATUS = 'P'"},
}};

}  // namespace

std::int32_t driverNumberOf(std::string_view driverCode) {
  const std::string code = clip(left(driverCode));
  std::int32_t number = 0;
  std::from_chars(code.data(), code.data() + code.size(), number);
  return number;
}

JobListWhere initialDriverJobsWhere(std::string_view driverCode, DriverJobsSelection& sel) {
  if (clip(driverCode).empty()) return {"INVD.STATUS <> 'P'", {}};
  sel.driver = driverNumberOf(driverCode);
  return {"INVD.DRIVER_CODE = ? AND INVD.STATUS <> 'P'", {static_cast<long long>(sel.driver)}};
}

JobListWhere driverJobsWhere(DriverJobsSelection& sel) {
  return selectionWhere("INVD", {"INVD.DRIVER_CODE = ?", {static_cast<long long>(sel.driver)}}, sel.from,
                        sel.to, sel.jobNo, sel.status, kSelectionStatusConditions);
}

}  // namespace vok::despatch
