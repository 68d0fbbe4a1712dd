// The job's cost as the pay of each of its driver lines.
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "services/pricing/pricing.h"
#include "services/pricing/sql_rows.h"

namespace vok::services {

void CALCULATEJOBCOST() {
  costJobOverLines(readAll(ACCESS_INV_DRIV, INV_DRIV,
                           "SELECT * FROM inv_driv WHERE JOB_NO = ? ORDER BY DRIVER_CODE, TRUCK_REG",
                           {INV.JOB_NO}));
}

void costJobOverLines(const std::vector<dict::INV_DRIV_Record>& lines) {
  INV.INV_COST = 0;
  for (const auto& line : lines) {
    INV_DRIV = line;
    if (!line.PAY_OVERRIDE.value().isZero()) {
      INV.INV_COST = INV.INV_COST.value() + line.PAY_OVERRIDE.value();
      continue;
    }
    // Only a current driver is paid.
    if (readFirst(ACCESS_DRIVFILE, "SELECT * FROM drivfile WHERE DRIVER_CODE = ? AND END_DATE IS NULL",
                  {static_cast<int>(line.DRIVER_CODE)})) {
      INV.INV_COST = INV.INV_COST.value() + vok::Decimal::fromDouble(CALCULATEDRIVERPAY(), 2);
    }
  }
}

}  // namespace vok::services
