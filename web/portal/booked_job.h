#pragma once
// A booked job's figures as both portals show them once it is booked: "Job N booked"
// (or "Quote N saved") with its charge (the fuel surcharge included), fuel surcharge, GST
// and total, read from the row as it stands; a job that could not be priced says so.
#include <cstdint>
#include <string>

#include "platform/base/decimal.h"
#include "platform/web/request_context.h"

namespace vok::portal {

// The job `job` of the session's account (`account`), read afresh; nothing is written
// when it is not there or not that account's. True when it was written.
bool writeBookedJob(web::RequestContext& ctx, std::uint32_t job, const std::string& account);

// An amount as the portals show money: "$1,234.50".
std::string dollars(const Decimal& amount);

}  // namespace vok::portal
