/*
 * Holds the steps shared by web bookings and web deletes. accountCannotBook and
 * recordWebCancellation answer with an empty string when all is well and otherwise with the text
 * for the user, so a caller must treat a non-empty result as a stop. stampWebJob fills the INV
 * buffer and writes no row itself.
 */
#include "web/portal/web_job_stamp.h"

#include "dictionary/reads/custfile.h"
#include "dictionary/tables/inv.h"
#include "jobs/rules/job_cancellation.h"
#include "platform/table/row_query.h"

namespace vok::portal {

void stampWebJob(web::RequestContext& ctx) {
  // The request's own login, never the program's.
  INV.CONTACT = ctx.login().LOGIN_NAME.clip();
  INV.BOOKED_BY = ctx.login().LOGIN_ID.clip();
  INV.BOOKED_VIA = "W";
  INV.STATUS.clear();
  INV.QUOTED_JOB.clear();
  INV.CHANNEL_NUM = 0;
  INV.JOB_SOURCE = "Local";
  INV.TO_ACTION = "D";
  INV.DATE_CREATED = Date::today();
  INV.TIME_CREATED = Time::now();
}

std::string accountCannotBook(const std::string& account) {
  using Client = dict::CUSTFILE_Record;
  if (account.empty()) return "No account is chosen";
  const table::RowRead client =
      table::Rows<Client>().where(table::eq(&Client::CLIENT_CODE, account)).exists();
  // Tested before found, so that a database fault is not told to the user as an account that is
  // not set up.
  if (client.failed) return "The job could not be saved. Please try again.";
  if (!client.found)
    return "The account " + account + " is not set up as a client: no job can be booked for it.";
  return {};
}

std::string recordWebCancellation(web::RequestContext& ctx, const dict::INV_Record& job,
                                  std::string_view reason) {
  std::string unfit;
  if (jobrules::writeCancellation(job, ctx.login().LOGIN_ID.clip(), reason, unfit)) return {};
  // An empty unfit after a failure means the rules named no cause, so the general text is used.
  return unfit.empty() ? std::string("The record could not be deleted.")
                       : jobrules::unfitText(job.JOB_NO, unfit);
}

}  // namespace vok::portal
