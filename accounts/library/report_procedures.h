#pragma once
// The accounting reports' procedures, by the names the desktop menu knows them by.
#include "platform/ui/procedure_registry.h"

namespace vok::accounts {

const ui::ProcedureList& reportProcedures();

}  // namespace vok::accounts
