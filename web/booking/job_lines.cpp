// The job of the booking a session has open, and the hook for a change of its lines.
#include "web/booking/job_lines.h"

#include <string>

#include "platform/web/html.h"

namespace vok::booking {

std::optional<std::uint32_t> sessionJob(const web::RequestContext& ctx) {
  const std::string text(web::clipRight(ctx.sessionValue("INV:JOB_NO")));
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const unsigned long long n = std::stoull(text);
  if (n == 0 || n > 0xFFFFFFFFull) return std::nullopt;  // job 0 is never a job
  return static_cast<std::uint32_t>(n);
}

void jobLinesChanged(web::RequestContext& ctx, std::uint32_t jobNo) {
  (void)ctx;
  (void)jobNo;
}

}  // namespace vok::booking
