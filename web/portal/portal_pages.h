#pragma once
// The pages of the client portal (port 8888) in its route table, the settings of both
// portals' server objects (the agent portal's pages: web/agent/agent_pages.h), and what
// the portals share.
#include <functional>
#include <memory>
#include <string>

#include "platform/web/form_engine.h"
#include "platform/web/list_engine.h"
#include "platform/web/routes.h"
#include "platform/web/site.h"

namespace vok::portal {

web::Routes clientRoutes();

// The sites as the settings give them ("Client Portal Port", "Agent Portal Port",
// "Portal Listen Address", "Portal Certificate File", "Portal Key File",
// "Portal Web Folder"); without a setting the defaults (8888, 8881, loopback, no TLS).
web::SiteSettings clientSite();
web::SiteSettings agentSite();

// The login's accounts (SelectAccount), a page the booking portal serves too.
std::shared_ptr<const web::ListDecl> accountList();

// The account choice (GetAccount) of a client login. A code that is not one of the
// login's accounts changes nothing; with a `refusal` it is refused with that message.
// `chosen` runs after the session took a new account.
struct AccountChoice {
  std::string refusal;
  std::function<void(web::RequestContext&, const std::string& code)> chosen;
};
std::shared_ptr<const web::FormDecl> accountForm(AccountChoice choice);
// True when `code` is one of the accounts of the session's login.
bool accountOfLogin(const web::RequestContext& ctx, const std::string& code);

// Shared by both portals.
void writeFooter(web::RequestContext& ctx);
void writeLogoutItem(web::RequestContext& ctx, const char* page);
void displayLoginMessage(web::RequestContext& ctx);
void popupLoginMessage(web::RequestContext& ctx);
// The login forms' message, told once: before the form (the login message tag) unless the
// form lists the refusal itself above its fields; then spent.
void loginFormMessage(web::RequestContext& ctx, const web::FormCall& call);
void spendLoginMessage(web::RequestContext& ctx);

}  // namespace vok::portal
