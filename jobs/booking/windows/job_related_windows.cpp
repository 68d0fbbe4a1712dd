/*
 * Opens the sub-record windows of the job in INV and carries their results back into the job's own
 * figures. openRelatedWindow picks the window by button name and, after the dimensions window,
 * lets takeDimensionsCubic update INV.CUBIC; itemsFromContainers does the same for INV.ITEMS but
 * is a separate call. Both change only the INV buffer, and neither touches a billed job.
 */
#include "jobs/booking/windows/job_related_windows.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "dictionary/reads/inv_dim.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/service.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/booking/job_opening.h"
#include "jobs/subrecords/subrecord_windows.h"
#include "platform/base/text_util.h"
#include "platform/table/row_query.h"
#include "services/settings/settings_access.h"

namespace vok::booking {

namespace {

// The job's cubic metres from its dimension lines, when they sum to something new. A
// billed job keeps the figures it was invoiced with (its form saves nothing).
void takeDimensionsCubic() {
  if (isBilled(INV)) return;
  const auto total = table::Rows<dict::INV_DIM_Record>()
                         .where(table::eq(&dict::INV_DIM_Record::JOB_NO, INV.JOB_NO))
                         .sum(&dict::INV_DIM_Record::CUBIC_METRES);
  // No total, or a total of zero, leaves the cubic metres already on the job alone.
  if (!total || total->isZero()) return;
  // The sum is read into a copy of the field, so both sides of the comparison below have the
  // field's own type.
  auto sum = INV.CUBIC;
  sum.fromSql(total->toString());
  if (sum.value() == INV.CUBIC.value()) return;
  tell("Cubic Metres will be changed as a result of these new dimensions", "Warning");
  INV.CUBIC = sum;
}

}  // namespace

std::optional<std::string> itemsFromContainers() {
  const std::string option = clip(GET_CONFIG_VALUE("Update Items With Number Of Containers"));
  if (option.empty() || (option[0] != 'Y' && option[0] != 'y')) return std::nullopt;
  const auto count = jobContainerCount(INV.JOB_NO);
  if (!count || isBilled(INV)) return containersCaption(count);
  // ITEMS takes a 16-bit value, so a larger count is capped: 40000 containers give 32767. The
  // caption is built from the stored value and shows the same number.
  INV.ITEMS = static_cast<std::int16_t>(std::min<long long>(*count, INT16_MAX));
  return containersCaption(static_cast<long long>(INV.ITEMS));
}

bool openRelatedWindow(const std::string& button) {
  if (button == "References") {
    BrowseINV_REFS(INV.JOB_NO);
  } else if (button == "PodSignatures") {
    ViewPOD_Signatures(INV.JOB_NO);
  } else if (button == "Images") {
    ViewJobImages(INV.JOB_NO);
  } else if (button == "Containers") {
    BrowseINVcontainers(INV.JOB_NO);
  } else if (button == "Dimensions") {
    BrowseINV_DIM(INV.JOB_NO, INV.CLIENT_CODE.clip(), INV.SERVICE.clip());
    takeDimensionsCubic();
  } else {
    return false;
  }
  return true;
}

}  // namespace vok::booking
