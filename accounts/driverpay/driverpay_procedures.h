#pragma once
// The driver pay windows the desktop registers by name.
#include "platform/ui/procedure_registry.h"

namespace vok::driverpay {

const ui::ProcedureList& driverPayProcedures();

}  // namespace vok::driverpay
