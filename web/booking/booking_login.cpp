// The booking portal's login (client users only, on the web kit's login check) and its
// account choice, and the web user's permissions.
#include "web/booking/booking_login.h"

#include <memory>

#include "platform/db/statement.h"
#include "platform/web/html.h"
#include "web/booking/booking_job_numbers.h"
#include "web/booking/booking_texts.h"
#include "web/portal/portal_pages.h"
#include "web/portal/portal_values.h"
#include "web/portal/web_login.h"

namespace vok::booking {

using web::FormCall;
using web::RequestContext;

namespace {

// The logged-in user's record id; nullopt when the session has none.
std::optional<long long> bookingUserId(const RequestContext& ctx) {
  if (!ctx.loggedIn()) return std::nullopt;
  const std::string id = ctx.sessionValue("UserID");
  if (id.empty() || id.size() > 10 || id.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(id);
}

const char* permissionColumn(Permission p) {
  switch (p) {
    case Permission::JobBooking:
      return "JOB_BOOKING";
    case Permission::Invoices:
      return "INVOICES";
    case Permission::Quotes:
      return "QUOTES";
    case Permission::AccountManager:
      return "ACCTMAN";
    case Permission::Containers:
      return "CONTAINERS";
    case Permission::ExtraJobLegs:
      return "EXTRA_JOB_LEGS";
  }
  return "JOB_BOOKING";
}

// The client's document folder; nothing when the client has no row.
std::optional<std::string> documentFolder(const std::string& client) {
  db::Statement st;
  if (!st.run("SELECT DOC_DIRECTORY FROM custfile WHERE CLIENT_CODE = ?", {client}) || !st.fetch())
    return std::nullopt;
  return std::string(web::clipRight(st.text(1).value_or("")));
}

// What a booking login adds to the client login's values: the user's permission flags
// as stored, the first account's document folder, the company's job-entry defaults.
void setBookingValues(RequestContext& ctx) {
  auto user = bookingUserId(ctx);
  if (!user) return;
  db::Statement st;
  if (st.run("SELECT CONTAINERS, EXTRA_JOB_LEGS, JOB_BOOKING, INVOICES, QUOTES, ACCTMAN FROM webuser "
             "WHERE USER_ID = ?",
             {*user}) &&
      st.fetch()) {
    const char* names[] = {"WU:CONTAINERS", "WU:EXTRA_JOB_LEGS", "WU:JOB_BOOKING",
                           "WU:INVOICES",   "WU:QUOTES",         "WU:ACCTMAN"};
    for (int i = 0; i < 6; ++i) ctx.setSessionValue(names[i], web::clipRight(st.text(i + 1).value_or("")));
  }
  st.closeCursor();
  const std::string account = portal::currentAccount(ctx);
  if (!account.empty())
    if (auto folder = documentFolder(account)) ctx.setSessionValue("DocumentPath", *folder);
  db::Statement con;
  if (con.run("SELECT DEFAULT_ITEMS_FLAG, DEFAULT_WEIGHT_FLAG, DEFAULT_JOB_TO_CON FROM control WHERE REC_NO "
              "= 1") &&
      con.fetch()) {
    ctx.setSessionValue("CON:DEFAULT_ITEMS_FLAG", web::clipRight(con.text(1).value_or("")));
    ctx.setSessionValue("CON:DEFAULT_WEIGHT_FLAG", web::clipRight(con.text(2).value_or("")));
    ctx.setSessionValue("CON:DEFAULT_JOB_TO_CON", std::to_string(con.integer(3).value_or(0)));
  }
}

}  // namespace

bool permitted(RequestContext& ctx, Permission permission) {
  auto user = bookingUserId(ctx);
  if (!user) return false;
  db::Statement st;
  return st.run(std::string("SELECT ") + permissionColumn(permission) + " FROM webuser WHERE USER_ID = ?",
                {*user}) &&
         st.fetch() && web::clipRight(st.text(1).value_or("")) == "Y";
}

std::shared_ptr<const web::FormDecl> bookingLoginForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "LoginForm";
  f->loginRequired = false;  // the one form a visitor without a login may use
  f->tabs = {
      {"Login",
       {{"LOGIN_COY", "Company Code", "Your company login identification", web::FieldKind::Text, 12, true},
        {"LOGIN_ID", "Login Name", "Your personal login name", web::FieldKind::Text, 12, true},
        // A hash keeps a password of any length, so none is cut to twelve characters.
        {"LOGIN_PASSWORD", "Password", "Your personal password", web::FieldKind::Password, 64, true}}}};
  f->saveText = "Login";
  f->nextPage = "IndexPage";
  f->beforeForm = [](RequestContext& ctx, FormCall&) { portal::displayLoginMessage(ctx); };
  f->afterForm = [](RequestContext& ctx, FormCall&) { portal::popupLoginMessage(ctx); };
  f->validate = [](RequestContext& ctx, FormCall& call) {
    // A login starts the session over: a booking it left open gives its number back.
    giveBookingBack(ctx, jobNumberOf(ctx.sessionValue(kPendingJob)));
    for (const char* name : {"WU:CONTAINERS", "WU:EXTRA_JOB_LEGS", "WU:JOB_BOOKING", "WU:INVOICES",
                             "WU:QUOTES", "WU:ACCTMAN", "DocumentPath", "INV:JOB_NO"})
      ctx.deleteSessionValue(name);
    portal::checkWebLogin(ctx, call, portal::LoginType::Client);
    if (!call.failed() && ctx.loggedIn()) setBookingValues(ctx);
  };
  f->saved = [](RequestContext& ctx, FormCall& call) {
    const std::string chained = ctx.sessionValue("_ChainRefer");
    ctx.deleteSessionValue("_ChainRefer");
    if (!chained.empty() && ctx.routes().find(chained)) call.nextPage = chained;
  };
  return f;
}

std::shared_ptr<const web::FormDecl> bookingAccountForm() {
  // The document folder follows the account; a client without a row keeps the last.
  return portal::accountForm({kNotYourAccount, [](RequestContext& ctx, const std::string& code) {
                                if (auto folder = documentFolder(code))
                                  ctx.setSessionValue("DocumentPath", *folder);
                              }});
}

}  // namespace vok::booking
