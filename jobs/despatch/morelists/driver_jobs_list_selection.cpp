/*
 * Turns a driver code or the list's selection fields into the row conditions the driver job list
 * is read with; the opening condition also sets the driver number that a later "Get Records"
 * starts from.
 */
#include <charconv>

#include "jobs/despatch/morelists/driver_jobs_list.h"
#include "platform/base/text_util.h"

namespace vok::despatch {

namespace {

using dict::INV_DRIV_Record;
using Lines = table::Where<INV_DRIV_Record>;

Lines lineStatusCondition(std::string_view status) {
  const std::string chosen = clip(status);
  if (chosen == "Not Paid") return table::ne(&INV_DRIV_Record::STATUS, "P");
  if (chosen == "Paid") return table::eq(&INV_DRIV_Record::STATUS, "P");
  // "All", like a text not known here, puts no condition on STATUS.
  return {};
}

}  // namespace

std::int32_t driverNumberOf(std::string_view driverCode) {
  const std::string code = clip(left(driverCode));
  std::int32_t number = 0;
  // Parsing stops at the first non-digit, so "12AB" gives 12; a number too large for 32 bits
  // leaves 0.
  std::from_chars(code.data(), code.data() + code.size(), number);
  return number;
}

Lines initialDriverJobsWhere(std::string_view driverCode, DriverJobsSelection& sel) {
  const Lines unpaid = table::ne(&INV_DRIV_Record::STATUS, "P");
  if (clip(driverCode).empty()) return unpaid;
  sel.driver = driverNumberOf(driverCode);
  return table::eq(&INV_DRIV_Record::DRIVER_CODE, sel.driver) && unpaid;
}

Lines driverJobsWhere(DriverJobsSelection& sel) {
  return selectionWhere(table::eq(&INV_DRIV_Record::DRIVER_CODE, sel.driver), sel.from, sel.to, sel.jobNo,
                        lineStatusCondition(sel.status));
}

}  // namespace vok::despatch
