// The client portal: home page, header and footer, login, account selection.
#include <memory>

#include "dictionary/reads/webusera.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/row_query.h"
#include "platform/web/form_engine.h"
#include "platform/web/html.h"
#include "platform/web/list_engine.h"
#include "web/portal/job_pages.h"
#include "web/portal/portal_pages.h"
#include "web/portal/portal_texts.h"
#include "web/portal/portal_values.h"
#include "web/portal/web_login.h"

namespace vok::portal {

using web::RequestContext;

namespace {

// The account form's one field (kept in the session under its name, as a memory form's is).
constexpr web::OwnField kAccountChoice{"CURRENT_CLIENT_CODE"};

constexpr const char* kNl = "\r\n";

// The logged-in user's record id from the session; nullopt when it is not a number.
std::optional<long long> sessionUserId(const RequestContext& ctx) {
  const std::string id = ctx.sessionValue("UserID");
  // Digits only and at most ten of them: the largest id let through, 9999999999, fits a long long,
  // so stoll below can neither overflow nor meet a sign, a blank or a letter.
  if (id.empty() || id.size() > 10 || id.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(id);
}

void indexPage(RequestContext& ctx) {
  ctx.setValue("_parentPage", "IndexPage");
  web::Routes::documentHead(ctx, kProductTitle);
  // The two Net: tags in this page's text carry the names under which clientRoutes registers
  // pageHeader and writeFooter.
  ctx.write(std::string("<!-- Net:PageHeaderTag -->") + kNl + "<br />" + kNl +
            "<span class=\"MainHeading\">");
  ctx.text(std::string(kProductTitle) + " Web Interface");
  ctx.write(std::string("</span><br /><br />") + kNl +
            "You must use the login provided for you to access all the functions provided." + kNl +
            "<!-- Net:PageFooterTag -->" + kNl + kNl);
  web::Routes::documentEnd(ctx);
}

// The href is escaped here, so callers pass plain addresses; the Job Booking link relies on this
// for the ampersands in its query.
void menuItem(RequestContext& ctx, const char* href, const char* text, bool self = false) {
  ctx.raw(std::string("<li><a href=\"") + web::escapeHtml(href) + "\"" + (self ? " target=\"_self\"" : "") +
          ">");
  ctx.text(text);
  ctx.raw(std::string("</a></li>") + kNl);
}

void pageHeader(RequestContext& ctx) {
  // writeFooter makes the same test, so an Ajax answer gets neither the page's header nor its
  // footer.
  if (ctx.ajax) return;
  // With this value present the header only leaves its own tag name in Secwin_AccessWindowName and
  // writes no markup.
  if (ctx.hasValue("_GetSecwinSettings")) {
    ctx.setValue("Secwin_AccessWindowName", "PageHeaderTag");
    return;
  }
  const bool onLogin = ctx.pageName == "LoginForm";
  ctx.raw(std::string("<div  class=\"nt-width-100 nt-margin-bottom\"><fieldset  class=\"ui-corner-all\">") +
          kNl);
  ctx.raw(std::string("<table class=\"headingtable\">") + kNl + " <tr>" + kNl + "  <td width=\"100%\">");
  // The login form shows the product title even to a user who is still logged in; elsewhere a
  // logged-in user sees name, company and current account, filled in from the session through the
  // Net:s: tags.
  if (!onLogin && ctx.loggedIn())
    ctx.write(
        "<!-- Net:s:LoginName --> from <!-- Net:s:LoginCoyName --> : Account <!-- Net:s:CurrentAccount -->");
  else
    ctx.text(kProductTitle);
  ctx.raw(std::string("</td>") + kNl + " </tr>" + kNl + "</table>" + kNl + "</fieldset></div>" + kNl);
  ctx.raw(std::string("<div id=\"menu_div\" class=\"chromemenu\"><ul class=\"chromemenu\">") + kNl);
  menuItem(ctx, "index.htm", "Home", true);
  // On the login form itself the item would lead back to the same page, so a visitor there is
  // offered Home alone.
  if (!ctx.loggedIn() && !onLogin) menuItem(ctx, "LoginForm", "Login");
  if (ctx.loggedIn()) {
    menuItem(ctx, "GetAccount", "Select Account");
    menuItem(ctx, "UpdateINV?UpdateFile=INV&IDField=INV__JOB_NO&Insert_btn=Insert", "Job Booking");
    menuItem(ctx, "JobSelection", "Job Enquiry");
    menuItem(ctx, "BrowsePUDELADDR", "Common Addresses");
    writeLogoutItem(ctx, "IndexPage");
  }
  ctx.raw(std::string("</ul></div>") + kNl);
}

// The login message lives in the session: beforeForm draws it and afterForm clears it, in that
// order, so it is still there when the form shows it. The credentials are checked in validate, and
// saved then picks the page to go to.
std::shared_ptr<const web::FormDecl> loginForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "LoginForm";
  f->loginRequired = false;  // the login itself
  f->tabs = {loginTab("Company Code", "Your company login identification")};
  f->saveText = "Login";
  f->nextPage = "IndexPage";
  f->beforeForm = loginFormMessage;
  f->afterForm = [](RequestContext& ctx, web::FormCall&) { spendLoginMessage(ctx); };
  f->validate = [](RequestContext& ctx, web::FormCall& call) { checkWebLogin(ctx, call, LoginType::Client); };
  f->saved = [](RequestContext& ctx, web::FormCall& call) {
    // After the login, the page that asked for it.
    const std::string chained = ctx.sessionValue("_ChainRefer");
    // Removed before it is looked at, so a later login in the same session is not sent to this
    // page again.
    ctx.deleteSessionValue("_ChainRefer");
    // Only a name the routes know is followed; with an empty or unknown one the user lands on
    // IndexPage, set above as the default.
    if (!chained.empty() && ctx.routes().find(chained)) call.nextPage = chained;
  };
  return f;
}

// The session user's account codes, each serving as both value and label. No usable user id, or a
// query that fails, gives an empty list, which accountForm's beforeForm has to allow for.
std::vector<std::pair<std::string, std::string>> accountChoices(RequestContext& ctx) {
  std::vector<std::pair<std::string, std::string>> out;
  auto user = sessionUserId(ctx);
  if (!user) return out;
  db::Statement st;
  // The order matters beyond display: accountForm falls back on the first code returned.
  if (st.run("SELECT CLIENT_CODE FROM webusera WHERE USER_ID = ? ORDER BY UPPER(CLIENT_CODE)", {*user}))
    while (st.fetch()) {
      // Trailing blanks are cut so the code compares equal to the clipped session value in
      // accountForm.
      std::string code(web::clipRight(db::textOf(st, "CLIENT_CODE").value_or("")));
      out.emplace_back(code, code);
    }
  return out;
}

std::shared_ptr<const web::ListDecl> selectAccountList() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "SelectAccount";
  l->heading = "Select Account";
  using dict::WEBUSERA_Record;
  using web::sortedColumn;
  l->keyedBy(&WEBUSERA_Record::LINE_NO);
  l->uniqueBy(&WEBUSERA_Record::USER_ID, &WEBUSERA_Record::LINE_NO);
  l->columns = {sortedColumn("UID", &WEBUSERA_Record::USER_ID, 3, "USER_ID", true),
                sortedColumn("Pos", &WEBUSERA_Record::LINE_NO, 2, "LINE_NO", true),
                sortedColumn("Account Code", &WEBUSERA_Record::CLIENT_CODE, 1, "CLIENT_CODE")};
  l->orderedBy(&WEBUSERA_Record::USER_ID, &WEBUSERA_Record::LINE_NO);
  // The user condition is built from the session at request time, not when the list is declared,
  // so one declaration can serve different users.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    auto user = sessionUserId(ctx);
    if (!user) return std::nullopt;
    return table::eq(&WEBUSERA_Record::USER_ID, *user);
  };
  return l;
}

}  // namespace

// Hands the file-local declaration to callers outside this file; each call builds a new one.
std::shared_ptr<const web::ListDecl> accountList() { return selectAccountList(); }

void writeFooter(RequestContext& ctx) {
  if (ctx.ajax) return;
  ctx.raw(std::string("<div  class=\"nt-width-100 nt-margin-top\"><fieldset  class=\"ui-corner-all\">") +
          kNl);
  ctx.raw(std::string("<table class=\"footertable\">") + kNl + "  <tr>" + kNl + "    <td><b>");
  ctx.text(kCreditLine);
  ctx.raw(std::string("</b></td>") + kNl + "  </tr>" + kNl + "</table>" + kNl + "</fieldset></div>" + kNl);
}

// The page name goes into the action attribute as it stands, so callers pass a plain name such as
// IndexPage. The token is written through text instead.
void writeLogoutItem(RequestContext& ctx, const char* page) {
  // Logging out changes the session, so it is a POST with the session's token.
  ctx.raw(std::string("<li><form action=\"") + page +
          "\" method=\"post\"><input type=\"hidden\" name=\"_token\" value=\"");
  ctx.text(ctx.token());
  ctx.raw(
      "\" /><button type=\"submit\" name=\"Logout_btn\" value=\"yes\" data-confirm=\"Do you want to "
      "Logout?\">Logout</button></form></li>");
  ctx.raw(kNl);
}

void displayLoginMessage(RequestContext& ctx) {
  // The div is written even when the message is empty; only its content depends on the session.
  ctx.raw("<div class=\"alert\" id=\"loginmessage_div\">");
  ctx.write("<!-- Net:s:LoginMessage -->");
  ctx.raw("</div>");
}

void loginFormMessage(RequestContext& ctx, const web::FormCall& call) {
  // After a failed attempt the form is drawn again without the message that brought the visitor
  // here.
  if (!call.failed()) displayLoginMessage(ctx);
}

void spendLoginMessage(RequestContext& ctx) {
  // A visitor who only reads the page keeps no session for it.
  if (!ctx.sessionValue("LoginMessage").empty()) ctx.setSessionValue("LoginMessage", "");
}

void popupLoginMessage(RequestContext& ctx) {
  const std::string message = ctx.sessionValue("LoginMessage");
  if (message.empty()) return;
  ctx.alert(message);  // shown once by the page script, as text
  // Cleared as soon as it is queued, so the next page that carries the PopupLoginMessage tag finds
  // nothing to show.
  ctx.setSessionValue("LoginMessage", "");
}

// Builds the client portal's whole route table: the login check, the home page, the tags that page
// texts refer to by name, then the forms and lists. A page has to be added here to be reachable by
// name, and loginForm follows a remembered page only if it is found among the routes.
web::Routes clientRoutes() {
  web::Routes r;
  // Logins are judged as LoginType::Client, the same type loginForm checks the credentials
  // against.
  r.setLoginCheck([](RequestContext& ctx) { return loginStandingOf(ctx, LoginType::Client); });
  web::PageRoute home;
  home.procedure = "IndexPage";
  home.names = {"indexpage", "index.htm"};
  home.wholePage = indexPage;
  r.addPage(home);
  r.addTag("PageHeaderTag", pageHeader);
  r.addTag("PageFooterTag", writeFooter);
  r.addTag("DisplayLoginMessage", displayLoginMessage);
  r.addTag("PopupLoginMessage", popupLoginMessage);
  web::FormEngine::add(r, loginForm(), {"loginform"});
  web::ListEngine::add(r, selectAccountList(), {"selectaccount"}, "Select Account");
  // An empty choice means no refusal text and no follow-up call, so the form only switches
  // CurrentAccount.
  web::FormEngine::add(r, accountForm({}), {"getaccount"});
  web::FormEngine::add(r, jobForm(), {"updateinv", "job_update"}, "Update Job");
  web::FormEngine::add(r, jobSelectionForm(), {"jobselection"}, "Job Enquiry");
  web::ListEngine::add(r, jobList(), {"browseinv", "jobbrowsing"}, "Job Browsing");
  web::ListEngine::add(r, addressList(), {"browsepudeladdr"}, "Pickup/Delivery Addresses");
  web::FormEngine::add(r, addressForm(), {"updatepudeladdr"}, "Update Address");
  web::ListEngine::add(r, serviceLookup(), {"selectservice"}, "Select Service Code");
  web::ListEngine::add(r, suburbLookup(), {"selectlocfile"}, "Select Pickup Suburb/Town");
  web::ListEngine::add(r, addressLookup(), {"selectpudeladdr"}, "Pickup/Delivery Addresses");
  // The job form's shipment lines answer their row clicks on their own page.
  web::ListEngine::add(r, shipmentLinesList(&dict::INV_Record::CLIENT_CODE, currentAccount),
                       {"browseinv_detail"});
  return r;
}

// User and code must match in one and the same webusera row. A session without a usable user id,
// or an empty code, is refused before the table is asked.
bool accountOfLogin(const RequestContext& ctx, const std::string& code) {
  auto user = sessionUserId(ctx);
  if (!user || code.empty()) return false;
  using Account = dict::WEBUSERA_Record;
  table::Rows<Account> accounts;
  return accounts.where(table::eq(&Account::USER_ID, *user) && table::eq(&Account::CLIENT_CODE, code))
      .exists()
      .found;
}

// The choice adapts one form to its callers: a refusal text adds a check that fails the field with
// that text, and a chosen function is called after the account has been switched. Either may be
// left empty.
std::shared_ptr<const web::FormDecl> accountForm(AccountChoice choice) {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "GetAccount";
  f->loginRequired = true;
  f->tabStyle = 2;
  f->cancelButton = true;
  web::FormField code{std::string(kAccountChoice.name), "", "Select the account number you wish to use",
                      web::FieldKind::Select, 10};
  code.choices = accountChoices;
  f->tabs = {{"Select Account", {code}}};
  f->beforeForm = [](RequestContext& ctx, web::FormCall& call) {
    // The form opens on the account the session works for, so a Save without a choice
    // keeps it; only a session without one (or with one no longer the user's) shows the
    // first code in upper-case order.
    if (call.retrying) return;
    auto choices = accountChoices(ctx);
    // A user without accounts gets no preset value; the select then has nothing to offer either.
    if (choices.empty()) return;
    std::string shown = choices.front().first;
    const std::string own(web::clipRight(ctx.sessionValue("CurrentAccount")));
    // With codes ACME, BOLT and ZED, a session on BOLT opens on BOLT, while one on OLD or on no
    // account keeps ACME, the first.
    for (const auto& [code, text] : choices)
      if (code == own) shown = code;
    // The value is put both in the session, where this field is kept under its name, and in the
    // call being drawn, so the two agree.
    ctx.setSessionValue(kAccountChoice.name, shown);
    call.set(kAccountChoice, shown);
  };
  if (!choice.refusal.empty())
    f->validate = [refusal = choice.refusal](RequestContext& ctx, web::FormCall& call) {
      const std::string posted(web::clipRight(ctx.value(kAccountChoice.name)));
      if (!accountOfLogin(ctx, posted)) {
        // The refused code is taken out of the session as well, so it does not linger there as the
        // field's remembered value.
        ctx.deleteSessionValue(kAccountChoice.name);
        call.fail(kAccountChoice, refusal);
      }
    };
  f->saved = [chosen = std::move(choice.chosen)](RequestContext& ctx, web::FormCall& call) {
    // The engine kept only a code of the user's own accounts; check it once more against
    // the table, since the account decides what every later page reads and writes.
    const std::string code(web::clipRight(call.text(kAccountChoice)));
    // A code that is not the user's leaves CurrentAccount as it was and skips the chosen function.
    if (!accountOfLogin(ctx, code)) return;
    // Stored before chosen runs, so that function already finds the new account in the session.
    ctx.setSessionValue("CurrentAccount", code);
    if (chosen) chosen(ctx, code);
  };
  return f;
}

}  // namespace vok::portal
