#pragma once
// The client portal login of the portal benches: a web user seeded in the test database
// and logged in once over HTTP, as a browser does.
#include <httplib.h>

#include <cstdio>
#include <regex>
#include <string>

#include "platform/db/connection.h"
#include "platform/security/password_hash.h"

namespace vok::bench {

// Web user "ann" of company ACME, password "Secret-1", booking for account B10.
inline bool seedWebUser() {
  auto& c = db::Connection::forThread();
  if (c.execute("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
                "COMPANY_NAME) VALUES (7, 'ACME', 'ann', ?, 'C', 'Ann', 'Acme Ltd')",
                {security::hashPassword("Secret-1")}) &&
      c.execute("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 1, 'B10')"))
    return true;
  std::fprintf(stderr, "cannot seed: %s\n", c.lastError().describe().c_str());
  return false;
}

// Logs "ann" in on the client portal at `port`; the session cookie ("name=value"), empty
// when the login failed.
inline std::string logIn(int port) {
  httplib::Client http("127.0.0.1", port);
  auto first = http.Get("/LoginForm");
  std::smatch m;
  if (!first) return {};
  const std::string firstCookie = first->get_header_value("Set-Cookie");
  const std::string cookie = firstCookie.substr(0, firstCookie.find(';'));
  if (!std::regex_search(first->body, m, std::regex("data-token=\"([0-9a-f]+)\""))) return {};
  auto login = http.Post(
      "/LoginForm", {{"Cookie", cookie}},
      httplib::Params{
          {"_token", m[1]}, {"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}});
  if (!login) return {};
  const std::string loggedIn = login->get_header_value("Set-Cookie");
  return loggedIn.substr(0, loggedIn.find(';'));
}

}  // namespace vok::bench
