#pragma once
// The number of a booking: taken when a new booking opens (its legs and containers are
// written under it before the job itself), kept in the session as "INV:JOB_NO" and, while
// the booking is not saved, as "UpdateINV:NewJob". A booking cancelled or left for another
// new one, or left when its session ends, gives its number back to the pool of unused numbers and leaves
// nothing under it (no legs, containers, nor documents in the folder of the account it was
// opened under). A number of a saved job is never given back.
#include <cstdint>

#include "platform/web/named_values.h"
#include "platform/web/request_context.h"
#include "platform/web/site.h"

namespace vok::booking {

inline constexpr const char* kSessionJob = "INV:JOB_NO";
inline constexpr const char* kPendingJob = "UpdateINV:NewJob";
// The form instance of the session's open new booking: only it may save or give back.
inline constexpr const char* kPendingForm = "UpdateINV:NewForm";
// The document folder (as stored with the client) of the account the open new booking was
// opened under: the files sent with it are there, whatever account the session has chosen
// since, and a give-back removes them from there.
inline constexpr const char* kPendingFolder = "UpdateINV:NewFolder";

// A new booking's number (0 when none could be had); an earlier unsaved booking of the
// session is given back first.
std::uint32_t openNewBooking(web::RequestContext& ctx);
// Gives the session's unsaved booking `job` back (nothing when it is not that booking or
// a job row holds the number).
void giveBookingBack(web::RequestContext& ctx, std::uint32_t job);
// A session ended (logout, expiry, a login taken away) holding an unsaved booking: its
// number is given back as a cancel gives it (nothing when a job row holds it).
void giveEndedSessionBooking(const web::NamedValues& values, const web::SiteSettings& site);
// The booking `job` was saved: it is the session's job, no longer an open new one.
void bookingSaved(web::RequestContext& ctx, std::uint32_t job);

// A job number as a page or a list sends it (portal::rowIdOf); 0 for anything else.
std::uint32_t jobNumberOf(std::string_view text);

}  // namespace vok::booking
