#pragma once
// The booking portal (kalt2web): a client's booking clerks log in, choose one of the
// accounts their login may book for, list that account's jobs and quotes and use the
// location and address look-ups of the booking form. Its own route and tag tables, its
// own allow-list of tables and its own site settings, on the same web kit as vok2web.
#include <string>
#include <string_view>

#include "platform/web/routes.h"
#include "platform/web/site.h"

namespace vok::booking {

web::Routes bookingRoutes();

// The site as the settings give it: "Booking Portal Port" (stored as 8888 when the
// setting is new), and the listen address, certificate, key and web folder that all
// portals share.
web::SiteSettings bookingSite();

// The tables the portal's pages work on, by their lower-case names ("inv", "pudeladdr");
// trailing blanks do not count. Any other name is refused.
bool bookingTable(std::string_view name);

// The web user's permissions, read from the user's row at every check (a right taken
// away counts from the next request on).
enum class Permission { JobBooking, Invoices, Quotes, AccountManager, Containers, ExtraJobLegs };
bool permitted(web::RequestContext& ctx, Permission permission);
// The session value that holds the permission's flag as the login found it (for what a
// page shows), named after its column ("WU:QUOTES").
std::string permissionFlagName(Permission permission);

}  // namespace vok::booking
