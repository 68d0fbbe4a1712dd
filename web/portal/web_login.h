#pragma once
// The login check of the client and agent login forms: the web user of the company (or
// agent) code and login name with the portal's login type, its password checked against
// the stored Argon2id hash (a plain password of an older system is checked as it stands
// and replaced by its hash at this first good login), the session logged in under a new
// id and given the values the portal's pages read.
//
// Refused alike, with one message that does not tell which part was wrong: an unknown
// code or login name, a wrong password, a blank stored password. Checks go through the
// login kit's hold after wrong passwords, counted per code and login from the client's
// address and per code and login as a whole, so guessing is slowed down however many
// requests arrive at once while a stranger elsewhere never keeps the login's users out.
// A failed login in a session that was logged in logs that user out.
#include <string>

#include "platform/web/form_engine.h"
#include "platform/web/routes.h"

namespace vok::portal {

enum class LoginType { Client, Agent };

void checkWebLogin(web::RequestContext& ctx, web::FormCall& call, LoginType type);

// The login forms' fields (every portal's login form declares these three).
inline constexpr web::OwnField kLoginCompany{"LOGIN_COY"};
inline constexpr web::OwnField kLoginName{"LOGIN_ID"};
inline constexpr web::OwnField kLoginPassword{"LOGIN_PASSWORD"};

// The login form's one tab: the company (or agent) code under the portal's own prompt and
// tip, the login name and the password.
web::FormTab loginTab(std::string codePrompt, std::string codeTip);

// Whether a logged-in session's web user is still there as it logged in and, for a
// client, still has the account the session works for (one indexed read a request); a
// read that fails says nothing of the login (unread).
web::LoginStanding loginStandingOf(web::RequestContext& ctx, LoginType type);

// The message of a refused login.
std::string notValidMessage(LoginType type, std::string_view code, std::string_view login);

}  // namespace vok::portal
