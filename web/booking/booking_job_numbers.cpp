#include "web/booking/booking_job_numbers.h"

#include <optional>
#include <string>

#include "dictionary/reads/inv_cont.h"
#include "dictionary/reads/inv_foj.h"
#include "dictionary/tables/inv.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "platform/table/row_read.h"
#include "services/settings/counters.h"
#include "web/booking/booking_documents.h"
#include "web/portal/job_form_takeovers.h"

namespace vok::booking {

std::uint32_t jobNumberOf(std::string_view text) { return portal::rowIdOf(text).value_or(0); }

namespace {

// Gives the unsaved number `job` back: its legs and containers go in one unit of work,
// then its documents, then the number joins the pool. False (nothing given back) when a
// job row holds the number, or it cannot be told, or the rows could not be deleted.
bool giveNumberBack(std::uint32_t job, const std::optional<std::string>& folder) {
  if (job == 0) return false;
  const auto saved = table::rowExists(ACCESS_INV, dict::INV_Record::JOB_NO_KEY, {job});
  if (saved.found || saved.failed) return false;  // not the session's to give
  const db::Outcome done = db::runWork([&](db::Work& work) {
    // Every line of the number, however many there are.
    (void)(work.step(table::deleteWhere(table::eq(&dict::INV_FOJ_Record::JOB_NO, job))) &&
           work.step(table::deleteWhere(table::eq(&dict::INV_CONT_Record::JOB_NO, job))));
  });
  if (!done) return false;  // the legs stay with the number, which is then not given back
  if (folder) removeJobDocuments(*folder, job);
  SET_UNUSED_NUMBER("INV", job);
  return true;
}

// The folder of the account the session's open booking was opened under (the session's
// own folder may be another account's by now).
std::optional<std::string> pendingFolder(const std::string& stored, const web::SiteSettings& site) {
  return localDocumentFolder(stored, site.webFolder);
}

void forgetPending(web::RequestContext& ctx) {
  ctx.deleteSessionValue(kPendingJob);
  ctx.deleteSessionValue(kPendingForm);
  ctx.deleteSessionValue(kPendingFolder);
}

}  // namespace

void giveBookingBack(web::RequestContext& ctx, std::uint32_t job) {
  if (job == 0 || jobNumberOf(ctx.sessionValue(kPendingJob)) != job) return;
  const auto saved = table::rowExists(ACCESS_INV, dict::INV_Record::JOB_NO_KEY, {job});
  if (!saved.found && !saved.failed &&
      !giveNumberBack(job, pendingFolder(ctx.sessionValue(kPendingFolder), ctx.site())))
    return;
  // Given back, or a job holds the number (or it cannot be told): no longer this
  // session's booking either way.
  forgetPending(ctx);
  if (!saved.found && !saved.failed && jobNumberOf(ctx.sessionValue(kSessionJob)) == job)
    ctx.deleteSessionValue(kSessionJob);
}

void giveEndedSessionBooking(const web::NamedValues& values, const web::SiteSettings& site) {
  const std::uint32_t job = jobNumberOf(values.get(kPendingJob));
  if (job == 0) return;
  (void)giveNumberBack(job, pendingFolder(values.get(kPendingFolder), site));
}

std::uint32_t openNewBooking(web::RequestContext& ctx) {
  giveBookingBack(ctx, jobNumberOf(ctx.sessionValue(kPendingJob)));
  const std::uint32_t job = GET_NEXT_NUMBER("INV");
  ctx.deleteSessionValue(kPendingForm);  // the form that opens next is the booking's
  if (job == 0) {
    ctx.deleteSessionValue(kSessionJob);
    forgetPending(ctx);
    return 0;
  }
  ctx.setSessionValue(kSessionJob, std::to_string(job));
  ctx.setSessionValue(kPendingJob, std::to_string(job));
  // The session's folder follows its account: here the account the booking opens under.
  ctx.setSessionValue(kPendingFolder, ctx.sessionValue("DocumentPath"));
  return job;
}

void bookingSaved(web::RequestContext& ctx, std::uint32_t job) {
  ctx.setSessionValue(kSessionJob, std::to_string(job));
  if (jobNumberOf(ctx.sessionValue(kPendingJob)) == job) forgetPending(ctx);
}

}  // namespace vok::booking
