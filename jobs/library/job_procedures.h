#pragma once
// The job subsystem's procedures that a program can start by name.
#include "platform/ui/procedure_registry.h"

namespace vok::jobs {

const ui::ProcedureList& jobProcedures();

}  // namespace vok::jobs
