#pragma once
// The maintenance subsystem's procedures that a program can start by name.
#include "platform/ui/procedure_registry.h"

namespace vok::maintenance {

const ui::ProcedureList& maintenanceProcedures();

}  // namespace vok::maintenance
