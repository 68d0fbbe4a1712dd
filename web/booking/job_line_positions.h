#pragma once
// Positions of a job's lines (extra legs, containers): a new line goes one above the
// job's highest, worked out inside the insert's own unit of work with the job's lines
// locked, so two clerks adding lines to one job at once never get the same position.
#include <cstdint>
#include <string_view>

#include "platform/table/file_access.h"
#include "platform/web/form_engine.h"

namespace vok::booking {

struct LinePositions {
  std::string_view sqlTable;  // "inv_foj", "inv_cont": the lines' table (fixed by the code)
  int first = 1;              // a job's first line
  const char* field = "";     // the form's position field, where a refusal is shown
  const char* full = "";      // the message when no position is left after 255
};

// The job's highest position, read now (for a form to show); 0 when it has none.
int highestLinePosition(std::string_view sqlTable, std::uint32_t jobNo);
// The position a new line of the job gets after `highest`; 0 when none is left.
int nextLinePosition(const LinePositions& lines, int highest);

// Inserts the buffer of `access` as a new line of `jobNo` at the next position (written
// into the buffer through `setPosition`), then tells jobLinesChanged; one unit of work
// inside the save's transaction. TryAgain when the database undid it in a lock conflict.
web::WriteResult insertLineAtNextPosition(web::RequestContext& ctx, web::FormCall& call,
                                          table::FileAccess& access, const LinePositions& lines,
                                          std::uint32_t jobNo, void (*setPosition)(int));

}  // namespace vok::booking
