#pragma once
// The warehouse's procedures that a program can start by name.
#include "platform/ui/procedure_registry.h"

namespace vok::wh {

const ui::ProcedureList& warehouseProcedures();

}  // namespace vok::wh
