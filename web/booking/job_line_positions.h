#pragma once
// Positions of a job's lines (extra legs, containers): a new line goes one above the
// job's highest, worked out inside the insert's own unit of work with the job's lines
// locked, so two clerks adding lines to one job at once never get the same position.
#include <cstdint>
#include <string_view>

#include "platform/table/file_access.h"
#include "platform/web/form_engine.h"

namespace vok::booking {

// The lines' table as the calling thread reaches it; the functions work on that
// thread's access object and record buffer.
struct LinePositions {
  std::string_view sqlTable;  // "inv_foj", "inv_cont" (fixed by the code)
  int first = 1;              // a job's first line
  web::FieldName field;       // the form's field where a refusal is shown
  const char* full = "";      // the message when no position is left after 255
  table::FileAccess& (*access)() = nullptr;
  int (*position)() = nullptr;  // the buffer's position
  void (*setPosition)(int) = nullptr;
};

// The position a new line of `jobNo` would take now (for a form to show); 0 when none
// is left. The buffer is left as it was.
int proposedLinePosition(const LinePositions& lines, std::uint32_t jobNo);

// Inserts the buffer as a new line of `jobNo` at the next position, then tells
// jobLinesChanged; one unit of work inside the save's transaction. TryAgain when the
// database undid it in a lock conflict.
web::WriteResult insertLineAtNextPosition(web::RequestContext& ctx, web::FormCall& call,
                                          const LinePositions& lines, std::uint32_t jobNo);

}  // namespace vok::booking
