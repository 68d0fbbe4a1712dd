// The rules every form of a job's lines follows: the session's job, and only it.
#include "web/booking/job_line_forms.h"

#include "web/booking/job_lines.h"

namespace vok::booking {

void bindToSessionJob(web::FormDecl& form, web::RecordSource& source, const JobLineForm& line,
                      Permission right) {
  form.allowed = [right](web::RequestContext& ctx) { return permitted(ctx, right); };
  // A row is opened (viewed, changed, copied, deleted) only when it is one of the
  // session's job, whatever key the request names.
  source.owned = [line](web::RequestContext& ctx) {
    const auto job = sessionJob(ctx);
    return job && line.bufferJob() == *job;
  };
  // Written only while the row as stored is still one of the session's job.
  source.beforeUpdate = [line](web::RequestContext& ctx, web::FormCall& call, const void* stored) {
    const auto job = sessionJob(ctx);
    if (!job || line.storedJob(stored) != *job) call.fail(line.showField, "Record not found");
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
