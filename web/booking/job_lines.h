#pragma once
// The lines of the job being booked (its extra legs and containers): the job they
// belong to, which only the session names, and the one place a change of them is told.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/web/request_context.h"

namespace vok::booking {

// The job of the booking open in the session ("INV:JOB_NO", plain digits); nullopt when
// the session holds none (or no number a job can have), or names a saved job of another
// account than the session's. Never taken from a request.
std::optional<std::uint32_t> sessionJob(const web::RequestContext& ctx);

// A leg or container of `jobNo` was added, changed or deleted. Called inside the write's
// transaction, after the write went through: what it writes (the job priced again) is
// committed or undone with the line. A saved job not yet despatched is priced again.
// Returns why the line cannot be kept (the job could not be priced with it), in words for
// the user; empty when it can.
std::string jobLinesChanged(web::RequestContext& ctx, std::uint32_t jobNo);

}  // namespace vok::booking
