#pragma once
// What every job booked on the web carries, whichever portal took it.
#include <string>
#include <string_view>

#include "dictionary/tables/inv.h"
#include "platform/web/request_context.h"

namespace vok::portal {

// On the thread's INV buffer: the request's own web user as the job's contact and
// booker, booked via the web ("W"), a local delivery job on no channel and not a quote,
// created now.
void stampWebJob(web::RequestContext& ctx);

// A job is booked for an account only while the account is a client (its client row is
// what prices and bills the job): the refusal when it is not, else empty.
std::string accountCannotBook(const std::string& account);

// A job deleted on the web is cancelled as the office cancels one: its cancellation
// record (the job rules' INV_CAN row, cancelled by the request's own login for `reason`)
// is written in the delete's transaction, before the row goes. Empty when written, else
// why the job stays.
std::string recordWebCancellation(web::RequestContext& ctx, const dict::INV_Record& job,
                                  std::string_view reason);

}  // namespace vok::portal
