#pragma once
// What every job booked on the web carries, whichever portal took it.
#include <string>

#include "platform/web/request_context.h"

namespace vok::portal {

// On the thread's INV buffer: the request's own web user as the job's contact and
// booker, booked via the web ("W"), a local delivery job on no channel and not a quote,
// created now.
void stampWebJob(web::RequestContext& ctx);

// A job is booked for an account only while the account is a client (its client row is
// what prices and bills the job): the refusal when it is not, else empty.
std::string accountCannotBook(const std::string& account);

}  // namespace vok::portal
