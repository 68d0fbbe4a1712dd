#pragma once
// The document windows the desktop registers by name, and the quote it hands the job
// lists and the job form.
#include "platform/ui/procedure_registry.h"

namespace vok::documents {

const ui::ProcedureList& documentProcedures();

}  // namespace vok::documents
