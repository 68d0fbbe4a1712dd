#pragma once
// What the two unallocated boards (standard and site edition) do alike: their allocate
// and pre-allocate buttons and the colours of overdue jobs.
#include <cstdint>
#include <functional>
#include <string_view>

#include "jobs/despatch/boards/board_selection.h"
#include "platform/ui/list_model.h"

namespace vok::despatch {

// Allocate: a job that already has a driver is allocated again only when the operator
// says so. True when the allocation window ran (the list is to be read again).
bool allocateListedJob(std::uint32_t jobNo);

// Pre-allocate: refused for a job that already has a driver, and on a failed read (the
// message names `board`); `fetchSelected` loads the whole job first. True when the
// pre-allocation ran.
bool preAllocateListedJob(std::uint32_t jobNo, std::string_view board,
                          const std::function<bool()>& fetchSelected);

// White on red for a late delivery, white on blue for a late pick-up.
void colourOverdue(ui::ListRow& row, const OverdueMarks& marks);

}  // namespace vok::despatch
