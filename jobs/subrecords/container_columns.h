#pragma once
// The columns of the two container lists (a job's containers, and the tracking list of
// all jobs' containers), over `INV_CONT` with the alias "CONT".
#include "platform/ui/patterns/sql_list.h"

namespace vok::jobs {

enum class ContainerListKind { OneJob, Tracking };

// Adds the select fields and columns; the first column orders the list.
void addContainerColumns(ui::SqlList& rows, ContainerListKind kind);

}  // namespace vok::jobs
