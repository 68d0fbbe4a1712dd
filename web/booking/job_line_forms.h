#pragma once
// What the forms of a job's lines (an extra leg, a container) share: each row they open
// or delete is one of the job of the booking form they are opened from (job_lines.h),
// each row they write is one of the job their own instance holds (checked again on the
// row as stored when it is written), a change is told to jobLinesChanged, and the row
// saved becomes the list's selected row.
#include <cstdint>

#include "platform/web/form_engine.h"
#include "web/booking/booking_pages.h"

namespace vok::booking {

struct JobLineForm {
  const char* keyField;                         // "FOJ:ID": the list's selected row
  const char* jobField;                         // "FOJ:JOB_NO": the job the instance holds
  const char* showField;                        // where a refusal of the row is shown
  std::uint32_t (*bufferJob)();                 // the job of the row in the thread's buffer
  std::uint32_t (*storedJob)(const void* row);  // the job of a stored row
};

// Binds the record page of `form` (source `source`) to the booking form's job for a
// login with `right`.
void bindToFormJob(web::FormDecl& form, web::RecordSource& source, const JobLineForm& line, Permission right);

// The job a line form's instance holds (its job field), 0 when none.
std::uint32_t instanceJob(const web::FormCall& call, const JobLineForm& line);

// The message when the form has no job open.
inline constexpr const char* kNoJobOpen = "No job is open for this booking. Please open the job again.";

}  // namespace vok::booking
