// The job whose lines a request works on, and the hook for a change of its lines.
#include "web/booking/job_lines.h"

#include <memory>
#include <string>

#include "dictionary/reads/inv.h"
#include "jobs/rules/job_roads.h"
#include "platform/web/form_instance.h"
#include "platform/web/html.h"
#include "web/booking/booking_job_form.h"
#include "web/booking/booking_job_numbers.h"
#include "web/booking/job_line_forms.h"
#include "web/portal/portal_values.h"

namespace vok::booking {

namespace {

constexpr const char* kBookingForm = "UpdateINV";

// A saved job is the session account's; a number without a job row is none of another's.
bool ofSessionAccount(const web::RequestContext& ctx, std::uint32_t job, bool* saved = nullptr) {
  auto row = std::make_unique<dict::INV_Record>();
  const table::RowRead read = dict::readRow(*row, job);
  if (saved) *saved = read.found;
  return !read.failed && (!read.found || row->CLIENT_CODE.clip() == portal::currentAccount(ctx));
}

}  // namespace

std::optional<std::uint32_t> formJob(web::RequestContext& ctx) {
  if (!ctx.hasValue(kLinesOfForm)) return std::nullopt;
  return formJob(ctx, ctx.value(kLinesOfForm));
}

std::optional<std::uint32_t> formJob(web::RequestContext& ctx, std::string_view id) {
  if (!ctx.loggedIn() || id.empty()) return std::nullopt;
  const auto form = web::FormInstances::find(ctx.session(), kBookingForm, id);
  if (!form || form->saved) return std::nullopt;
  const bool adding = form->adding();
  const std::uint32_t job =
      jobNumberOf(adding ? form->values.get(web::FieldName(&dict::INV_Record::JOB_NO).text()) : form->rowKey);
  if (job == 0) return std::nullopt;
  // A new booking's number is the form's only while that booking is still the one open.
  if (adding && (jobNumberOf(ctx.sessionValue(kPendingJob)) != job || ctx.sessionValue(kPendingForm) != id))
    return std::nullopt;
  bool saved = false;
  if (!ofSessionAccount(ctx, job, &saved) || (!adding && !saved)) return std::nullopt;
  return job;
}

std::string linesClosed(const web::RequestContext& ctx, std::uint32_t job) {
  if (job == 0 || !ctx.loggedIn()) return kNoJobOpen;
  auto stored = std::make_unique<dict::INV_Record>();
  bool failed = false;
  const jobrules::Verdict verdict =
      jobrules::checkLocked(jobrules::Road::BookingPortal, jobrules::Action::Lines, job, *stored, &failed);
  if (failed) return "The job could not be read. Please try again.";
  if (verdict.reason == jobrules::Reason::Cancelled)  // no row: only the open new booking's number
    return jobNumberOf(ctx.sessionValue(kPendingJob)) == job ? std::string() : std::string(kNoJobOpen);
  if (stored->CLIENT_CODE.clip() != portal::currentAccount(ctx)) return "Record not found";
  return verdict ? std::string() : std::string(verdict.message);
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
