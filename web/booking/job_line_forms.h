#pragma once
// What the forms of a job's lines (an extra leg, a container) share: each row they open
// or delete is one of the job of the booking form they are opened from (job_lines.h),
// each row they write is one of the job their own instance holds (checked again on the
// row as stored when it is written), a change is told to jobLinesChanged, and the row
// saved becomes the list's selected row.
#include <cstdint>
#include <string>

#include "platform/web/form_engine.h"
#include "platform/web/record_page.h"
#include "web/booking/booking_job_numbers.h"
#include "web/booking/booking_pages.h"
#include "web/booking/job_lines.h"

namespace vok::booking {

template <typename Record>
struct JobLineForm {
  std::uint32_t Record::*job;  // the job a line is of (the form shows the instance's)
  web::FieldName shownAt;      // where a refusal of the row is shown
};

// The message when the form has no job open.
inline constexpr const char* kNoJobOpen = "No job is open for this booking. Please open the job again.";

// The job a line form's instance holds (its job field, as the form shows it: a number
// right-aligned in its picture), 0 when none.
template <typename Record>
std::uint32_t instanceJob(const web::FormCall& call, const JobLineForm<Record>& line) {
  return jobNumberOf(call.text(line.job));
}

// Binds the record page `page` of `form` to the booking form's job for a login with
// `right`; `check` (when given) runs on a change after the job's own checks passed.
template <typename Record>
void bindToFormJob(web::FormDecl& form, web::RecordPage<Record>& page, const JobLineForm<Record>& line,
                   Permission right, typename web::RecordPage<Record>::ChangeHook check = {}) {
  form.allowed = [right](web::RequestContext& ctx) { return permitted(ctx, right); };
  // A row is opened (viewed, changed, copied, deleted) only when it is one of the job of
  // the booking form the request comes from, whatever key the request names.
  page.owned([job = line.job](web::RequestContext& ctx, const Record& row) {
    const auto open = formJob(ctx);
    return open && row.*job == *open;
  });
  // Written only while the row as stored is still one of the job the form opened it
  // under, and that job is still open for lines.
  page.beforeUpdate([line, check](web::RequestContext& ctx, web::FormCall& call, const auto& change) {
    const std::uint32_t job = instanceJob(call, line);
    if (job == 0 || change.stored.*line.job != job) {
      call.fail(line.shownAt, "Record not found");
      return;
    }
    if (const std::string why = linesClosed(ctx, job); !why.empty()) call.fail(line.shownAt, why);
    if (check && !call.failed()) check(ctx, call, change);
  });
  // Deleted only while its job still takes lines (the row is one of the form's job).
  page.beforeDelete([line](web::RequestContext& ctx, web::FormCall& call, const Record& row) {
    if (const std::string why = linesClosed(ctx, row.*line.job); !why.empty()) call.fail(line.shownAt, why);
  });
  page.afterUpdate([line](web::RequestContext& ctx, web::FormCall& call, const auto& change) {
    if (const std::string refusal = jobLinesChanged(ctx, change.stored.*line.job); !refusal.empty())
      call.fail(line.shownAt, refusal);
  });
  page.afterDelete([line](web::RequestContext& ctx, web::FormCall& call, const Record& row) {
    if (const std::string refusal = jobLinesChanged(ctx, row.*line.job); !refusal.empty())
      call.fail(line.shownAt, refusal);
  });
  // The row saved is the list's selected row.
  form.saved = [](web::RequestContext& ctx, web::FormCall& call) {
    ctx.setSessionValue(call.form.keyField, call.rowKey);
  };
}

}  // namespace vok::booking
