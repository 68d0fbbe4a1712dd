// The client and agent portals over real HTTP on loopback, against the real server and
// database: logins (good, wrong, blank, SQL text, plain passwords moved to hashes),
// session ids that change at login and logout and expire, the token every POST needs,
// one client's session forging another's keys on every page, and data shown as text.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <latch>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/statement.h"
#include "platform/security/password_hash.h"
#include "platform/web/html.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser.h"
#include "web/agent/agent_pages.h"
#include "web/portal/portal_pages.h"

using namespace vok;
using test::Browser;

static auto* const portalHttpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webportal"));

namespace {

const std::string& hashOf(const std::string& password) {
  static std::map<std::string, std::string> made;
  auto& h = made[password];
  if (h.empty()) h = security::hashPassword(password);
  return h;
}

void sql(const std::string& statement, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(statement, params)) << c.lastError().describe();
}

std::string sessionCount(const std::string& query) {
  db::Statement st;
  EXPECT_TRUE(st.run(query)) << query;
  return st.fetch() ? st.text(1).value_or("") : std::string("<none>");
}

void addUser(long long id, const char* type, const std::string& code, const std::string& login,
             const std::string& password, const std::string& name, const std::string& company) {
  sql("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, COMPANY_NAME) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      {id, code, login, password, type, name, company});
}

void addAccount(long long user, int line, const std::string& code) {
  sql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (?, ?, ?)", {user, line, code});
}

std::string storedPassword(long long user) {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT PASSWORD FROM webuser WHERE USER_ID = ?", {user}));
  return st.fetch() ? st.text(1).value_or("") : std::string();
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class PortalHttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    web::SiteSettings c = portal::clientSite();
    c.port = 0;
    c.listenAddress = "127.0.0.1";
    web::SiteSettings a = portal::agentSite();
    a.port = 0;
    a.listenAddress = "127.0.0.1";
    client_ = std::make_unique<web::PortalServer>(c, portal::clientRoutes());
    agent_ = std::make_unique<web::PortalServer>(a, portal::agentRoutes());
    ASSERT_TRUE(client_->start()) << client_->problem();
    ASSERT_TRUE(agent_->start()) << agent_->problem();
  }
  static void TearDownTestSuite() {
    client_.reset();
    agent_.reset();
  }

  void SetUp() override {
    test::emptyTables({"WEBUSER", "WEBUSERA", "WEBSESSION", "SECLOGINFAIL"});
    web::WebSessionStore::setExpirySeconds(7200);
    addUser(7, "C", "ACME", "ann", hashOf("Secret-1"), "Ann", "Acme Ltd");
    addAccount(7, 2, "B10");
    addAccount(7, 5, "A20");
    addAccount(7, 9, "C30");
    addUser(8, "C", "OTHER", "bob", "Plain12", "Bob", "Other Co");
    addAccount(8, 1, "Z99");
    addUser(9, "C", "ACME", "blank", "", "Blank", "Acme Ltd");
    addUser(10, "A", "ag1", "carl", hashOf("Agent-pw"), "Carl", "Agents Inc");
    addUser(11, "C", "HTML", "eve", hashOf("Eve-pass-1"), "<!-- Net:s:UserID -->",
            "<script>alert(1)</script>");
    addAccount(11, 1, "E1");
  }

  Browser clientBrowser() { return Browser(client_->port(), client_->site().cookieName()); }
  Browser agentBrowser() { return Browser(agent_->port(), agent_->site().cookieName()); }

  // Opens the login page (for the session and its token) and logs in.
  static Browser::Reply login(Browser& b, const std::string& page, const std::string& code,
                              const std::string& user, const std::string& password) {
    b.get("/" + page);
    return b.post("/" + page,
                  {{"LOGIN_COY", code}, {"LOGIN_ID", user}, {"LOGIN_PASSWORD", password}, {"save_btn", "1"}});
  }

  static std::unique_ptr<web::PortalServer> client_;
  static std::unique_ptr<web::PortalServer> agent_;
};

std::unique_ptr<web::PortalServer> PortalHttpTest::client_;
std::unique_ptr<web::PortalServer> PortalHttpTest::agent_;

TEST_F(PortalHttpTest, EachPortalServesItsOwnPagesWhateverTheLetterCase) {
  Browser c = clientBrowser();
  Browser a = agentBrowser();
  struct Case {
    Browser* browser;
    const char* path;
    int status;
    const char* shows;
  } cases[] = {
      {&c, "/", 200, "Vok Courier Web Interface"},
      {&c, "/index.htm", 200, "Vok Courier Web Interface"},
      {&c, "/INDEXPAGE", 200, "Vok Courier Web Interface"},
      {&a, "/", 200, "<span class=\"MainHeading\">Agent Web Interface</span>"},
      {&a, "/index.htm", 200, "<span class=\"MainHeading\">Agent Web Interface</span>"},  // the shared alias
      {&c, "/Agent_LoginForm", 404, "Not Found"},  // no page of the other portal
      {&a, "/LoginForm", 404, "Not Found"},
      {&c, "/LoginForm", 200, "name=\"LoginForm_frm\""},
      {&a, "/agent_loginform", 200, "name=\"Agent_LoginForm_frm\""},
      {&c, "/scripts/vok.js", 200, "data-confirm"},
      {&c, "/../../etc/passwd", 404, "Not Found"},
  };
  for (const auto& k : cases) {
    auto r = k.browser->get(k.path);
    EXPECT_EQ(r.status, k.status) << k.path;
    EXPECT_TRUE(contains(r.body, k.shows)) << k.path << "\n" << r.body.substr(0, 400);
  }
}

TEST_F(PortalHttpTest, RepliesCarryTheSecurityHeadersAndAnHttpOnlyCookie) {
  Browser c = clientBrowser();
  auto r = c.get("/");
  auto header = [&](const char* name) {
    auto it = r.headers.find(name);
    return it == r.headers.end() ? std::string() : it->second;
  };
  EXPECT_TRUE(contains(header("Content-Security-Policy"), "script-src 'self'"));
  EXPECT_EQ(header("X-Frame-Options"), "DENY");
  EXPECT_EQ(header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(header("Cache-Control"), "no-store");
  EXPECT_TRUE(contains(r.setCookie, "HttpOnly"));
  EXPECT_TRUE(contains(r.setCookie, "SameSite=Lax"));
  EXPECT_FALSE(contains(r.setCookie, "Secure"));  // plain HTTP here
  EXPECT_EQ(c.cookie.size(), 64u);
  // The table holds only the id's hash.
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT COUNT(*) FROM websession WHERE SID_HASH = ?", {c.cookie}));
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.integer(1).value_or(-1), 0);
}

TEST_F(PortalHttpTest, AVisitorWhoOnlyReadsPagesLeavesNoSessionRowYetItsPagesPost) {
  const auto rows = [] { return sessionCount("SELECT COUNT(*) FROM websession"); };
  sql("DELETE FROM websession");
  Browser c = clientBrowser();
  for (const char* page : {"/", "/IndexPage", "/LoginForm", "/IndexPage", "/LoginForm"}) {
    EXPECT_EQ(c.get(page).status, 200) << page;
    EXPECT_EQ(rows(), "0") << page;
  }
  // The id stays the same from page to page, and so does the page's token.
  const std::string id = c.cookie;
  const std::string token = c.token;
  ASSERT_EQ(id.size(), 64u);
  c.get("/IndexPage");
  EXPECT_EQ(c.cookie, id);
  EXPECT_EQ(c.token, token);
  // Its token is refused from another browser, and a made-up one from it.
  Browser eve = clientBrowser();
  eve.get("/LoginForm");
  eve.token = token;
  EXPECT_EQ(
      eve.post("/LoginForm", {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}})
          .status,
      403);
  Browser forger = clientBrowser();
  forger.get("/LoginForm");
  forger.token = std::string(64, 'a');
  EXPECT_EQ(
      forger.post("/LoginForm", {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}})
          .status,
      403);
  EXPECT_EQ(rows(), "0");
  // The login posted from the unstored session's page is taken; now there is a row.
  auto r =
      c.post("/LoginForm",
             {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}, {"save_btn", "1"}});
  EXPECT_EQ(r.status, 303) << r.body.substr(0, 2000);
  EXPECT_NE(c.cookie, id);
  EXPECT_EQ(rows(), "1");
  EXPECT_TRUE(contains(c.get("/IndexPage").body, "Ann from"));
  // A logout leaves no row behind for the empty session after it.
  c.post("/IndexPage", {{"Logout_btn", "1"}});
  EXPECT_EQ(rows(), "0");
}

TEST_F(PortalHttpTest, ClientLoginSetsTheSessionUnderANewIdAndShowsTheUsersAccount) {
  Browser c = clientBrowser();
  c.get("/LoginForm");
  const std::string before = c.cookie;
  auto r = c.post("/LoginForm", {{"LOGIN_COY", "acme"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}});
  EXPECT_EQ(r.status, 303);
  EXPECT_EQ(r.location, "IndexPage");
  EXPECT_NE(c.cookie, before);
  auto home = c.get("/IndexPage");
  EXPECT_TRUE(contains(home.body, "Ann from Acme Ltd : Account B10")) << home.body;
  for (const char* item : {"Select Account", "Job Booking", "Job Enquiry", "Common Addresses", "Logout"})
    EXPECT_TRUE(contains(home.body, item)) << item;
  EXPECT_FALSE(contains(home.body, ">Login</a>"));

  // The id from before the login is worth nothing now.
  Browser old = clientBrowser();
  old.cookie = before;
  EXPECT_FALSE(contains(old.get("/IndexPage").body, "Ann from"));
}

TEST_F(PortalHttpTest, RefusedLoginsGiveOneMessageAndLeaveTheSessionLoggedOut) {
  struct Case {
    const char* code;
    const char* user;
    const char* password;
  } cases[] = {
      {"ACME", "ann", "secret-1"},     // letter case counts
      {"ACME", "nobody", "Secret-1"},  // unknown login
      {"ACME", "blank", ""},           // a blank stored password never logs in
      {"ACME", "blank", "anything"},  {"' OR '1'='1", "' OR '1'='1", "' OR '1'='1"},  // SQL text is only text
      {"ACME", "ann' -- ", "x"},      {"ag1", "carl", "Agent-pw"},  // an agent is not a client
  };
  for (const auto& k : cases) {
    Browser c = clientBrowser();
    auto r = login(c, "LoginForm", k.code, k.user, k.password);
    EXPECT_EQ(r.status, 200) << k.user;
    EXPECT_TRUE(contains(r.body, "combination is not valid. Try Again.")) << k.user << r.body;
    EXPECT_FALSE(contains(r.body, "SELECT")) << k.user;
    auto home = c.get("/IndexPage");
    EXPECT_TRUE(contains(home.body, ">Login</a>")) << k.user;
    EXPECT_FALSE(contains(home.body, "Logout")) << k.user;
  }
}

TEST_F(PortalHttpTest, AFailedLoginIsToldOnceAboveTheFormOnBothPortals) {
  const struct {
    bool agent;
    const char* page;
    const char* code;
    const char* user;
    const char* message;
  } cases[] = {
      {false, "LoginForm", "ACME", "ann",
       "Company Code &quot;ACME&quot; and Login &quot;ann&quot; combination is not valid. Try Again."},
      {true, "Agent_LoginForm", "AG1", "carl",
       "Agent Code &quot;AG1&quot; and Login &quot;carl&quot; combination is not valid. Try Again."},
  };
  for (const auto& k : cases) {
    Browser c = k.agent ? agentBrowser() : clientBrowser();
    auto r = login(c, k.page, k.code, k.user, "wrong");
    EXPECT_EQ(r.status, 200) << k.page;
    // Once, in the list above the form: not beside the field nor in the login message
    // line as well (the form's hidden alert, which the page script leaves unshown when
    // the list is there, aside).
    const std::string shown = std::regex_replace(r.body, std::regex("<div id=\"vok-alert\"[^>]*>"), "");
    std::size_t times = 0;
    for (auto at = shown.find(k.message); at != std::string::npos; at = shown.find(k.message, at + 1))
      ++times;
    EXPECT_EQ(times, 1u) << k.page << r.body;
    const auto list = shown.find("id=\"vok-errors\"");
    EXPECT_NE(list, std::string::npos) << k.page;
    EXPECT_GT(shown.find(k.message), list) << k.page;
    EXPECT_TRUE(contains(r.body, "class=\"FormEntry formrqd formerror\"")) << k.page;  // the field is marked
    EXPECT_FALSE(contains(r.body, "value=\"wrong\"")) << k.page;  // a password is never sent back
    auto again = c.get(std::string("/") + k.page);
    EXPECT_FALSE(contains(again.body, "combination is not valid")) << k.page;
  }
}

TEST_F(PortalHttpTest, APlainPasswordOfAnOlderSystemBecomesAHashAtTheFirstGoodLogin) {
  Browser c = clientBrowser();
  EXPECT_EQ(login(c, "LoginForm", "OTHER", "bob", "plain12").status, 200);  // case counts before too
  EXPECT_EQ(storedPassword(8), "Plain12");
  EXPECT_EQ(login(c, "LoginForm", "OTHER", "bob", "Plain12 ").status, 303);  // trailing blanks do not
  const std::string stored = storedPassword(8);
  EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
  EXPECT_TRUE(security::verifyPassword(stored, "Plain12"));
  Browser again = clientBrowser();
  EXPECT_EQ(login(again, "LoginForm", "OTHER", "bob", "Plain12").status, 303);
  Browser wrong = clientBrowser();
  EXPECT_EQ(login(wrong, "LoginForm", "OTHER", "bob", stored).status, 200);  // the hash is not a password
}

TEST_F(PortalHttpTest, PostsWithoutTheSessionsTokenAreRefused) {
  Browser c = clientBrowser();
  c.get("/LoginForm");
  const httplib::Params creds{{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}};
  EXPECT_EQ(c.post("/LoginForm", creds, false).status, 403);
  Browser other = clientBrowser();
  other.get("/");
  c.token = other.token;  // another session's token
  EXPECT_EQ(c.post("/LoginForm", creds).status, 403);
  Browser fresh = clientBrowser();  // no session at all
  EXPECT_EQ(fresh.post("/LoginForm", creds, false).status, 403);
}

TEST_F(PortalHttpTest, LogoutIsAPostThatEndsTheSessionAndItsId) {
  Browser c = clientBrowser();
  ASSERT_EQ(login(c, "LoginForm", "ACME", "ann", "Secret-1").status, 303);
  auto home = c.get("/IndexPage");
  const std::string loggedIn = c.cookie;
  EXPECT_TRUE(contains(c.get("/IndexPage?Logout_btn=yes").body, "Logout"));  // a link logs nobody out
  auto r = c.post("/IndexPage", {{"Logout_btn", "yes"}});
  EXPECT_EQ(r.status, 303);
  EXPECT_NE(c.cookie, loggedIn);
  EXPECT_TRUE(contains(c.get("/IndexPage").body, ">Login</a>"));
  Browser old = clientBrowser();
  old.cookie = loggedIn;
  EXPECT_FALSE(contains(old.get("/IndexPage").body, "Logout"));
}

TEST_F(PortalHttpTest, ASessionUnseenForLongerThanTheExpiryIsDead) {
  Browser c = clientBrowser();
  ASSERT_EQ(login(c, "LoginForm", "ACME", "ann", "Secret-1").status, 303);
  EXPECT_TRUE(contains(c.get("/GetAccount").body, "GetAccount_frm"));
  sql("UPDATE websession SET LAST_SEEN = LAST_SEEN - 7201");
  auto r = c.get("/GetAccount");
  EXPECT_FALSE(contains(r.body, "GetAccount_frm"));
  EXPECT_TRUE(contains(r.body, "LoginForm_frm"));  // the login page in its place
}

long long sessionAge() {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT MIN(UNIX_TIMESTAMP() - LAST_SEEN) FROM websession WHERE LOGGED_IN = 'Y'"));
  return st.fetch() ? st.integer(1).value_or(-1) : -1;
}

TEST_F(PortalHttpTest, APageThatChangesNothingTouchesTheSessionOnlyOnceAMinuteAndDeadOnesAreRemoved) {
  Browser c = clientBrowser();
  ASSERT_EQ(login(c, "LoginForm", "ACME", "ann", "Secret-1").status, 303);
  sql("UPDATE websession SET LAST_SEEN = LAST_SEEN - 30 WHERE LOGGED_IN = 'Y'");
  c.get("/IndexPage");
  EXPECT_GE(sessionAge(), 30);  // read, not written
  sql("UPDATE websession SET LAST_SEEN = LAST_SEEN - 40 WHERE LOGGED_IN = 'Y'");
  c.get("/IndexPage");
  EXPECT_LT(sessionAge(), 30);  // a minute old: written again, so it does not expire while used
  EXPECT_TRUE(contains(c.get("/IndexPage").body, "Ann from"));

  Browser idle = clientBrowser();
  idle.get("/");
  sql("UPDATE websession SET LAST_SEEN = LAST_SEEN - 7300 WHERE LOGGED_IN <> 'Y'");
  web::WebSessionStore::purgeExpired();
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT COUNT(*), SUM(LOGGED_IN = 'Y') FROM websession"));
  ASSERT_TRUE(st.fetch());
  EXPECT_EQ(st.integer(1).value_or(-1), 1);
  EXPECT_EQ(st.integer(2).value_or(-1), 1);
}

TEST_F(PortalHttpTest, AFailedLoginInALoggedInSessionLogsTheEarlierUserOut) {
  Browser c = clientBrowser();
  ASSERT_EQ(login(c, "LoginForm", "ACME", "ann", "Secret-1").status, 303);
  c.get("/LoginForm");
  auto r = c.post("/LoginForm", {{"LOGIN_COY", "OTHER"}, {"LOGIN_ID", "bob"}, {"LOGIN_PASSWORD", "nope"}});
  EXPECT_EQ(r.status, 200);
  auto home = c.get("/IndexPage");
  EXPECT_FALSE(contains(home.body, "Ann from"));
  EXPECT_FALSE(contains(home.body, "Logout"));
}

TEST_F(PortalHttpTest, RepeatedFailuresHoldTheLoginBackEvenWithTheRightPassword) {
  Browser c = clientBrowser();
  for (int i = 0; i < 5; ++i) login(c, "LoginForm", "ACME", "ann", "wrong");
  auto r = login(c, "LoginForm", "ACME", "ann", "Secret-1");
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(contains(r.body, "Too many failed logins")) << r.body;
}

// People who share one login and log in at the same moment are all let in: a good
// password is never refused as a failure. Wrong guesses sent at once are still held to
// the limit, and the login is then held back.
TEST_F(PortalHttpTest, SimultaneousLoginsOfOneSharedLoginAreAllTakenAndGuessesStillHeld) {
  // Each browser logs in once, all of them at the same moment (the login page first, for
  // the session and its token).
  auto allAtOnce = [&](int browsers, const std::string& password) {
    std::vector<Browser> people;
    for (int i = 0; i < browsers; ++i) {
      people.push_back(clientBrowser());
      people.back().get("/LoginForm");
    }
    std::vector<Browser::Reply> replies(static_cast<std::size_t>(browsers));
    std::latch start(browsers);
    std::vector<std::thread> threads;
    for (int i = 0; i < browsers; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        replies[static_cast<std::size_t>(i)] = people[static_cast<std::size_t>(i)].post(
            "/LoginForm",
            {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", password}, {"save_btn", "1"}});
      });
    for (auto& t : threads) t.join();
    return replies;
  };
  int taken = 0;
  for (const Browser::Reply& r : allAtOnce(7, "Secret-1")) {
    taken += r.status == 303;
    EXPECT_FALSE(contains(r.body, "Too many failed logins")) << r.body;
  }
  EXPECT_EQ(taken, 7);

  int checked = 0, held = 0;
  for (const Browser::Reply& r : allAtOnce(12, "wrong")) {
    checked += contains(r.body, "combination is not valid");
    held += contains(r.body, "Too many failed logins");
  }
  EXPECT_GE(checked, 1);
  EXPECT_LE(checked, 5);
  EXPECT_EQ(checked + held, 12);
  Browser late = clientBrowser();
  EXPECT_TRUE(contains(login(late, "LoginForm", "ACME", "ann", "Secret-1").body, "Too many failed logins"));
}

TEST_F(PortalHttpTest, AccountSelectionTakesOnlyTheUsersOwnAccounts) {
  Browser c = clientBrowser();
  ASSERT_EQ(login(c, "LoginForm", "ACME", "ann", "Secret-1").status, 303);
  auto form = c.get("/GetAccount");
  // The codes of the user in upper-case order, the session's own account chosen (a Save
  // without a choice keeps it).
  const auto a20 = form.body.find("value=\"A20\"");
  const auto b10 = form.body.find("value=\"B10\" selected");
  const auto c30 = form.body.find("value=\"C30\"");
  ASSERT_NE(a20, std::string::npos) << form.body;
  EXPECT_LT(a20, b10);
  EXPECT_LT(b10, c30);
  EXPECT_FALSE(contains(form.body, "Z99"));
  EXPECT_FALSE(contains(form.body, "value=\"A20\" selected"));
  EXPECT_EQ(c.post("/GetAccount", {{"CURRENT_CLIENT_CODE", "B10"}, {"save_btn", "1"}}).status, 303);
  EXPECT_TRUE(contains(c.get("/IndexPage").body, ": Account B10"));
  // Another user's code and a made-up code change nothing.
  for (const char* code : {"Z99", "NOPE", "' OR 1=1 -- "})
    EXPECT_EQ(c.post("/GetAccount", {{"CURRENT_CLIENT_CODE", code}, {"save_btn", "1"}}).status, 303) << code;
  EXPECT_TRUE(contains(c.get("/IndexPage").body, ": Account B10"));
  // Choosing in the list without saving changes nothing; saving does.
  c.part("/getaccount_current_client_code_value", {{"event", "1"}, {"Value", "C30"}});
  EXPECT_TRUE(contains(c.get("/IndexPage").body, ": Account B10"));
  auto saved = c.post("/GetAccount", {{"CURRENT_CLIENT_CODE", "C30"}, {"save_btn", "1"}});
  EXPECT_EQ(saved.status, 303);
  EXPECT_TRUE(contains(c.get("/IndexPage").body, ": Account C30"));
  // After the save the form goes back to the page it was opened from (of this site only).
  c.getWithReferer("/GetAccount",
                   "http://127.0.0.1:" + std::to_string(client_->port()) + "/SelectAccount?x=1");
  EXPECT_EQ(c.post("/GetAccount", {{"save_btn", "1"}}).location, "SelectAccount");
  c.getWithReferer("/GetAccount", "https://evil.example/Phish");
  EXPECT_EQ(c.post("/GetAccount", {{"save_btn", "1"}}).location, "SelectAccount");
}

TEST_F(PortalHttpTest, ASecondClientForgingTheFirstsKeysSeesAndChangesNothingOfIt) {
  Browser bob = clientBrowser();
  ASSERT_EQ(login(bob, "LoginForm", "OTHER", "bob", "Plain12").status, 303);
  // Every page of the portal, with the first client's keys forged in the request.
  const httplib::Params forged{{"UserID", "0000000007"},      {"CurrentAccount", "B10"}, {"WUA:USER_ID", "7"},
                               {"WUA:LINE_NO", "2"},          {"USER_ID", "7"},          {"LoginCoy", "ACME"},
                               {"CURRENT_CLIENT_CODE", "B10"}};
  std::string query;
  for (const auto& [k, v] : forged) query += (query.empty() ? "?" : "&") + web::urlEncode(k) + "=" + v;
  for (const char* page :
       {"IndexPage", "GetAccount", "SelectAccount", "LoginForm", "selectaccount_getaccount"}) {
    auto r = bob.get(std::string("/") + page + query);
    for (const char* other : {"B10", "A20", "C30", "Acme", "Ann"})
      EXPECT_FALSE(contains(r.body, other)) << page << " shows " << other;
  }
  for (const char* page : {"GetAccount", "SelectAccount", "getaccount_current_client_code_value"}) {
    httplib::Params p = forged;
    p.emplace("_Clicked", "1");
    p.emplace("event", "1");
    p.emplace("Value", "B10");
    p.emplace("save_btn", "1");
    bob.post(std::string("/") + page, p);
  }
  auto home = bob.get("/IndexPage");
  EXPECT_TRUE(contains(home.body, "Bob from Other Co : Account Z99")) << home.body;
  auto list = bob.get("/SelectAccount");
  EXPECT_TRUE(contains(list.body, "data-nt-value=\"1\"")) << list.body;  // its own line stays selected
}

TEST_F(PortalHttpTest, DataIsShownAsTextAndItsTagsAreNeverExpanded) {
  Browser c = clientBrowser();
  ASSERT_EQ(login(c, "LoginForm", "HTML", "eve", "Eve-pass-1").status, 303);
  auto home = c.get("/IndexPage");
  EXPECT_TRUE(contains(home.body, "&lt;!-- Net:s:UserID --&gt; from &lt;script&gt;alert(1)&lt;/script&gt;"))
      << home.body;
  EXPECT_FALSE(contains(home.body, "0000000011"));
  EXPECT_FALSE(contains(home.body, "<script>alert(1)"));
  // Typed text comes back escaped too.
  Browser d = clientBrowser();
  auto r = login(d, "LoginForm", "\"><b>x</b>", "<!-- Net:", "x");
  EXPECT_FALSE(contains(r.body, "<b>x</b>"));
  EXPECT_TRUE(contains(
      r.body, "Company Code &quot;&quot;&gt;&lt;b&gt;x&lt;/b&gt;&quot; and Login &quot;&lt;!-- Net:"))
      << r.body;
}

TEST_F(PortalHttpTest, TheAccountListSortsByItsHeadersAndMarksTheSelectedRow) {
  Browser c = clientBrowser();
  ASSERT_EQ(login(c, "LoginForm", "ACME", "ann", "Secret-1").status, 303);
  auto list = c.get("/SelectAccount");
  EXPECT_TRUE(contains(list.body, "data-nt-rows=\"1\" data-nt-value=\"2\""));
  EXPECT_LT(list.body.find(">B10<"), list.body.find(">A20<"));  // key order first
  auto sorted = c.get("/SelectAccount?SelectAccount_sort=-1");
  EXPECT_LT(sorted.body.find(">C30<"), sorted.body.find(">B10<"));
  EXPECT_LT(sorted.body.find(">B10<"), sorted.body.find(">A20<"));
  // A click on a row of the list selects it; a row of another user does not exist here.
  EXPECT_EQ(c.part("/SelectAccount", {{"_Clicked", "1"}, {"WUA:LINE_NO", "9"}}).status, 204);
  EXPECT_TRUE(contains(c.get("/SelectAccount").body, "data-nt-value=\"9\""));
  c.part("/SelectAccount", {{"_Clicked", "1"}, {"WUA:LINE_NO", "1"}});
  EXPECT_TRUE(contains(c.get("/SelectAccount").body, "data-nt-value=\"9\""));

  Browser none = clientBrowser();
  ASSERT_EQ(login(none, "LoginForm", "OTHER", "bob", "Plain12").status, 303);
  // A user whose account lines are all removed is logged out at the next request.
  sql("DELETE FROM webusera WHERE USER_ID = 8");
  auto empty = none.get("/SelectAccount");
  EXPECT_TRUE(contains(empty.body, "LOGIN_PASSWORD"));
  EXPECT_FALSE(contains(empty.body, "<thead"));
}

TEST_F(PortalHttpTest, AFieldChangeIsCheckedAtOnceAndAnsweredWithItsCells) {
  Browser c = clientBrowser();
  c.get("/LoginForm");
  auto r = c.part("/loginform_login_coy_value", {{"event", "1"}, {"Value", ""}});
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(contains(r.body, "id=\"loginform_login_coy_value_div\""));
  EXPECT_TRUE(contains(r.body, "nt-comment-error"));
  EXPECT_TRUE(contains(r.body, "data-alert=\"Company Code Required\""));
  EXPECT_EQ(c.part("/loginform_login_coy_value", {{"event", "257"}, {"Value", "X"}}).body, "");
  auto ok = c.part("/loginform_login_coy_value", {{"event", "1"}, {"Value", "ACME"}});
  EXPECT_TRUE(contains(ok.body, "value=\"ACME\""));
  EXPECT_FALSE(contains(ok.body, "data-alert"));
  // A partial request is a POST of the page script: a plain GET is no such request.
  EXPECT_EQ(c.get("/loginform_login_coy_value?event=1&Value=x").status, 404);
}

TEST_F(PortalHttpTest, AgentLoginSetsTheAgentAndItsSessionIsNoClientSession) {
  Browser a = agentBrowser();
  auto before = a.get("/Agent_LoginForm");
  EXPECT_TRUE(contains(before.body, "Agent Code"));
  EXPECT_FALSE(contains(before.body, ">Login</a>"));  // on the login page only Home
  EXPECT_EQ(login(a, "Agent_LoginForm", "AG1", "carl", "Agent-pw").status, 303);
  auto home = a.get("/Agent_IndexPage");
  EXPECT_TRUE(contains(home.body, "Carl from Agents Inc : Agent AG1")) << home.body;
  EXPECT_TRUE(contains(home.body, "Job Search"));
  // The agent's id offered to the client portal opens nothing there.
  Browser c = clientBrowser();
  c.cookie = a.cookie;
  EXPECT_FALSE(contains(c.get("/IndexPage").body, "Logout"));
  Browser clientUser = agentBrowser();
  EXPECT_EQ(login(clientUser, "Agent_LoginForm", "ACME", "ann", "Secret-1").status, 200);
}

TEST_F(PortalHttpTest, APageThatNeedsALoginShowsTheLoginAndGoesOnToItAfterwards) {
  Browser c = clientBrowser();
  auto r = c.get("/SelectAccount");
  EXPECT_TRUE(contains(r.body, "LoginForm_frm"));
  EXPECT_FALSE(contains(r.body, "SelectAccount_tbl"));
  auto done =
      c.post("/LoginForm", {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}});
  EXPECT_EQ(done.status, 303);
  EXPECT_EQ(done.location, "SelectAccount");
}

}  // namespace

namespace {

TEST_F(PortalHttpTest, ALoginOrCodeThatIsNotTextGetsTheFieldsOwnMessage) {
  struct Case {
    bool agent;
    const char* field;
    std::string code;
    std::string login;
    const char* message;
  } cases[] = {
      {false, "LOGIN_COY", "AC\xff\xfe", "ann", "Company Code cannot take these characters"},
      {false, "LOGIN_ID", "ACME", "a\xc3(nn", "Login Name cannot take these characters"},
      {true, "LOGIN_COY", "\xe2\x82", "carl", "Agent Code cannot take these characters"},
  };
  for (const auto& k : cases) {
    Browser b = k.agent ? agentBrowser() : clientBrowser();
    const std::string page = k.agent ? "Agent_LoginForm" : "LoginForm";
    auto r = login(b, page, k.code, k.login, "Secret-1");
    EXPECT_EQ(r.status, 200) << k.message;
    EXPECT_FALSE(contains(r.body, "cannot be checked now")) << k.message << "\n" << r.body;
    EXPECT_TRUE(contains(r.body, k.message)) << k.message << "\n" << r.body;
    EXPECT_TRUE(contains(r.body, "id=\"" + web::lowerAscii(page) + "_" + web::lowerAscii(k.field) +
                                     "_comment_div\" class=\"FormComments nt-comment-error"))
        << k.message;
  }
}

TEST_F(PortalHttpTest, AnEnquiryDateThatIsNoDayIsRefusedAndKeptNeverTakenAsToday) {
  Browser c = clientBrowser();
  ASSERT_EQ(login(c, "LoginForm", "ACME", "ann", "Secret-1").status, 303);
  // The enquiry's dates have their calendars.
  const std::string form = c.get("/JobSelection").body;
  for (const char* id : {"jobselection_from_date", "jobselection_to_date"})
    EXPECT_TRUE(contains(form, std::string("data-date-for=\"") + id + "\"")) << id;
  for (const char* typed : {"31/02/2026", "yesterday"}) {
    auto r = c.post("/JobSelection", {{"FROM_DATE", typed}, {"TO_DATE", ""}, {"save_btn", "1"}});
    EXPECT_EQ(r.status, 200) << typed;
    EXPECT_TRUE(contains(r.body, std::string("From Date &quot;") + typed + "&quot; is not a date")) << r.body;
    EXPECT_TRUE(contains(r.body, std::string("value=\"") + typed + "\"")) << typed;
  }
  EXPECT_EQ(c.post("/JobSelection", {{"FROM_DATE", "01/02/2026"}, {"TO_DATE", ""}, {"save_btn", "1"}}).status,
            303);
}

// The suite's own browser against a server that closes a connection without reading its
// request, as a portal listening itself closes one that brought nothing for five seconds
// (a loaded machine can hold the client up that long between connecting and sending):
// the request is sent again, once, and answered.
TEST_F(PortalHttpTest, ARequestWhoseConnectionWasClosedUnreadIsSentAgainAndAnswered) {
  for (const bool post : {false, true}) {
    SCOPED_TRACE(post ? "POST" : "GET");
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
    int taken = 0;
    std::thread server([&] {
      for (int n = 0; n < 2; ++n) {
        pollfd waiting{listener, POLLIN, 0};
        if (poll(&waiting, 1, 10000) != 1) return;
        const int conn = accept(listener, nullptr, nullptr);
        if (n == 0) {
          // Closed unread once the request is there: the client meets a reset, no answer.
          pollfd request{conn, POLLIN, 0};
          (void)poll(&request, 1, 10000);
          close(conn);
          continue;
        }
        std::string head;
        char buf[4096];
        for (ssize_t got;
             head.find("\r\n\r\n") == std::string::npos && (got = read(conn, buf, sizeof buf)) > 0;)
          head.append(buf, static_cast<std::size_t>(got));
        ++taken;
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        (void)write(conn, answer.data(), answer.size());
        close(conn);
      }
    });
    Browser b(ntohs(a.sin_port), "vok_test");
    const Browser::Reply r = post ? b.post("/LoginForm", {{"LOGIN_ID", "ann"}}) : b.get("/scripts/vok.js");
    server.join();
    close(listener);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "ok");
    EXPECT_EQ(taken, 1);
  }
}

}  // namespace
