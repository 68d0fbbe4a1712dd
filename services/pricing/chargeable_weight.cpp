// Chargeable weight of one leg: the larger of its weight and its cubic weight.
#include "dictionary/tables.h"
#include "services/pricing/charge_run.h"
#include "services/pricing/sql_rows.h"

namespace vok::services {

void GetChargeableWeight(ChargeRun& run) {
  if (run.cubic.value().isZero()) return;
  // The client's factor for the service, else the service's own. The factor starts at 0
  // so that a factor left in the buffer by an earlier look-up is never used.
  CUSTCUBCONV.CUB_CONV = 0;
  const bool clientRow = readFirst(ACCESS_CUSTCUBCONV,
                                   "SELECT * FROM custcubconv WHERE CLIENT_CODE = ? AND SERVICE = ?",
                                   {INV.CLIENT_CODE.clip(), run.service});
  if (!clientRow || CUSTCUBCONV.CUB_CONV == 0) {
    CUSTCUBCONV.CUB_CONV = 0;
    if (readFirst(ACCESS_SERVICE, "SELECT * FROM service WHERE SERVICE = ?", {run.service})) {
      CUSTCUBCONV.CUB_CONV = SERVICE.CUB_CONV;
    }
  }
  const vok::Dec<7, 1> cubicWeight = run.cubic.value() * vok::Decimal(CUSTCUBCONV.CUB_CONV);
  if (cubicWeight.value() > run.weight.value()) run.weight = cubicWeight;
}

}  // namespace vok::services
