#include "addons/library/addon_procedures.h"

#include "addons/accounting/myob_inv_dump.h"

namespace vok::addons {

const ui::ProcedureList& addonProcedures() {
  static const ui::ProcedureList list = {
      {"MYOB_INV_DUMP", &MYOB_INV_DUMP},
  };
  return list;
}

}  // namespace vok::addons
