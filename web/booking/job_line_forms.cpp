// The rules every form of a job's lines follows: the booking form's job, and only it.
#include "web/booking/job_line_forms.h"

#include "web/booking/booking_job_numbers.h"
#include "web/booking/job_lines.h"

namespace vok::booking {

std::uint32_t instanceJob(const web::FormCall& call, const JobLineForm& line) {
  // As the form shows it: a number right-aligned in its picture.
  const std::string shown = call.field(line.jobField);
  std::string_view digits = shown;
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  return jobNumberOf(digits);
}

void bindToFormJob(web::FormDecl& form, web::RecordSource& source, const JobLineForm& line,
                   Permission right) {
  form.allowed = [right](web::RequestContext& ctx) { return permitted(ctx, right); };
  // A row is opened (viewed, changed, copied, deleted) only when it is one of the job of
  // the booking form the request comes from, whatever key the request names.
  source.owned = [line](web::RequestContext& ctx) {
    const auto job = formJob(ctx);
    return job && line.bufferJob() == *job;
  };
  // Written only while the row as stored is still one of the job the form opened it
  // under, and that job is still open for lines.
  source.beforeUpdate = [line](web::RequestContext& ctx, web::FormCall& call, const void* stored) {
    const std::uint32_t job = instanceJob(call, line);
    if (job == 0 || line.storedJob(stored) != job) {
      call.fail(line.showField, "Record not found");
      return;
    }
    if (const std::string why = linesClosed(ctx, job); !why.empty()) call.fail(line.showField, why);
  };
  // Deleted only while its job still takes lines (the row is one of the form's job).
  source.beforeDelete = [line](web::RequestContext& ctx, web::FormCall& call) {
    if (const std::string why = linesClosed(ctx, line.bufferJob()); !why.empty())
      call.fail(line.showField, why);
  };
  source.afterUpdate = [line](web::RequestContext& ctx, web::FormCall& call, const void* stored) {
    if (const std::string refusal = jobLinesChanged(ctx, line.storedJob(stored)); !refusal.empty())
      call.fail(line.showField, refusal);
  };
  source.afterDelete = [line](web::RequestContext& ctx, web::FormCall& call) {
    if (const std::string refusal = jobLinesChanged(ctx, line.bufferJob()); !refusal.empty())
      call.fail(line.showField, refusal);
  };
  // The row saved is the list's selected row.
  form.saved = [line](web::RequestContext& ctx, web::FormCall& call) {
    ctx.setSessionValue(line.keyField, call.rowKey);
  };
}

}  // namespace vok::booking
