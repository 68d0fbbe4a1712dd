// The booking portal's home page and the header of every page: the heading box (the
// user, the company and the account, or the portal's title) and the menu.
#include "web/booking/booking_header.h"

#include "platform/web/html.h"
#include "web/booking/booking_pages.h"
#include "web/booking/booking_texts.h"
#include "web/portal/portal_pages.h"

namespace vok::booking {

using web::RequestContext;

namespace {

constexpr const char* kLineEnd = "\r\n";

// The address is escaped for the attribute and the label goes through text, so callers pass both
// as plain strings. `self` adds the "_self" target, which only Home asks for.
void bookingMenuItem(RequestContext& ctx, const char* href, const char* text, bool self = false) {
  ctx.raw(std::string("<li><a href=\"") + web::escapeHtml(href) + "\"" + (self ? " target=\"_self\"" : "") +
          ">");
  ctx.text(text);
  ctx.raw(std::string("</a></li>") + kLineEnd);
}

}  // namespace

void bookingIndexPage(RequestContext& ctx) {
  ctx.setValue("_parentPage", "IndexPage");
  web::Routes::documentHead(ctx, kBookingTitle);
  // The Net: tags go out through write, here and in the heading below, while the fixed markup of
  // the header and menu goes through raw.
  ctx.write(std::string("<!-- Net:PageHeaderTag -->") + kLineEnd + "<br />" + kLineEnd +
            "<span class=\"MainHeading\">");
  ctx.text(kBookingTitle);
  ctx.write(std::string("</span><br /><br />") + kLineEnd +
            "You must use the login provided for you to access all the functions provided." + kLineEnd +
            "<!-- Net:PageFooterTag -->" + kLineEnd);
  web::Routes::documentEnd(ctx);
}

// Writes nothing for an ajax request, and only sets a value when window settings are asked for.
// Otherwise the heading box comes first, then the menu.
void bookingPageHeader(RequestContext& ctx) {
  if (ctx.ajax) return;
  if (ctx.hasValue("_GetSecwinSettings")) {
    ctx.setValue("Secwin_AccessWindowName", "PageHeaderTag");
    return;
  }
  // The login page keeps the portal's title even for a session already logged in, and shows no
  // Login item. The items for logged-in users do not depend on it.
  const bool onLogin = ctx.pageName == "LoginForm";
  ctx.raw(std::string("<div class=\"nt-width-100 nt-margin-bottom\"><fieldset class=\"ui-corner-all\">") +
          kLineEnd);
  ctx.raw(std::string("<table class=\"headingtable\">") + kLineEnd + " <tr>" + kLineEnd +
          "  <td width=\"100%\">");
  if (!onLogin && ctx.loggedIn())
    ctx.write(
        "<!-- Net:s:LoginName --> from <!-- Net:s:LoginCoyName --> : Account <!-- Net:s:CurrentAccount -->");
  else
    ctx.text(kBookingTitle);
  ctx.raw(std::string("</td>") + kLineEnd + " </tr>" + kLineEnd + "</table>" + kLineEnd +
          "</fieldset></div>" + kLineEnd);
  ctx.raw(std::string("<div id=\"menu_div\" class=\"chromemenu\"><ul class=\"chromemenu\">") + kLineEnd);
  bookingMenuItem(ctx, "index.htm", "Home", true);
  if (!ctx.loggedIn() && !onLogin) bookingMenuItem(ctx, "LoginForm", "Login");
  if (ctx.loggedIn()) {
    bookingMenuItem(ctx, "GetAccount", "Select Account");
    // The booking form is its own page; the item shows once the portal routes it, to a
    // login that may book.
    if (ctx.routes().find("UpdateINV") && permitted(ctx, Permission::JobBooking))
      bookingMenuItem(ctx, "UpdateINV?Insert_btn=Insert", "Job Booking");
    bookingMenuItem(ctx, "JobSelection", "Job Enquiry");
    // Goes by the flag held in the session, whereas Job Booking above asks permitted. The item
    // only leads to the list: the job form asks permitted itself before it marks a job as a quote.
    if (ctx.sessionValue(permissionFlagName(Permission::Quotes)) == "Y")
      bookingMenuItem(ctx, "BrowseINVquotes", "Quote Enquiry");
    bookingMenuItem(ctx, "BrowsePUDELADDR", "Common Addresses");
    portal::writeLogoutItem(ctx, "IndexPage");
  }
  ctx.raw(std::string("</ul></div>") + kLineEnd);
}

}  // namespace vok::booking
