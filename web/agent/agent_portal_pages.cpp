// The agent portal: home page, header, login. The footer is the client portal's.
#include <memory>

#include "platform/web/form_engine.h"
#include "platform/web/html.h"
#include "web/agent/agent_pages.h"
#include "web/portal/portal_pages.h"
#include "web/portal/portal_texts.h"
#include "web/portal/web_login.h"

namespace vok::portal {

using web::RequestContext;

namespace {

constexpr const char* kAgentLineEnd = "\r\n";

void agentIndexPage(RequestContext& ctx) {
  ctx.setValue("_parentPage", "Agent_IndexPage");
  web::Routes::documentHead(ctx, kAgentTitle);
  // The Net tags are filled by the handlers that agentRoutes registers, so a tag's name must be
  // changed in both places.
  ctx.write(std::string("<!-- Net:Agent_PageHeaderTag -->") + kAgentLineEnd + "<br />" + kAgentLineEnd +
            "<span class=\"MainHeading\">Agent Web Interface</span><br /><br />" + kAgentLineEnd +
            "You must use the login provided for you to access all the functions provided." + kAgentLineEnd +
            "<!-- Net:PageFooterTag -->" + kAgentLineEnd + kAgentLineEnd);
  web::Routes::documentEnd(ctx);
}

void agentHeader(RequestContext& ctx) {
  if (ctx.ajax) return;
  // With this value present the header only names itself as the access window and writes no
  // markup.
  if (ctx.hasValue("_GetSecwinSettings")) {
    ctx.setValue("Secwin_AccessWindowName", "Agent_PageHeaderTag");
    return;
  }
  // On the login form the session's names and the Login link are left out. Someone already logged
  // in who opens it sees the plain title, yet still gets Job Search and the logout item, which
  // depend on loggedIn alone.
  const bool onLogin = ctx.pageName == "Agent_LoginForm";
  ctx.raw(std::string("<div  class=\"nt-width-100 nt-margin-bottom\"><fieldset  class=\"ui-corner-all\">") +
          kAgentLineEnd);
  ctx.raw(std::string("<table class=\"headingtable\">") + kAgentLineEnd + " <tr>" + kAgentLineEnd +
          "  <td width=\"100%\">");
  if (!onLogin && ctx.loggedIn())
    ctx.write(
        "<!-- Net:s:LoginName --> from <!-- Net:s:LoginCoyName --> : Agent <!-- Net:s:CurrentAgent -->");
  else
    ctx.text(kAgentTitle);
  ctx.raw(std::string("</td>") + kAgentLineEnd + " </tr>" + kAgentLineEnd + "</table>" + kAgentLineEnd +
          "</fieldset></div>" + kAgentLineEnd);
  ctx.raw(std::string("<div id=\"menu_div\" class=\"chromemenu\"><ul class=\"chromemenu\">") + kAgentLineEnd);
  ctx.raw(std::string("<li><a href=\"Agent_IndexPage\" target=\"_self\">Home</a></li>") + kAgentLineEnd);
  if (!ctx.loggedIn() && !onLogin)
    ctx.raw(std::string("<li><a href=\"Agent_LoginForm\">Login</a></li>") + kAgentLineEnd);
  if (ctx.loggedIn()) {
    ctx.raw(std::string("<li><a href=\"Agent_JobSelection\">Job Search</a></li>") + kAgentLineEnd);
    writeLogoutItem(ctx, "Agent_IndexPage");
  }
  ctx.raw(std::string("</ul></div>") + kAgentLineEnd);
}

// Declares the login form as a set of hooks: validate checks the login as an agent's, and saved
// then picks the page to go to.
std::shared_ptr<const web::FormDecl> agentLoginForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "Agent_LoginForm";
  f->loginRequired = false;  // the login itself
  f->tabs = {portal::loginTab("Agent Code", "Your assigned agent code")};
  f->saveText = "Login";
  // The default target, which the saved hook below may replace.
  f->nextPage = "Agent_IndexPage";
  f->beforeForm = loginFormMessage;
  f->afterForm = [](RequestContext& ctx, web::FormCall&) { spendLoginMessage(ctx); };
  f->validate = [](RequestContext& ctx, web::FormCall& call) { checkWebLogin(ctx, call, LoginType::Agent); };
  f->saved = [](RequestContext& ctx, web::FormCall& call) {
    const std::string chained = ctx.sessionValue("_ChainRefer");
    // Removed whether or not it is used, so a remembered page serves one login and cannot redirect
    // a later one. It must be read first, as above.
    ctx.deleteSessionValue("_ChainRefer");
    // Followed only if the routes know the page; an empty or unknown name leaves Agent_IndexPage
    // as the target.
    if (!chained.empty() && ctx.routes().find(chained)) call.nextPage = chained;
  };
  return f;
}

}  // namespace

// Builds the portal's whole route table: login check, home page, tags, login form, then the job
// pages.
web::Routes agentRoutes() {
  web::Routes r;
  // The login type must match the one validate passes to checkWebLogin, so that the pages ask for
  // the kind of login the form grants.
  r.setLoginCheck([](RequestContext& ctx) { return loginStandingOf(ctx, LoginType::Agent); });
  web::PageRoute home;
  home.procedure = "Agent_IndexPage";
  // The home page answers to both names, so index.htm shows the same page as the header's Home
  // link.
  home.names = {"agent_indexpage", "index.htm"};
  home.wholePage = agentIndexPage;
  r.addPage(home);
  r.addTag("Agent_PageHeaderTag", agentHeader);
  r.addTag("PageFooterTag", writeFooter);
  r.addTag("DisplayLoginMessage", displayLoginMessage);
  r.addTag("PopupLoginMessage", popupLoginMessage);
  web::FormEngine::add(r, agentLoginForm(), {"agent_loginform"});
  agent::addAgentJobPages(r);
  return r;
}

}  // namespace vok::portal
