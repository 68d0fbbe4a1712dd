#pragma once
// The web bookings of the courier day: the client portal's own server in the bench's
// process, on loopback, and browsers that log in once and then book as a client does
// (the new-job form, then its save), each on a kept-alive connection of its own.
#include <httplib.h>

#include <regex>
#include <string>

#include "bench/bench_sql.h"
#include "platform/security/password_hash.h"

namespace vok::bench {

inline constexpr const char* kDayWebPassword = "Secret-1";

inline std::string dayWebLogin(int browser) { return "web" + std::to_string(browser); }

// What the portal's pricing needs for a web job (a service shown on the web, two towns a
// distance apart, a rate), and web user `webN` of company DAYWEB for each browser,
// booking for client `clientOf(N)` on that rate.
template <class ClientOf>
bool seedDayWebBookings(int browsers, ClientOf&& clientOf) {
  if (!exec("INSERT INTO service (SERVICE, DISPLAY_ON_WEB, CUB_CONV) VALUES ('STD', 'Y', 250)") ||
      !exec("INSERT INTO locfile (LOC, GRID_NO) VALUES ('NORTH SIDE', 1), ('SOUTH BANK', 2)") ||
      !exec("INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (1, 2, 30)") ||
      !exec(
          "INSERT INTO rates (REC_ID, RATE_DATE, SERVICE, RATE_CODE, BASIC_CHG, KM_BRK, KM_RATE1, KM_RATE2, "
          "MIN_CHG) VALUES (1, '2024-01-01', 'STD', 'R1', 20, 10, 1, 0.5, 30)"))
    return false;
  const std::string hash = security::hashPassword(kDayWebPassword);
  for (int b = 1; b <= browsers; ++b) {
    const std::string client = clientOf(b);
    if (!exec("UPDATE custfile SET RATE_CODE = 'R1', RATE_DATE2 = '2024-01-01' WHERE CLIENT_CODE = ?",
              {client}) ||
        !exec("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
              "COMPANY_NAME) VALUES (?, 'DAYWEB', ?, ?, 'C', ?, 'Day Web Clients')",
              {b, dayWebLogin(b), hash, "Browser " + std::to_string(b)}) ||
        !exec("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (?, 1, ?)", {b, client}))
      return false;
  }
  return true;
}

// One browser of a web client: its connection, session cookie and form token.
class DayWebBrowser {
 public:
  explicit DayWebBrowser(int port) : http_("127.0.0.1", port) {
    http_.set_keep_alive(true);
    http_.set_tcp_nodelay(true);
    http_.set_read_timeout(120, 0);
  }

  // The login page, the login, the home page (whose token the forms carry).
  bool logIn(int browser) {
    auto first = http_.Get("/LoginForm");
    std::smatch m;
    if (!first || !std::regex_search(first->body, m, tokenPattern())) return false;
    cookie_ = cookieOf(*first);
    auto login = http_.Post("/LoginForm", {{"Cookie", cookie_}},
                            httplib::Params{{"_token", m[1]},
                                            {"LOGIN_COY", "DAYWEB"},
                                            {"LOGIN_ID", dayWebLogin(browser)},
                                            {"LOGIN_PASSWORD", kDayWebPassword},
                                            {"save_btn", "1"}});
    if (!login) return false;
    cookie_ = cookieOf(*login);
    auto home = http_.Get("/IndexPage", {{"Cookie", cookie_}});
    if (!home || !std::regex_search(home->body, m, tokenPattern())) return false;
    token_ = m[1];
    return true;
  }

  // A new job: the empty form, then its save (priced, numbered and stored by the portal),
  // which sends the browser on with a redirect.
  bool book(const std::string& reference) {
    const httplib::Headers cookie{{"Cookie", cookie_}};
    auto form = http_.Get("/UpdateINV?Insert_btn=Insert", cookie);
    if (!form || form->status != 200) return refused("form", form);
    // The form's instance, which its save names as the page's hidden field does.
    std::smatch m;
    if (!std::regex_search(form->body, m, formStatePattern())) return refused("form", form);
    auto saved = http_.Post("/UpdateINV", cookie,
                            httplib::Params{{"_token", token_},
                                            {"FormState", m[1]},
                                            {"INV:JOB_TYPE", "LCL"},
                                            {"INV:SERVICE", "STD"},
                                            {"INV:REFERENCE", reference},
                                            {"INV:FR_DET1", "Acme Ltd"},
                                            {"INV:FR_DET2", "1 High St"},
                                            {"INV:FR_LOC", "NORTH SIDE"},
                                            {"INV:TO_DET1", "Beta Pty"},
                                            {"INV:TO_DET2", "9 Low Rd"},
                                            {"INV:TO_LOC", "SOUTH BANK"},
                                            {"INV:ITEMS", "1"},
                                            {"INV:WEIGHT", "23"},
                                            {"save_btn", "1"}});
    if (!saved || saved->status != 303) return refused("save", saved);
    return true;
  }

  // What the portal answered to the first booking it refused.
  const std::string& problem() const { return problem_; }

 private:
  bool refused(const char* step, const httplib::Result& r) {
    if (problem_.empty())
      problem_ =
          std::string(step) + ": " +
          (r ? std::to_string(r->status) + " " + r->body.substr(0, 300) : httplib::to_string(r.error()));
    return false;
  }
  static const std::regex& formStatePattern() {
    static const std::regex pattern("name=\"FormState\" value=\"([^\"]+)\"");
    return pattern;
  }
  static const std::regex& tokenPattern() {
    static const std::regex pattern("data-token=\"([0-9a-f]+)\"");
    return pattern;
  }
  static std::string cookieOf(const httplib::Response& r) {
    const std::string set = r.get_header_value("Set-Cookie");
    return set.substr(0, set.find(';'));
  }

  httplib::Client http_;
  std::string cookie_, token_, problem_;
};

}  // namespace vok::bench
