#pragma once
// The lines of a job being booked (its extra legs and containers): the job they belong
// to, and the one place a change of them is told. Lines belong to the job of the booking
// form they are opened from: the lists inside that form carry its instance id
// (kLinesOfForm) into their requests, a line form takes the job from that instance when
// it opens and then keeps it in its own instance. No session value names the job.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web/request_context.h"

namespace vok::booking {

// The request value that names the booking form instance the lines are of.
inline constexpr const char* kLinesOfForm = "LinesOfForm";

// The job of the session's booking form instance the request names (kLinesOfForm): a
// job it opened, or the new booking it numbered while that booking is still open. nullopt
// when the request names none, or another session's, a saved or closed one, or a saved
// job of another account than the session's. Never taken from anything else a request says.
std::optional<std::uint32_t> formJob(web::RequestContext& ctx);
// The same for the instance id `formId` (a booking form's own, or the one its page carries).
std::optional<std::uint32_t> formJob(web::RequestContext& ctx, std::string_view formId);

// Why lines may not be written under `job` now (a job number a line form holds); empty
// when they may: a saved job of the session's account whose stage still takes lines
// (asked of the job rules on its row, read and locked in the caller's transaction), or
// the session's open new booking of that number (no row yet).
std::string linesClosed(const web::RequestContext& ctx, std::uint32_t job);

// A leg or container of `jobNo` was added, changed or deleted. Called inside the write's
// transaction, after the write went through: what it writes (the job priced again) is
// committed or undone with the line. A saved job not yet despatched is priced again.
// Returns why the line cannot be kept (the job could not be priced with it), in words for
// the user; empty when it can.
std::string jobLinesChanged(web::RequestContext& ctx, std::uint32_t jobNo);

}  // namespace vok::booking
