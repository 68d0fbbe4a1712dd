// The shared declaration of the lists of a job's extra legs and containers.
#include "web/booking/job_line_lists.h"

#include "web/booking/job_lines.h"
#include "web/portal/booked_job.h"
#include "web/portal/portal_values.h"

namespace vok::booking {

namespace {
// The whole job in one table: a job has at most 255 positions of each kind.
constexpr std::size_t kJobLinesAtOnce = 1000;
}  // namespace

std::optional<std::uint32_t> jobOfLineList(web::RequestContext& ctx) { return formJob(ctx); }

void shareJobLineList(web::ListDecl& l, const char* formPage, Permission right) {
  l.pageSize = kJobLinesAtOnce;
  // The form's instance goes on with the list's requests (sorts, row clicks, its record
  // forms and the refreshes after them).
  l.carry = {kLinesOfForm};
  l.allowed = [right](web::RequestContext& ctx) { return permitted(ctx, right); };
  l.formPage = formPage;
  l.insertText = "Insert";
  l.changeText = "Change";
  l.deleteText = "Delete";
  l.deleteQuestion = "Are you sure you want to delete this record?";
  // A line added, changed or deleted may have priced the job again: its figures above the
  // form are drawn again from the row as stored (a booking not saved yet has none).
  l.refreshed = [](web::RequestContext& ctx) {
    if (const auto job = formJob(ctx)) (void)portal::writeBookedJob(ctx, *job, portal::currentAccount(ctx));
  };
}

}  // namespace vok::booking
