// The booking portal (kalt2web's pages) over real HTTP on loopback against the real
// server: the login of client users on the kit's login, the account choice limited to
// the login's accounts, logout as a POST that ends the whole session, the job list
// without quotes, the quote list from 91 days back behind the quotes permission, the
// look-ups, a table of requests that must be refused, and the client portal's job list
// paging through all of a year's jobs.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "platform/base/date.h"
#include "platform/db/statement.h"
#include "platform/security/password_hash.h"
#include "platform/web/html.h"
#include "platform/web/list_engine.h"
#include "platform/web/named_values.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser.h"
#include "tests/web/page_text.h"
#include "web/booking/booking_lists.h"
#include "web/booking/booking_pages.h"
#include "web/portal/portal_pages.h"
#include "web/portal/portal_values.h"
#include "web/portal/web_login.h"

using namespace vok;
using test::Browser;

// Runs the booking portal and the client portal on free loopback ports, once for the whole suite,
// and drives them with small browsers that each hold a session cookie. Before each test the tables
// are emptied and four logins are seeded, so a test adds just the jobs, places or addresses it
// needs. Checks read the page, the reply's status or the session row in the database. A form is
// fetched before it is posted, because the post needs the token of the current session. One test
// skips HTTP and draws the look-ups straight from a session it fills itself.
static auto* const bookingHttpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webbooking"));

namespace {

// The assertion returns from this helper alone: a failed insert is reported with its statement,
// and the calling test still runs on.
void bookingSql(const std::string& statement, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(statement, params)) << statement << ": " << c.lastError().describe();
}

// Keeps one hash per password for the whole run, so seeding four logins before each test hashes
// their shared password once. An empty entry means not made yet. The returned reference stays good
// when other passwords are added, because a map does not move its entries.
const std::string& bookingHash(const std::string& password) {
  static std::map<std::string, std::string> made;
  auto& h = made[password];
  if (h.empty()) h = security::hashPassword(password);
  return h;
}

// Counts from today so that the date windows hold on whatever day the tests run: 0 is today, -91
// is 91 days ago and 1 is tomorrow.
std::string sqlDay(int daysFromToday) { return (Date::today() + daysFromToday).toSql(); }

// The day is an offset as in sqlDay. Status "Q" makes the row a quote; the tests use an empty
// status, "A" and "B" for jobs that belong in the job list.
void addJob(long long no, const char* client, int day, const char* status, const char* reference) {
  bookingSql(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, STATUS, REFERENCE, FR_LOC, JOB_SOURCE, TO_ACTION) "
      "VALUES (?, ?, ?, ?, ?, 'BRISBANE', 'Local', 'D')",
      {no, client, sqlDay(day), status, reference});
}

// The job numbers of a drawn job list.
std::set<std::string> listedJobs(const std::string& body) {
  std::set<std::string> out;
  // Takes the id attribute of each table row, so it serves the look-ups as well, where the id is
  // the record's own number. Being a set, the result hides order and repeats; a test that cares
  // about repeats has to check them itself.
  static const std::regex rowRe("<tr data-nt-id=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), rowRe); it != std::sregex_iterator(); ++it)
    out.insert((*it)[1]);
  return out;
}

// Gives "none" both when the query fails and when there is no row, which is the state after SetUp.
// Comparing the value before and after a login therefore also notices a counter row that the login
// created.
std::string counterValue() {
  db::Statement st;
  if (!st.run("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'") || !st.fetch()) return "none";
  return st.text(1).value_or("");
}

// The servers are static and live for the whole suite, while the data is made anew for each test.
// State that must not leak between tests therefore belongs in the tables that SetUp empties.
class BookingHttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    web::SiteSettings b = booking::bookingSite();
    // With port 0 the system picks a free port; the tests ask the running server for it, so two
    // runs on one machine do not collide.
    b.port = 0;
    b.listenAddress = "127.0.0.1";
    booking_ = std::make_unique<web::PortalServer>(b, booking::bookingRoutes());
    ASSERT_TRUE(booking_->start()) << booking_->problem();
    web::SiteSettings c = portal::clientSite();
    c.port = 0;
    c.listenAddress = "127.0.0.1";
    client_ = std::make_unique<web::PortalServer>(c, portal::clientRoutes());
    ASSERT_TRUE(client_->start()) << client_->problem();
  }
  static void TearDownTestSuite() {
    // The servers stop here, while the global test database still stands; left to the static
    // destructors they would outlive it.
    booking_.reset();
    client_.reset();
  }

  void SetUp() override {
    // Sessions go too, because loggedInValues() expects a single logged-in row, and so do jobs and
    // addresses, because the tests compare exact sets of ids.
    test::emptyTables({"WEBUSER", "WEBUSERA", "WEBSESSION", "SECLOGINFAIL", "INV", "PUDELADDR", "LOCFILE",
                       "CUSTFILE", "CONTROL", "COUNTERS"});
    web::WebSessionStore::setExpirySeconds(7200);
    // Login 21 has everything but containers, 22 lacks quotes, 23 is of type "A" and so is refused
    // by this portal, and 24 belongs to another company whose data the clerk must not see.
    bookingSql(
        "INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
        "COMPANY_NAME, "
        "JOB_BOOKING, QUOTES, CONTAINERS) VALUES (21, 'HCC', 'clerk', ?, 'C', 'Cleo Clerk', 'Harbour "
        "Traders', "
        "'Y', 'Y', 'N'), (22, 'HCC', 'noquote', ?, 'C', 'Nat', 'Harbour Traders', 'Y', 'N', 'N'), "
        "(23, 'AG1', 'agent', ?, 'A', 'Agnes', 'Agents', 'Y', 'Y', 'Y'), "
        "(24, 'OTH', 'other', ?, 'C', 'Otto', 'Other Co', 'Y', 'Y', 'Y')",
        {bookingHash("Clerk-pass-1"), bookingHash("Clerk-pass-1"), bookingHash("Clerk-pass-1"),
         bookingHash("Clerk-pass-1")});
    // The account with the lowest line number is the one a login starts with, so the clerk begins
    // on HT1. The agent gets no account at all.
    bookingSql(
        "INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (21, 1, 'HT1'), (21, 2, 'HT2'), "
        "(22, 1, 'HT1'), (24, 1, 'OT1')");
    // The two folders differ so that a change of account shows in the session's DocumentPath.
    bookingSql(
        "INSERT INTO custfile (CLIENT_CODE, DOC_DIRECTORY) VALUES ('HT1', '/docs/ht1'), ('HT2', "
        "'/docs/ht2')");
    // These defaults come back as the session's "CON:" values after a login.
    bookingSql(
        "INSERT INTO control (REC_NO, DEFAULT_ITEMS_FLAG, DEFAULT_WEIGHT_FLAG, DEFAULT_JOB_TO_CON) "
        "VALUES (1, 'Y', 'N', 1)");
  }

  // Each call gives a browser without a session, so two of them stand for two separate visitors.
  Browser bookingBrowser() { return Browser(booking_->port(), booking_->site().cookieName()); }

  // Fetches the form first, which gives the browser a session and a token for the post. The reply
  // is that of the post itself with no redirect followed: 303 for a login that worked, 200 with
  // the form again for one that did not.
  static Browser::Reply logIn(Browser& b, const std::string& code, const std::string& user,
                              const std::string& password = "Clerk-pass-1") {
    b.get("/LoginForm");
    return b.post("/LoginForm",
                  {{"LOGIN_COY", code}, {"LOGIN_ID", user}, {"LOGIN_PASSWORD", password}, {"save_btn", "1"}});
  }

  static std::unique_ptr<web::PortalServer> booking_;
  static std::unique_ptr<web::PortalServer> client_;
};

std::unique_ptr<web::PortalServer> BookingHttpTest::booking_;
std::unique_ptr<web::PortalServer> BookingHttpTest::client_;

TEST_F(BookingHttpTest, ClientUsersLogInUnderANewSessionIdAndEveryRefusalSaysTheSame) {
  Browser b = bookingBrowser();
  // A page fetched before the login gives the browser a session id, without which there would be
  // nothing to compare the new id with.
  b.get("/IndexPage");
  const std::string before = b.cookie;
  const std::string counter = counterValue();
  // The company code is stored in capitals and the login id in small letters; both are typed the
  // other way round to show that case does not matter.
  auto good = logIn(b, "hcc", "CLERK");
  EXPECT_EQ(good.status, 303);
  EXPECT_EQ(good.location, "IndexPage");
  EXPECT_NE(b.cookie, before);
  auto home = b.get("/IndexPage");
  EXPECT_TRUE(has(home.body, "Cleo Clerk from Harbour Traders : Account HT1"));
  for (const char* item :
       {">Select Account<", ">Job Enquiry<", ">Quote Enquiry<", ">Common Addresses<", ">Logout<"})
    EXPECT_TRUE(has(home.body, item)) << item;
  EXPECT_EQ(counterValue(), counter) << "a login takes no job number";

  struct Case {
    const char* code;
    const char* user;
    const char* password;
  } refused[] = {{"AG1", "agent", "Clerk-pass-1"},  // an agent user: client users only
                 {"HCC", "clerk", "wrong"},
                 {"HCC", "nobody", "Clerk-pass-1"},
                 {"' OR '1'='1", "clerk", "x"}};  // within the field's twelve: longer is refused by the field
  for (const auto& r : refused) {
    // A fresh browser for each case, so no message or session of the case before can colour the
    // result.
    Browser other = bookingBrowser();
    auto reply = logIn(other, r.code, r.user, r.password);
    const std::string message = portal::notValidMessage(portal::LoginType::Client, r.code, r.user);
    EXPECT_EQ(reply.status, 200) << r.user;
    // The message repeats what was typed, quotes included, so it is looked for in its escaped
    // form.
    EXPECT_TRUE(has(reply.body, web::escapeHtml(message))) << r.user;
    // Told once (above the form), never again beside the field or in the login message
    // line (the form's hidden alert, which the page script leaves unshown when the list
    // is there, aside); the field is marked.
    const std::string escaped = web::escapeHtml(message);
    // The alert carries its message in an attribute, so taking out the opening tag removes that
    // copy and leaves the visible ones to be counted.
    const std::string shown = std::regex_replace(reply.body, std::regex("<div id=\"vok-alert\"[^>]*>"), "");
    std::size_t times = 0;
    for (auto at = shown.find(escaped); at != std::string::npos; at = shown.find(escaped, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << r.user << reply.body;
    EXPECT_TRUE(has(reply.body, "id=\"vok-errors\"")) << r.user;
    EXPECT_TRUE(has(reply.body, "formrqd formerror")) << r.user;
    EXPECT_FALSE(has(reply.body, "SELECT")) << r.user;
    EXPECT_FALSE(has(reply.body, "<script>alert(")) << "the message reaches the page as data";
    // Asking for the job list afterwards shows that the refused login left its session logged out,
    // whatever the form said.
    EXPECT_FALSE(has(other.get("/BrowseINV").body, "Jobs from")) << r.user;
  }
  EXPECT_EQ(counterValue(), counter);
}

// The values of the one logged-in session.
web::NamedValues loggedInValues() {
  db::Statement st;
  // Takes the first logged-in row, so a test using this must keep a single booking login alive.
  // Without one the result is empty, and a later has() is false, which is how the logout test uses
  // it.
  if (!st.run("SELECT SESSION_VALUES FROM websession WHERE PORTAL = 'booking' AND LOGGED_IN = 'Y'") ||
      !st.fetch())
    return {};
  return web::NamedValues::parse(st.text(1).value_or(""));
}

TEST_F(BookingHttpTest, TheLoginHoldsThePermissionsTheFolderAndTheDefaultsAndLogoutEndsItAll) {
  Browser b = bookingBrowser();
  logIn(b, "HCC", "clerk");
  b.get("/IndexPage");
  // Reads the values from the stored session row and not from a page, so this also shows that they
  // were saved.
  const web::NamedValues held = loggedInValues();
  // The user id is held padded with zeros to ten digits, 21 becoming 0000000021. The two accounts
  // are the clerk's two webusera rows.
  const std::pair<const char*, const char*> expected[] = {{"UserID", "0000000021"},
                                                          {"CurrentAccount", "HT1"},
                                                          {"NumberOfAccounts", "2"},
                                                          {"WU:JOB_BOOKING", "Y"},
                                                          {"WU:QUOTES", "Y"},
                                                          {"WU:CONTAINERS", "N"},
                                                          {"DocumentPath", "/docs/ht1"},
                                                          {"CON:DEFAULT_ITEMS_FLAG", "Y"},
                                                          {"CON:DEFAULT_WEIGHT_FLAG", "N"},
                                                          {"CON:DEFAULT_JOB_TO_CON", "1"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(held.get(name), value) << name;
  EXPECT_FALSE(held.has("INV:JOB_NO")) << "a login takes no job number";
  // The document folder follows the account.
  b.post("/GetAccount", {{"CURRENT_CLIENT_CODE", "HT2"}, {"save_btn", "1"}});
  EXPECT_EQ(loggedInValues().get("DocumentPath"), "/docs/ht2");
  // Logging out by a link does nothing; the POST with the token ends the whole session.
  b.get("/IndexPage?Logout_btn=yes");
  EXPECT_TRUE(has(b.get("/IndexPage").body, "Cleo Clerk"));
  // The id is kept because the browser's own cookie changes at logout, and the old one is tried
  // again below.
  const std::string loggedIn = b.cookie;
  auto out = b.post("/IndexPage", {{"Logout_btn", "yes"}});
  EXPECT_NE(b.cookie, loggedIn);
  auto after = b.get("/BrowseINV");
  // The missing heading alone could also come from an error page; the password field below shows
  // that the login form was drawn in place of the list.
  EXPECT_FALSE(has(after.body, "Jobs from"));
  EXPECT_TRUE(has(after.body, "LOGIN_PASSWORD"));
  // The old session id is worth nothing now.
  Browser stale = bookingBrowser();
  // A second browser is handed the old id, so nothing of the first browser's new session can help
  // it.
  stale.cookie = loggedIn;
  EXPECT_FALSE(has(stale.get("/IndexPage").body, "Cleo Clerk"));
  EXPECT_FALSE(loggedInValues().has("CurrentAccount")) << "no logged-in session is left";
  (void)out;
}

TEST_F(BookingHttpTest, AnAccountOfTheLoginIsTakenAndAnyOtherRefusedWithAMessage) {
  Browser b = bookingBrowser();
  logIn(b, "HCC", "clerk");
  auto form = b.get("/GetAccount");
  EXPECT_TRUE(has(form.body, "value=\"HT1\""));
  EXPECT_TRUE(has(form.body, "value=\"HT2\""));
  // OT1 exists but belongs to login 24, so the form must draw its choices from the login's own
  // rows.
  EXPECT_FALSE(has(form.body, "OT1"));
  auto chosen = b.post("/GetAccount", {{"CURRENT_CLIENT_CODE", "HT2"}, {"save_btn", "1"}});
  EXPECT_EQ(chosen.status, 303);
  EXPECT_TRUE(has(b.get("/IndexPage").body, ": Account HT2"));
  // Three kinds of wrong code: an account of another login, one that does not exist, and text with
  // quotes that would match every row if it were pasted into the SQL.
  for (const char* foreign : {"OT1", "NOPE", "HT1' OR '1'='1"}) {
    auto refused = b.post("/GetAccount", {{"CURRENT_CLIENT_CODE", foreign}, {"save_btn", "1"}});
    EXPECT_EQ(refused.status, 200) << foreign;
    EXPECT_TRUE(has(refused.body, "That account is not one of the accounts of your login.")) << foreign;
    // The account is HT2 and not the starting HT1, so this shows that a refusal keeps the earlier
    // choice and does not fall back to the first account.
    EXPECT_TRUE(has(b.get("/IndexPage").body, ": Account HT2")) << foreign;
  }
}

TEST_F(BookingHttpTest, TheJobListLeavesQuotesOutAndTheQuoteListShowsTheLast91Days) {
  addJob(101, "HT1", 0, "", "OPS-101");
  addJob(102, "HT1", -1, "A", "ACC-102");
  addJob(103, "HT1", -2, "B", "BIL-103");
  addJob(104, "HT1", 0, "Q", "QUO-104");
  addJob(105, "HT1", -91, "Q", "QUO-105");  // the first day of the window
  addJob(106, "HT1", -92, "Q", "QUO-106");  // a day before it
  addJob(107, "HT1", 1, "Q", "QUO-107");    // after today
  addJob(108, "OT1", 0, "", "OTH-108");
  addJob(109, "OT1", 0, "Q", "OTH-109");
  addJob(110, "HT1", -5, "", "OLD-110");
  Browser b = bookingBrowser();
  logIn(b, "HCC", "clerk");
  // Without an enquiry: today's jobs.
  EXPECT_EQ(listedJobs(b.get("/BrowseINV").body), (std::set<std::string>{"101"}));
  b.post("/JobSelection", {{"FROM_DATE", portal::showDate(Date::today() - 2)},
                           {"TO_DATE", portal::showDate(Date::today())},
                           {"save_btn", "1"}});
  auto jobs = b.get("/JobBrowsing");
  // The range runs from two days ago to today with both ends counted: 103 is on the first day and
  // 101 on the last. Quote 104 is inside it and still left out, and 110 is three days too old.
  EXPECT_EQ(listedJobs(jobs.body), (std::set<std::string>{"101", "102", "103"}));
  EXPECT_TRUE(has(jobs.body, "href=\"UpdateINV?View_btn=View&amp;INV%3AJOB_NO=101\">View</a>"));
  EXPECT_TRUE(has(jobs.body, "Rows 1 to 3 of 3"));
  // A typed "%" is a percent sign, not every reference.
  b.post("/JobSelection", {{"FROM_DATE", portal::showDate(Date::today() - 10)},
                           {"TO_DATE", portal::showDate(Date::today())},
                           {"REFERENCE", "%"},
                           {"save_btn", "1"}});
  // The range now reaches back over 110 as well, so four jobs would be listed if the sign matched
  // everything; no reference holds a real percent sign.
  EXPECT_TRUE(listedJobs(b.get("/BrowseINV").body).empty());

  auto quotes = b.get("/BrowseINVquotes");
  EXPECT_TRUE(has(quotes.body, "Quotes from the last 3 months"));
  // The window has a first day and no last one: 105 at 91 days is in, 106 at 92 is out and 107,
  // dated tomorrow, is in. Quote 109 belongs to another account.
  EXPECT_EQ(listedJobs(quotes.body), (std::set<std::string>{"104", "105", "107"}));
  // A fixed date checks the count across a leap February: 15 days back from 15 March is 29
  // February, 29 more is 31 January, 31 more is 31 December, and the last 16 give 15 December, 91
  // in all.
  EXPECT_EQ(booking::quoteWindowStart(Date::fromYmd(2024, 3, 15)).toSql(), "2023-12-15");

  // Without the quotes permission: no menu item and no list, whatever is asked.
  Browser nat = bookingBrowser();
  logIn(nat, "HCC", "noquote");
  EXPECT_FALSE(has(nat.get("/IndexPage").body, "Quote Enquiry"));
  // Hiding the menu item is not enough, as the address can be typed by hand; the page itself has
  // to answer 403.
  auto refused = nat.get("/QuoyeBrowsing");
  EXPECT_EQ(refused.status, 403);
  EXPECT_TRUE(listedJobs(refused.body).empty());
}

TEST_F(BookingHttpTest, TheLookUpsListPlacesAndOnlyTheAccountsAndTheGeneralAddresses) {
  bookingSql("INSERT INTO locfile (ID, LOC) VALUES (1, 'BRISBANE'), (2, 'ALBRIDGE'), (3, 'SYDNEY')");
  bookingSql(
      "INSERT INTO pudeladdr (REC_ID, CLIENT_CODE, CODE, LOC, DET1) VALUES (1, 'HT1', 'DEPOT', 'SYDNEY', "
      "'Own depot'), (2, '', 'WHARF', 'SYDNEY', 'General wharf'), (3, 'OT1', 'SECRET', 'SYDNEY', 'Other "
      "yard'), "
      "(4, 'HT2', 'SECOND', 'SYDNEY', 'Second account')");
  Browser b = bookingBrowser();
  logIn(b, "HCC", "clerk");
  auto places = b.get("/SelectLOCFILE");
  EXPECT_TRUE(has(places.body, "Select Location"));
  EXPECT_EQ(listedJobs(places.body), (std::set<std::string>{"1", "2", "3"}));
  // The address names OT1 twice, and the list must still go by the session's account, HT1. Record
  // 4 stays out although HT2 is also the clerk's, because it is not the account chosen now.
  auto addresses = b.get("/SelectPUDELADDR?CurrentAccount=OT1&CLIENT_CODE=OT1");
  EXPECT_EQ(listedJobs(addresses.body), (std::set<std::string>{"1", "2"}));
  EXPECT_FALSE(has(addresses.body, "Other yard"));
}

TEST_F(BookingHttpTest, TheListsAnswerTheirButtonsAccessSettingsLocatorPicturesAndLookUpKeys) {
  addJob(101, "HT1", 0, "", "OPS-101");
  bookingSql("INSERT INTO locfile (ID, LOC) VALUES (1, 'BRISBANE')");
  bookingSql(
      "INSERT INTO pudeladdr (REC_ID, CLIENT_CODE, CODE, LOC, DET1) VALUES (1, 'HT1', 'DEPOT', 'SYDNEY', "
      "'Own depot')");
  Browser b = bookingBrowser();
  logIn(b, "HCC", "clerk");
  // "New Job" above the jobs and below them; with no job only below.
  auto jobs = b.get("/BrowseINV");
  const auto upper = jobs.body.find("<div id=\"BrowseINV_update_a\"");
  const auto table = jobs.body.find("<table class=\"BrowseTable\" id=\"BrowseINV_tbl\"");
  const auto lower = jobs.body.find("<div id=\"BrowseINV_update_b\"");
  // Without this check a missing button bar would make the substr below start past the end of the
  // page and throw.
  ASSERT_NE(upper, std::string::npos) << jobs.body.substr(0, 4000);
  ASSERT_NE(table, std::string::npos);
  ASSERT_NE(lower, std::string::npos);
  EXPECT_LT(upper, table);
  EXPECT_LT(table, lower);
  // Each piece runs from the opening of the bar to its first closing div, so a button found in it
  // belongs to that bar and not to the other one.
  for (auto at : {upper, lower})
    EXPECT_TRUE(has(jobs.body.substr(at, jobs.body.find("</div>", at) - at),
                    "name=\"Insert_btn\" value=\"Insert\">New Job</button>"));
  b.post("/JobSelection", {{"FROM_DATE", portal::showDate(Date::today() - 30)},
                           {"TO_DATE", portal::showDate(Date::today() - 20)},
                           {"save_btn", "1"}});
  // The range from 30 to 20 days ago holds no job, which gives the empty list wanted here.
  auto none = b.get("/BrowseINV");
  EXPECT_FALSE(has(none.body, "BrowseINV_update_a"));
  EXPECT_TRUE(has(none.body, "<div id=\"BrowseINV_update_b\""));
  EXPECT_TRUE(has(none.body, ">New Job</button>"));
  // The access settings' question: the list writes nothing, the header neither.
  b.post("/JobSelection", {{"FROM_DATE", portal::showDate(Date::today())},
                           {"TO_DATE", portal::showDate(Date::today())},
                           {"save_btn", "1"}});
  // The range was set back to today just before, so job 101 would be listed if the question were
  // answered with a normal page. On the range with no jobs these checks would prove nothing.
  for (const char* page : {"/BrowseINV?_GetSecwinSettings=1", "/BrowseINVquotes?_GetSecwinSettings=1",
                           "/SelectLOCFILE?_GetSecwinSettings=1"}) {
    auto r = b.get(page);
    EXPECT_EQ(r.status, 200) << page;
    EXPECT_TRUE(listedJobs(r.body).empty()) << page;
    EXPECT_FALSE(has(r.body, "BrowseTable")) << page;
    EXPECT_FALSE(has(r.body, "Logout")) << page;
  }
  EXPECT_EQ(listedJobs(b.get("/BrowseINV").body), (std::set<std::string>{"101"}));
  // The locator picture of the sort's column is kept in the session.
  const std::pair<const char*, const char*> sorts[] = {
      {"2", "@D6"}, {"-5", "@n_10"}, {"9", "@n7.1B"}, {"20", "@T1B"}, {"16", "@s10"}};
  // The picture is read from the stored session after each request, so every round must replace
  // the one before: sort 2 leaves "@D6", then -5 leaves "@n_10".
  for (const auto& [sort, picture] : sorts) {
    b.get(std::string("/BrowseINV?BrowseINV_sort=") + sort);
    EXPECT_EQ(loggedInValues().get("BrowseINV_LocatorPic"), picture) << sort;
  }
  // The value's name starts with the list's own name, so sorting the address look-up is kept apart
  // from the job list's picture.
  b.get("/SelectPUDELADDR?SelectPUDELADDR_sort=3");
  EXPECT_EQ(loggedInValues().get("SelectPUDELADDR_LocatorPic"), "@s15");
  // A look-up names its table and key for the form it answers.
  const std::pair<const char*, const char*> lookups[] = {
      {"/SelectLOCFILE?LookupField=PUD%3ALOC&LookupFrom=UpdatePUDELADDR", "LOCFILE|LOC:ID_KEY"},
      {"/SelectPUDELADDR?LookupField=PUD%3ACODE&LookupFrom=UpdatePUDELADDR", "PUDELADDR|PUD:REC_ID_KEY"}};
  for (const auto& [path, names] : lookups) {
    const std::string body = b.get(path).body;
    // The expected pair is split at its bar, "LOCFILE|LOC:ID_KEY" giving the table LOCFILE and the
    // key LOC:ID_KEY. A new row in the table needs its bar, since strchr would otherwise give
    // null.
    const std::string file(names, std::strchr(names, '|'));
    const std::string key(std::strchr(names, '|') + 1);
    EXPECT_TRUE(has(body, "<input type=\"hidden\" name=\"LookupField\"")) << path;
    EXPECT_TRUE(has(body, "<input type=\"hidden\" name=\"LookupFile\" value=\"" + file + "\" />")) << path;
    EXPECT_TRUE(has(body, "<input type=\"hidden\" name=\"LookupKey\" value=\"" + key + "\" />")) << path;
  }
  // Opened without a LookupField, the list is not answering a form and so names no table.
  EXPECT_FALSE(has(b.get("/SelectLOCFILE").body, "LookupFile"));
}

TEST_F(BookingHttpTest, TheLookUpsAreNarrowedByWhatTheFormsLastHeldAsTyped) {
  bookingSql(
      "INSERT INTO locfile (ID, LOC) VALUES (1, 'BRISBANE'), (2, 'ALBRIDGE'), (3, 'BRI_TOWN'), (4, "
      "'BRIXTON'), "
      "(5, 'SYDNEY')");
  bookingSql(
      "INSERT INTO pudeladdr (REC_ID, CLIENT_CODE, CODE, LOC, DET1) VALUES (1, 'HT1', 'AB1', 'SYDNEY', 'a'), "
      "(2, '', 'XAB', 'SYDNEY', 'b'), (3, 'HT1', 'A_B', 'SYDNEY', 'c'), (4, 'OT1', 'AB9', 'SYDNEY', 'd'), "
      "(5, 'HT1', 'ZZZ', 'SYDNEY', 'e')");
  web::SiteSettings site = booking::bookingSite();
  web::Routes routes = booking::bookingRoutes();
  // Draws one list into a fresh request and gives the ids of its rows. The session is taken by
  // reference, so what the drawing clears in it can be seen by the caller and carries over to the
  // next drawing.
  auto drawn = [&](web::WebSession& session, const std::shared_ptr<const web::ListDecl>& list) {
    web::RequestContext ctx(site, routes, session);
    ctx.pageName = list->procedure;
    web::ListEngine::draw(ctx, *list);
    return listedJobs(ctx.body);
  };
  // The three typed values are the job's two places and the leg's. The first that is not yet a
  // complete name does the narrowing: with "BRISBANE" and "SYD" the second is unfinished, and
  // SYDNEY, id 5, is left.
  struct PlaceCase {
    const char* from;
    const char* to;
    const char* leg;
    std::set<std::string> places;
  } places[] = {
      {"BRI", "", "", {"1", "3", "4"}},         // the names that begin with it
      {"BRISBANE", "SYD", "", {"5"}},           // an exact name counts as finished
      {"BRISBANE", "SYDNEY", "ALB", {"2"}},     // the leg's place when both are names
      {"BRI_", "", "", {"3"}},                  // "_" is itself
      {"", "", "", {"1", "2", "3", "4", "5"}},  // nothing typed: every place
      {"%", "", "", {}},
  };
  for (const auto& c : places) {
    // A new session for each case, so that values set or cleared by the last drawing play no part.
    web::WebSession session;
    session.loggedIn = true;
    session.values.set("INV:FR_LOC", c.from);
    session.values.set("INV:TO_LOC", c.to);
    session.values.set("FOJ:TO_LOC", c.leg);
    EXPECT_EQ(drawn(session, booking::bookingLocationLookup()), c.places)
        << c.from << "|" << c.to << "|" << c.leg;
  }
  // "AB" finds AB1 and XAB but not AB9, which is OT1's. If "_" stood for any character, "A_" would
  // find AB1 as well as A_B.
  struct AddressCase {
    const char* pickup;
    const char* delivery;
    std::set<std::string> addresses;
  } addresses[] = {
      {"AB", "", {"1", "2"}},  // anywhere in the code; the account's and the general ones
      {"", "ZZ", {"5"}},
      {"A_", "ZZ", {"3"}},  // the pick-up code wins; "_" is itself
      {"", "", {"1", "2", "3", "5"}},
  };
  for (const auto& c : addresses) {
    web::WebSession session;
    session.loggedIn = true;
    session.values.set("UserID", "0000000021");
    // The address list is bound to this account, whereas the place list above was drawn without
    // one.
    session.values.set("CurrentAccount", "HT1");
    session.values.set("PU_ADDR_CODE", c.pickup);
    session.values.set("DEL_ADDR_CODE", c.delivery);
    auto lookup = booking::bookingAddressLookup();
    EXPECT_EQ(drawn(session, lookup), c.addresses) << c.pickup << "|" << c.delivery;
    // The narrowing lasts one drawing.
    EXPECT_EQ(session.values.get("PU_ADDR_CODE"), "");
    // The same session drawn again gives all four addresses that HT1 may see, so an old code
    // cannot narrow a later look-up.
    EXPECT_EQ(drawn(session, lookup), (std::set<std::string>{"1", "2", "3", "5"}));
  }
  // Without a login, no look-up at all.
  web::WebSession nobody;
  // The session names an account but is not logged in, so the lists must go by the login and not
  // by the account alone.
  nobody.values.set("CurrentAccount", "OT1");
  EXPECT_TRUE(drawn(nobody, booking::bookingAddressLookup()).empty());
  EXPECT_TRUE(drawn(nobody, booking::bookingLocationLookup()).empty());
}

TEST_F(BookingHttpTest, WrongGuessesAreHeldBackEvenWithTheRightPassword) {
  Browser b = bookingBrowser();
  // Every guess differs, and all are for the same login from the same browser.
  for (int i = 0; i < 5; ++i) logIn(b, "HCC", "clerk", "wrong-" + std::to_string(i));
  // The password is right this time, so the refusal can come just from the failures before it.
  auto held = logIn(b, "HCC", "clerk");
  EXPECT_TRUE(has(held.body, "Too many failed logins. Please wait a minute and try again."));
  EXPECT_FALSE(has(b.get("/IndexPage").body, "Cleo Clerk"));
}

TEST_F(BookingHttpTest, RequestsThatMustBeRefused) {
  addJob(201, "HT1", 0, "", "MINE-201");
  addJob(202, "OT1", 0, "", "THEIRS-202");
  bookingSql(
      "INSERT INTO pudeladdr (REC_ID, CLIENT_CODE, CODE, LOC, DET1) VALUES (7, 'OT1', 'SECRET', 'SYDNEY', "
      "'Other yard')");
  bookingSql("INSERT INTO locfile (ID, LOC) VALUES (1, 'BRISBANE')");
  Browser anonymous = bookingBrowser();
  // This browser has a session but no login, so its cases test the missing login and not a missing
  // cookie.
  anonymous.get("/IndexPage");
  Browser clerk = bookingBrowser();
  logIn(clerk, "HCC", "clerk");
  // The form is fetched first for its token, which the post on the next line needs.
  clerk.get("/JobSelection");
  clerk.post("/JobSelection", {{"FROM_DATE", ""}, {"TO_DATE", ""}, {"save_btn", "1"}});
  // Each case names the status and a text that would be on the page if the request were granted. A
  // 200 is no success in itself: it may be the login form, or a list without the wanted row, so
  // the text decides. The click answers 204 and a foreign table name 400.
  struct Case {
    const char* what;
    Browser* who;
    const char* method;
    const char* path;
    httplib::Params values;
    int status;
    const char* mustNotShow;
  } cases[] = {
      {"anonymous location look-up", &anonymous, "GET", "/SelectLOCFILE", {}, 200, "BRISBANE"},
      {"anonymous address look-up", &anonymous, "GET", "/SelectPUDELADDR", {}, 200, "SECRET"},
      {"anonymous job list", &anonymous, "GET", "/BrowseINV", {}, 200, "MINE-201"},
      {"anonymous quote list", &anonymous, "GET", "/BrowseINVquotes", {}, 200, "Quotes from"},
      {"anonymous container list", &anonymous, "GET", "/BrowseINV_CONT", {}, 200, "BrowseINV_CONT_tbl"},
      {"anonymous container form", &anonymous, "GET", "/UpdateINV_CONT", {}, 200, "UpdateINV_CONT_frm"},
      {"another account's job by key", &clerk, "GET", "/BrowseINV?INV%3AJOB_NO=202", {}, 200, "THEIRS-202"},
      {"another account's job clicked",
       &clerk,
       "POST",
       "/BrowseINV",
       {{"_Clicked", "1"}, {"INV:JOB_NO", "202"}},
       204,
       "THEIRS"},
      {"another account's address by key",
       &clerk,
       "GET",
       "/UpdatePUDELADDR?View_btn=View&PUD%3AREC_ID=7",
       {},
       200,
       "Other yard"},
      {"another account's address in the look-up",
       &clerk,
       "GET",
       "/SelectPUDELADDR?PUD%3AREC_ID=7",
       {},
       200,
       "SECRET"},
      {"a forged job number", &clerk, "GET", "/BrowseINV?INV%3AJOB_NO=999999", {}, 200, "999999"},
      {"an account code not of the login",
       &clerk,
       "POST",
       "/GetAccount",
       {{"CURRENT_CLIENT_CODE", "OT1"}, {"save_btn", "1"}},
       200,
       "Account OT1"},
      {"a foreign table in a table operation",
       &clerk,
       "GET",
       "/BrowseINV?UpdateFile=inv_driv",
       {},
       400,
       "MINE-201"},
      {"a foreign look-up table", &clerk, "GET", "/SelectLOCFILE?LookupFile=rates", {}, 400, "BRISBANE"},
  };
  // The cases share two browsers and run in order, so what one leaves in the clerk's session meets
  // the next. The values count for a POST alone; a GET carries its own in the path.
  for (auto& c : cases) {
    auto reply = std::string(c.method) == "GET" ? c.who->get(c.path) : c.who->post(c.path, c.values);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_FALSE(has(reply.body, c.mustNotShow)) << c.what;
  }
  // The click on another account's job left the clerk's chosen job as it was.
  auto list = clerk.get("/BrowseINV");
  // The chosen job is still 201, though 202 was both asked for by key and clicked.
  EXPECT_TRUE(has(list.body, "data-nt-value=\"201\""));
  // The attempt to choose OT1 in the table left the account as it was.
  EXPECT_TRUE(has(clerk.get("/IndexPage").body, ": Account HT1"));
}

TEST_F(BookingHttpTest, TheClientPortalsJobListPagesThroughAllOfAYearsJobs) {
  bookingSql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (24, 2, 'BIG')");
  bookingSql("UPDATE webusera SET LINE_NO = 0 WHERE USER_ID = 24 AND CLIENT_CODE = 'BIG'");
  std::string values;
  // The days run from today to 299 days ago, four jobs on each, and the numbers from 5001 to 6200.
  // All 1200 go into one insert, as a statement for each would be slow.
  for (int i = 1; i <= 1200; ++i)
    values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(5000 + i) + ", 'BIG', '" +
              sqlDay(-(i % 300)) + "', '', 'Local', 'D')";
  bookingSql("INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, STATUS, JOB_SOURCE, TO_ACTION) VALUES " +
             values);
  // The client portal has its own port and cookie name, so the booking browser helpers do not fit
  // here.
  Browser c(client_->port(), client_->site().cookieName());
  c.get("/LoginForm");
  c.post(
      "/LoginForm",
      {{"LOGIN_COY", "OTH"}, {"LOGIN_ID", "other"}, {"LOGIN_PASSWORD", "Clerk-pass-1"}, {"save_btn", "1"}});
  c.get("/JobSelection");  // the token of the logged-in session
  // Counting both ends, 364 days back makes 365 days, which takes in every job made above.
  c.post("/JobSelection", {{"FROM_DATE", portal::showDate(Date::today() - 364)},
                           {"TO_DATE", portal::showDate(Date::today())},
                           {"save_btn", "1"}});
  std::set<std::string> seen;
  std::string path = "/BrowseINV";
  // Follows the list's own links to the next page until there is none. The guard stops a link that
  // leads round in a circle; 30 pages suffice as long as a page holds at least 40 jobs.
  for (int guard = 0; guard < 30 && !path.empty(); ++guard) {
    auto page = c.get(path);
    ASSERT_TRUE(has(page.body, " of 1200")) << path;
    // insert() says whether the job was new, so one shown on two pages fails here by its number.
    for (const auto& job : listedJobs(page.body)) EXPECT_TRUE(seen.insert(job).second) << job;
    static const std::regex nextRe("id=\"browseinv_next_btn\" href=\"BrowseINV\\?BrowseINV_page=(\\d+)\"");
    std::smatch m;
    // The last page has no such link, the search finds nothing and the empty path ends the loop.
    path = std::regex_search(page.body, m, nextRe) ? "/BrowseINV?BrowseINV_page=" + std::string(m[1]) : "";
  }
  // No job was seen twice, so a total of 1200 means that none was skipped between pages.
  EXPECT_EQ(seen.size(), 1200u);
}

}  // namespace
