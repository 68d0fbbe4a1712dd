#pragma once
// The add-on tools' procedures that a program can start by name.
#include "platform/ui/procedure_registry.h"

namespace vok::addons {

const ui::ProcedureList& addonProcedures();

}  // namespace vok::addons
