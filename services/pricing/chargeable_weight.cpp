// Chargeable weight of one leg: the larger of its weight and its cubic weight.
#include "dictionary/reads/service.h"
#include "dictionary/tables/custcubconv.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/service.h"
#include "platform/base/error_object.h"
#include "services/pricing/charge_run.h"
#include "services/pricing/job_reads.h"
#include "services/pricing/sql_rows.h"

namespace vok::services {

void GetChargeableWeight(ChargeRun& run) {
  if (run.cubic.value().isZero()) return;
  // The client's factor for the service, else the service's own. The factor starts at 0
  // so that a factor left in the buffer by an earlier look-up is never used.
  CUSTCUBCONV.CUB_CONV = 0;
  if (!run.rules.clientCubicFactor) {
    // The service's own factor only (the web's pricing).
    if (run.rows ? run.rows->service.has_value() : vok::dict::readRow(SERVICE, run.service).found) {
      if (run.rows) SERVICE = *run.rows->service;
      CUSTCUBCONV.CUB_CONV = SERVICE.CUB_CONV;
    }
  } else if (run.rows) {
    // The rows read for the leg, taken as the two statements below would take them.
    const LegRows& rows = *run.rows;
    if (rows.clientFactor) CUSTCUBCONV = *rows.clientFactor;
    if (!rows.clientFactor || CUSTCUBCONV.CUB_CONV == 0) {
      CUSTCUBCONV.CUB_CONV = 0;
      if (rows.service) {
        SERVICE = *rows.service;
        CUSTCUBCONV.CUB_CONV = SERVICE.CUB_CONV;
      }
    }
  } else if (ACCESS_CUSTCUBCONV.sendSql("SELECT * FROM custcubconv WHERE CLIENT_CODE = ? AND SERVICE = ?",
                                        {INV.CLIENT_CODE.clip(), run.service}) != 0) {
    // The operator is told; the leg is then priced on its own weight (no cubic weight),
    // without trying the service's factor.
    ErrorManager::current()->sink().show("Error", "SQL error: attempting to get CustCubConv record",
                                         Icon::Error, Button::Ok, Button::Ok);
  } else if (ACCESS_CUSTCUBCONV.nextRow() != 0 || CUSTCUBCONV.CUB_CONV == 0) {
    CUSTCUBCONV.CUB_CONV = 0;
    if (vok::dict::readRow(SERVICE, run.service).found) {
      CUSTCUBCONV.CUB_CONV = SERVICE.CUB_CONV;
    }
  }
  const vok::Dec<7, 1> cubicWeight = run.cubic.value() * vok::Decimal(CUSTCUBCONV.CUB_CONV);
  if (cubicWeight.value() > run.weight.value()) run.weight = cubicWeight;
}

}  // namespace vok::services
