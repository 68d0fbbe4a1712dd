/*
 * Maps the names of the add-on procedures to the functions that open them, so that a caller can
 * start one by its name.
 */
#include "addons/library/addon_procedures.h"

#include "addons/accounting/myob_inv_dump.h"
#include "addons/devices/device_queue_windows.h"
#include "addons/messages/driver_messages.h"
#include "addons/partner/partner_error_files.h"
#include "addons/schedule/scheduled_tasks.h"

namespace vok::addons {

const ui::ProcedureList& addonProcedures() {
  // Built on the first call; later calls share the same list.
  static const ui::ProcedureList list = {
      {"MYOB_INV_DUMP", &MYOB_INV_DUMP},       {"BROWSEMDTXOUT", &BROWSEMDTXOUT},
      {"BROWSEDRIVFYIMSG", &BROWSEDRIVFYIMSG}, {"HALVIK_FAILED_XML", &HALVIK_FAILED_XML},
      {"BROWSESCHEDULE", &BROWSESCHEDULE},
  };
  return list;
}

}  // namespace vok::addons
