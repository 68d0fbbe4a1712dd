/*
 * Pairs three procedure names with their function pointers in one static list, built on the first
 * call and returned by reference.
 */
#include "accounts/driverpay/driverpay_procedures.h"

#include "accounts/driverpay/driver_pay.h"

namespace vok::driverpay {

const ui::ProcedureList& driverPayProcedures() {
  static const ui::ProcedureList list = {
      {"PRINTDRIVERSTMNTSEL", &PRINTDRIVERSTMNTSEL},
      {"PERIODENDFORDRIVERS", &PERIODENDFORDRIVERS},
      {"ARCHIVEDRIVER", &ARCHIVEDRIVER},
  };
  return list;
}

}  // namespace vok::driverpay
