// The job of the booking a session has open, and the hook for a change of its lines.
#include "web/booking/job_lines.h"

#include <memory>
#include <string>

#include "dictionary/reads/inv.h"
#include "platform/web/html.h"
#include "web/booking/booking_job_form.h"
#include "web/portal/portal_values.h"

namespace vok::booking {

std::optional<std::uint32_t> sessionJob(const web::RequestContext& ctx) {
  const std::string text(web::clipRight(ctx.sessionValue("INV:JOB_NO")));
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const unsigned long long n = std::stoull(text);
  if (n == 0 || n > 0xFFFFFFFFull) return std::nullopt;  // job 0 is never a job
  const auto job = static_cast<std::uint32_t>(n);
  // A job saved already is one of the session's account (the clerk may have chosen
  // another account since it was opened); a new booking's number has no row yet.
  auto saved = std::make_unique<dict::INV_Record>();
  const table::RowRead read = dict::readRow(*saved, job);
  if (read.failed || (read.found && saved->CLIENT_CODE.clip() != portal::currentAccount(ctx)))
    return std::nullopt;
  return job;
}

std::string jobLinesChanged(web::RequestContext& ctx, std::uint32_t jobNo) {
  (void)ctx;
  // A booking not saved yet has no row to price: its save prices it with these lines.
  // A saved job is priced again here, in the line's transaction, while not despatched;
  // a line with which it cannot be priced is not kept.
  std::string refusal;
  (void)repriceBooking(jobNo, &refusal);
  return refusal;
}

}  // namespace vok::booking
