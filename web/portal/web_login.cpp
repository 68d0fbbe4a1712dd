#include "web/portal/web_login.h"

#include <cstdio>

#include "dictionary/reads/webuser.h"
#include "dictionary/reads/webusera.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/security/device_mark.h"
#include "platform/security/login_throttle.h"
#include "platform/security/password_hash.h"
#include "platform/table/row_query.h"
#include "platform/web/html.h"

namespace vok::portal {

web::FormTab loginTab(std::string codePrompt, std::string codeTip) {
  return {"Login",
          {{std::string(kLoginCompany.name), std::move(codePrompt), std::move(codeTip), web::FieldKind::Text,
            12, true},
           {std::string(kLoginName.name), "Login Name", "Your personal login name", web::FieldKind::Text, 12,
            true},
           // Passwords are not cut to the old twelve characters: a hash keeps any length.
           {std::string(kLoginPassword.name), "Password", "Your personal password", web::FieldKind::Password,
            64, true}}};
}

namespace {

constexpr const char* kHeldBackMessage = "Too many failed logins. Please wait a minute and try again.";
constexpr const char* kNotCheckedMessage = "The login cannot be checked now. Please try again.";

// The stored password replaced by `hash`, only while it is still the one just checked.
bool replacePassword(long long userId, const std::string& stored, const std::string& hash) {
  using User = dict::WEBUSER_Record;
  return table::updateWhere<User>({table::set(&User::PASSWORD, hash)},
                                  table::eq(&User::USER_ID, userId) && table::eq(&User::PASSWORD, stored));
}

bool isHash(std::string_view stored) { return stored.rfind("$argon2id$", 0) == 0 && stored.size() > 12; }

// A hash to check a password against when no user was found, so that an unknown login
// costs the same time as a known one.
const std::string& decoyHash() {
  static const std::string hash = security::hashPassword("decoy password of no user");
  return hash;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The name the checks of this code and login are counted under.
std::string throttleName(LoginType type, std::string_view code, std::string_view login) {
  std::string name =
      std::string("web:") + (type == LoginType::Client ? "C:" : "A:") + upper(code) + "/" + upper(login);
  return name.substr(0, 128);
}

// The browser's mark for the user `counted`: a year, sent back only to this portal and
// never to a script.
void giveMark(web::RequestContext& ctx, const std::string& counted) {
  const std::string mark = security::newMark(counted);
  if (mark.empty()) return;  // no key: the browser counts as a new client next time
  std::string cookie =
      ctx.site().markCookieName() + "=" + mark + "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict";
  if (ctx.secure) cookie += "; Secure";
  ctx.headers.emplace_back("Set-Cookie", std::move(cookie));
}

// Nothing of the session before a login stays after it (typed fields, the enquiry's
// texts, chosen rows): only the page the login goes on to.
void startAfresh(web::RequestContext& ctx) {
  const auto chained = ctx.session().values.find("_ChainRefer");
  ctx.session().values.clear();
  if (chained) ctx.setSessionValue("_ChainRefer", *chained);
}

// A refusal of the login as a whole (not of what one field holds, `fieldsOwn`) is told
// once, above the form: the field is marked and keeps its own comment beside it.
void refuse(web::RequestContext& ctx, web::FormCall& call, const web::FieldName& field,
            const std::string& message, bool wasLoggedIn, bool fieldsOwn = false) {
  call.fail(field, message);
  if (!fieldsOwn)
    for (const auto& tab : call.form.tabs)
      for (const auto& f : tab.fields)
        if (f.name == field.text()) call.comments[f.name] = f.comment;
  if (wasLoggedIn) startAfresh(ctx);
  ctx.setSessionValue("LoginMessage", message);
  if (wasLoggedIn) {
    // A failed login in a logged-in session ends the earlier login.
    ctx.login().clear();
    ctx.session().loggedIn = false;
    if (!web::WebSessionStore::rotate(ctx.session())) {
      // The session is saved at the end of the request under its new id either way.
    }
  }
}

}  // namespace

std::string notValidMessage(LoginType type, std::string_view code, std::string_view login) {
  return std::string(type == LoginType::Client ? "Company Code \"" : "Agent Code \"") + std::string(code) +
         "\" and Login \"" + std::string(login) + "\" combination is not valid. Try Again.";
}

void checkWebLogin(web::RequestContext& ctx, web::FormCall& call, LoginType type) {
  const std::string code(web::clipRight(call.text(kLoginCompany)));
  const std::string login(web::clipRight(call.text(kLoginName)));
  const std::string password(web::clipRight(call.text(kLoginPassword)));
  const bool wasLoggedIn = ctx.loggedIn();
  const std::string notValid = notValidMessage(type, code, login);

  // Bytes that are no text name no login: the field's own message, never a fault of the
  // service (nothing is looked up or counted for them).
  for (const web::OwnField name : {kLoginCompany, kLoginName})
    if (!validUtf8(call.text(name))) {
      const auto own = call.messages.find(std::string(name.name));
      refuse(ctx, call, name,
             own != call.messages.end() ? own->second : std::string("This text cannot be a login."),
             wasLoggedIn, true);
      return;
    }

  db::Statement st;
  if (!st.run("SELECT USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_NAME, COMPANY_NAME FROM webuser "
              "WHERE COMPANY_CODE = ? AND LOGIN_ID = ? AND LOGIN_TYPE = ?",
              {code, login, type == LoginType::Client ? "C" : "A"})) {
    refuse(ctx, call, kLoginCompany, kNotCheckedMessage, wasLoggedIn);
    return;
  }
  const bool found = st.fetch();
  const long long userId = found ? db::integerOf(st, "USER_ID").value_or(0) : 0;
  const std::string storedCode(web::clipRight(found ? db::textOf(st, "COMPANY_CODE").value_or("") : ""));
  const std::string storedLogin(web::clipRight(found ? db::textOf(st, "LOGIN_ID").value_or("") : ""));
  const std::string stored(web::clipRight(found ? db::textOf(st, "PASSWORD").value_or("") : ""));
  const std::string loginName(web::clipRight(found ? db::textOf(st, "LOGIN_NAME").value_or("") : ""));
  const std::string companyName(web::clipRight(found ? db::textOf(st, "COMPANY_NAME").value_or("") : ""));
  st.closeCursor();

  // Counted under the mark the browser got when it logged in as this user before; else
  // under the client's address (the front's word for it) and, for a user, the user as
  // stored: a stranger's guesses hold back his own address and browsers the user never
  // logged in from, never the user's own. A name that is no user is counted under the
  // address alone: nothing typed for it is kept.
  const std::string counted = found ? throttleName(type, storedCode, storedLogin) : std::string();
  security::CheckInFlight check;  // counted as failed unless the password proves good
  switch (security::grantPasswordCheck({counted, ctx.clientAddress, ctx.cookie(ctx.site().markCookieName())},
                                       check)) {
    case security::CheckGrant::Granted:
      break;
    case security::CheckGrant::HeldBack:
      refuse(ctx, call, kLoginPassword, kHeldBackMessage, wasLoggedIn);
      return;
    case security::CheckGrant::DbError:
      refuse(ctx, call, kLoginCompany, kNotCheckedMessage, wasLoggedIn);
      return;
  }
  if (!found) {
    (void)security::verifyPassword(decoyHash(), password);  // the same cost as a known login
    refuse(ctx, call, kLoginCompany, notValid, wasLoggedIn);
    return;
  }

  bool good = false;
  if (stored.empty() || password.empty()) {
    (void)security::verifyPassword(decoyHash(), password);  // a blank password never logs in
  } else if (isHash(stored)) {
    good = security::verifyPassword(stored, password);
    if (good && security::hashNeedsRehash(stored)) {
      const std::string again = security::hashPassword(password);
      if (!again.empty() && !replacePassword(userId, stored, again)) {
        // The older hash still verifies; it is made again at the next login.
      }
    }
  } else {
    // A password an older system stored as it was typed (case counts, trailing blanks
    // do not): checked once more here, then kept only as its hash.
    good = web::sameSecret(stored, password);
    (void)security::verifyPassword(decoyHash(), password);
    if (good) {
      const std::string hash = security::hashPassword(password);
      if (hash.empty() || !replacePassword(userId, stored, hash)) {
        // The plain password stays until the next good login replaces it.
      }
    }
  }
  if (!good) {
    refuse(ctx, call, kLoginCompany, notValid, wasLoggedIn);
    return;
  }

  // A good password: the mark's count of failures goes, the browser gets a new mark, the
  // session a new id and the values of this login (none of an earlier login stays).
  check.passed();
  giveMark(ctx, counted);
  startAfresh(ctx);
  ctx.login().clear();
  if (!ctx.logIn()) {
    ctx.session().loggedIn = false;
    call.fail(kLoginCompany, kNotCheckedMessage);
    ctx.setSessionValue("LoginMessage", kNotCheckedMessage);
    return;
  }
  char userIdText[16];
  std::snprintf(userIdText, sizeof userIdText, "%010lld", userId);
  ctx.setSessionValue("LoginCoy", storedCode);
  ctx.setSessionValue("LoginCoyName", companyName);
  ctx.setSessionValue("LoginID", login);
  ctx.setSessionValue("LoginName", loginName);
  ctx.login().LOGIN_ID = login;
  ctx.login().LOGIN_NAME = loginName;
  ctx.setSessionValue("UserID", userIdText);
  ctx.deleteSessionValue("LoginMessage");
  if (type == LoginType::Agent) {
    ctx.setSessionValue("CurrentAgent", upper(storedCode));
    return;
  }
  using Account = dict::WEBUSERA_Record;
  table::Rows<Account> accounts;
  accounts.where(table::eq(&Account::USER_ID, userId)).orderBy(&Account::LINE_NO);
  int count = 0;
  for (Account account; accounts.next(account);) {
    if (++count == 1) ctx.setSessionValue("CurrentAccount", web::clipRight(account.CLIENT_CODE.view()));
    ctx.setSessionValue("NumberOfAccounts", std::to_string(count));
  }
}

web::LoginStanding loginStandingOf(web::RequestContext& ctx, LoginType type) {
  const std::string user = ctx.sessionValue("UserID");
  if (user.empty() || user.size() > 10 || user.find_first_not_of("0123456789") != std::string::npos)
    return web::LoginStanding::TakenAway;
  const std::string account(web::clipRight(ctx.sessionValue("CurrentAccount")));
  // The user's company (an agent's code) is the one it logged in under: a user moved to
  // another company or agent code works for the old one no more.
  auto& st = db::threadStatement(
      "SELECT COUNT(*) AS USERS, (SELECT COUNT(*) FROM webusera a WHERE a.USER_ID = u.USER_ID AND "
      "a.CLIENT_CODE = ?) AS ACCOUNTS FROM webuser u WHERE u.USER_ID = ? AND u.LOGIN_ID = ? AND u.LOGIN_TYPE "
      "= ? AND u.COMPANY_CODE = ?");
  // A count always has its row: none is a failed read, never a login taken away.
  if (!st.execute({account, std::stoll(user), ctx.sessionValue("LoginID"),
                   type == LoginType::Client ? "C" : "A", ctx.sessionValue("LoginCoy")}) ||
      !st.fetch()) {
    st.closeCursor();
    return web::LoginStanding::Unread;
  }
  const bool good = db::integerOf(st, "USERS").value_or(0) == 1 &&
                    (account.empty() || db::integerOf(st, "ACCOUNTS").value_or(0) > 0);
  st.closeCursor();
  return good ? web::LoginStanding::Good : web::LoginStanding::TakenAway;
}

}  // namespace vok::portal
