// The booking portal's login (client users only, on the web kit's login check) and its
// account choice, and the web user's permissions.
#include "web/booking/booking_login.h"

#include <memory>

#include "dictionary/reads/control.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/webuser.h"
#include "platform/base/text_util.h"
#include "platform/web/html.h"
#include "services/settings/company_row.h"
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

using PermissionFlag = Text<1> dict::WEBUSER_Record::*;

constexpr Permission kPermissions[] = {Permission::Containers, Permission::ExtraJobLegs,
                                       Permission::JobBooking, Permission::Invoices,
                                       Permission::Quotes,     Permission::AccountManager};

PermissionFlag permissionFlag(Permission p) {
  switch (p) {
    case Permission::JobBooking:
      return &dict::WEBUSER_Record::JOB_BOOKING;
    case Permission::Invoices:
      return &dict::WEBUSER_Record::INVOICES;
    case Permission::Quotes:
      return &dict::WEBUSER_Record::QUOTES;
    case Permission::AccountManager:
      return &dict::WEBUSER_Record::ACCTMAN;
    case Permission::Containers:
      return &dict::WEBUSER_Record::CONTAINERS;
    case Permission::ExtraJobLegs:
      return &dict::WEBUSER_Record::EXTRA_JOB_LEGS;
  }
  return &dict::WEBUSER_Record::JOB_BOOKING;
}

// The web user's row; false (and `into` cleared) when there is none. An id past the
// column's range names no user.
bool readWebUser(long long id, dict::WEBUSER_Record& into) {
  if (id > 0xFFFFFFFFLL) {
    into = {};
    return false;
  }
  return dict::readRow(into, static_cast<std::uint32_t>(id)).found;
}

// The client's document folder; nothing when the client has no row.
std::optional<std::string> documentFolder(const std::string& client) {
  dict::CUSTFILE_Record row;
  if (utf8Length(client) > decltype(row.CLIENT_CODE)::capacity || !dict::readRow(row, client).found)
    return std::nullopt;
  return std::string(web::clipRight(row.DOC_DIRECTORY.view()));
}

// What a booking login adds to the client login's values: the user's permission flags
// as stored, the first account's document folder, the company's job-entry defaults.
void setBookingValues(RequestContext& ctx) {
  auto user = bookingUserId(ctx);
  if (!user) return;
  dict::WEBUSER_Record row;
  if (readWebUser(*user, row)) {
    for (const Permission permission : kPermissions)
      ctx.setSessionValue(permissionFlagName(permission),
                          web::clipRight((row.*permissionFlag(permission)).view()));
  }
  const std::string account = portal::currentAccount(ctx);
  if (!account.empty())
    if (auto folder = documentFolder(account)) ctx.setSessionValue("DocumentPath", *folder);
  dict::CONTROL_Record company;
  if (readCompanyRow(company).found) {
    using dict::CONTROL_Record;
    ctx.setSessionValue(companyDefaultName(&CONTROL_Record::DEFAULT_ITEMS_FLAG),
                        web::clipRight(company.DEFAULT_ITEMS_FLAG.view()));
    ctx.setSessionValue(companyDefaultName(&CONTROL_Record::DEFAULT_WEIGHT_FLAG),
                        web::clipRight(company.DEFAULT_WEIGHT_FLAG.view()));
    ctx.setSessionValue(companyDefaultName(&CONTROL_Record::DEFAULT_JOB_TO_CON),
                        std::to_string(company.DEFAULT_JOB_TO_CON));
  }
}

}  // namespace

std::string permissionFlagName(Permission permission) {
  return web::FieldName(permissionFlag(permission)).text();
}

bool permitted(RequestContext& ctx, Permission permission) {
  auto user = bookingUserId(ctx);
  if (!user) return false;
  dict::WEBUSER_Record row;
  return readWebUser(*user, row) && web::clipRight((row.*permissionFlag(permission)).view()) == "Y";
}

std::shared_ptr<const web::FormDecl> bookingLoginForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "LoginForm";
  f->loginRequired = false;  // the one form a visitor without a login may use
  f->tabs = {portal::loginTab("Company Code", "Your company login identification")};
  f->saveText = "Login";
  f->nextPage = "IndexPage";
  f->beforeForm = portal::loginFormMessage;
  f->afterForm = [](RequestContext& ctx, FormCall&) { portal::spendLoginMessage(ctx); };
  f->validate = [](RequestContext& ctx, FormCall& call) {
    // A login starts the session over: a booking it left open gives its number back.
    giveBookingBack(ctx, jobNumberOf(ctx.sessionValue(kPendingJob)));
    for (const Permission permission : kPermissions) ctx.deleteSessionValue(permissionFlagName(permission));
    ctx.deleteSessionValue("DocumentPath");
    ctx.deleteSessionValue(web::FieldName(&dict::INV_Record::JOB_NO).text());  // the job lists' chosen row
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
