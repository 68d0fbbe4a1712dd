// The hold after wrong passwords on the client portal as the run command serves it
// (behind nginx, which tells the portal the client's address): a stranger's guesses
// from one address never keep a shared login's user at another out; guesses stay bounded
// per address and, from many addresses, by the login's own ceiling; and what was typed
// into the Login ID box is never kept where it can be read back.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/statement.h"
#include "platform/security/login_throttle.h"
#include "platform/security/password_hash.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser.h"
#include "tests/web/front_run.h"
#include "web/portal/portal_pages.h"

using namespace vok;
using test::Browser;

static auto* const loginHoldHttpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("loginhold"));

// A namespace of its own: the unity batch holds other files' helpers of the same names.
namespace login_hold_http {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

constexpr const char* kHeld = "Too many failed logins";
constexpr const char* kNotValid = "combination is not valid";

class LoginHoldHttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // About the hold, not the hash's cost: the cheapest keeps the many guesses quick.
    security::setHashCost(security::lowestHashCost());
    web::SiteSettings site = portal::clientSite();
    site.port = 0;
    site.listenAddress = "127.0.0.1";
    portal_ = std::make_unique<test::FrontedPortal>(site, portal::clientRoutes());
  }
  static void TearDownTestSuite() {
    portal_.reset();
    security::setHashCost(security::interactiveHashCost());
  }

  void SetUp() override {
    ASSERT_TRUE(portal_->ok()) << portal_->problem();
    test::emptyTables({"WEBUSER", "WEBUSERA", "WEBSESSION", "SECLOGINFAIL"});
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(
        c.execute("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
                  "COMPANY_NAME) VALUES (7, 'ACME', 'ann', ?, 'C', 'Ann', 'Acme Ltd')",
                  {security::hashPassword("Secret-1")}));
    ASSERT_TRUE(c.execute("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 2, 'B10')"));
  }

  // A browser at `address` opens the login page and logs in once.
  static Browser::Reply loginFrom(const std::string& address, const std::string& login,
                                  const std::string& password) {
    Browser b(portal_->port(), portal_->server().site().cookieName());
    b.connectFrom(address);
    b.get("/LoginForm");
    return b.post(
        "/LoginForm",
        {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", login}, {"LOGIN_PASSWORD", password}, {"save_btn", "1"}});
  }

  static std::unique_ptr<test::FrontedPortal> portal_;
};

std::unique_ptr<test::FrontedPortal> LoginHoldHttpTest::portal_;

TEST_F(LoginHoldHttpTest, AStrangersGuessesFromOneAddressNeverKeepTheUserAtAnotherOut) {
  std::atomic<bool> done{false};
  std::atomic<int> checked{0}, held{0}, other{0};
  std::thread stranger([&] {
    while (!done) {
      const Browser::Reply r = loginFrom("127.0.0.2", "ann", "guess");
      if (contains(r.body, kNotValid))
        ++checked;
      else if (contains(r.body, kHeld))
        ++held;
      else
        ++other;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  // The user comes in while the stranger is held back and keeps guessing.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (held == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  int taken = 0;
  constexpr int kLogins = 8;
  for (int i = 0; i < kLogins; ++i) {
    const Browser::Reply r = loginFrom("127.0.0.1", "ann", "Secret-1");
    taken += r.status == 303;
    EXPECT_FALSE(contains(r.body, kHeld)) << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the stranger guesses meanwhile
  }
  done = true;
  stranger.join();
  EXPECT_EQ(taken, kLogins);
  EXPECT_EQ(checked.load(), security::kFailuresBeforeHold) << "the stranger's guesses stay bounded";
  EXPECT_GT(held.load(), 1);
  EXPECT_EQ(other.load(), 0);
}

TEST_F(LoginHoldHttpTest, EachAddressHasItsFewGuessesUntilTheLoginsCeilingHoldsItBackEverywhere) {
  constexpr int kAddresses = security::kFailuresOfOneLogin / security::kFailuresBeforeHold;
  std::vector<int> checked(kAddresses, 0), held(kAddresses, 0);
  std::vector<std::thread> guessers;
  for (int a = 0; a < kAddresses; ++a)
    guessers.emplace_back([&, a] {
      const std::string address = "127.0.0." + std::to_string(10 + a);
      for (int i = 0; i <= security::kFailuresBeforeHold; ++i) {
        const Browser::Reply r = loginFrom(address, "ann", "guess-" + std::to_string(i));
        checked[static_cast<std::size_t>(a)] += contains(r.body, kNotValid);
        held[static_cast<std::size_t>(a)] += contains(r.body, kHeld);
      }
    });
  for (auto& t : guessers) t.join();
  for (int a = 0; a < kAddresses; ++a) {
    SCOPED_TRACE(a);
    EXPECT_EQ(checked[static_cast<std::size_t>(a)], security::kFailuresBeforeHold);
    EXPECT_EQ(held[static_cast<std::size_t>(a)], 1);
  }
  // The login has had its ceiling of wrong passwords: held back at every address.
  for (const char* address : {"127.0.0.1", "127.0.0.9"}) {
    SCOPED_TRACE(address);
    const Browser::Reply r = loginFrom(address, "ann", "Secret-1");
    EXPECT_NE(r.status, 303);
    EXPECT_TRUE(contains(r.body, kHeld)) << r.body;
  }
}

// Time passes for the hold: every count is `seconds` older.
void agedBy(long long seconds) {
  auto& c = db::Connection::forThread();
  EXPECT_TRUE(c.execute("UPDATE secloginfail SET LAST_FAILED = LAST_FAILED - ?", {seconds}))
      << c.lastError().describe();
}

// A stranger who has brought the login to its ceiling keeps it there with a guess a
// minute from one address after another: the browser the user logged in from before
// carries her mark and always gets in; a browser she never logged in from is held back.
TEST_F(LoginHoldHttpTest, AStrangerKeepingTheLoginAtItsCeilingNeverKeepsOutTheUsersOwnBrowser) {
  Browser own(portal_->port(), portal_->server().site().cookieName());
  own.connectFrom("127.0.0.3");
  own.get("/LoginForm");
  auto ownLogin = [&own] {
    own.get("/LoginForm");
    return own.post(
        "/LoginForm",
        {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}, {"save_btn", "1"}});
  };
  ASSERT_EQ(ownLogin().status, 303);
  ASSERT_EQ(own.otherCookies.count(portal_->server().site().markCookieName()), 1u);

  // The ceiling, from ten addresses.
  constexpr int kAddresses = security::kFailuresOfOneLogin / security::kFailuresBeforeHold;
  for (int a = 0; a < kAddresses; ++a)
    for (int i = 0; i < security::kFailuresBeforeHold; ++i)
      EXPECT_TRUE(contains(loginFrom("127.0.0." + std::to_string(10 + a), "ann", "guess").body, kNotValid));
  EXPECT_TRUE(contains(loginFrom("127.0.0.30", "ann", "guess").body, kHeld));

  // Minute after minute, longer than the ceiling's hold: one guess from a new address is
  // checked and holds the login again; the user's browser is let in every time.
  for (int minute = 0; minute < 3; ++minute) {
    SCOPED_TRACE(minute);
    agedBy(security::kHoldSeconds + 1);
    EXPECT_TRUE(
        contains(loginFrom("127.0.0." + std::to_string(40 + minute), "ann", "guess").body, kNotValid));
    EXPECT_TRUE(contains(loginFrom("127.0.0." + std::to_string(50 + minute), "ann", "guess").body, kHeld));
    const Browser::Reply mine = ownLogin();
    EXPECT_EQ(mine.status, 303) << mine.body;
    const Browser::Reply fresh = loginFrom("127.0.0.3", "ann", "Secret-1");
    EXPECT_NE(fresh.status, 303);
    EXPECT_TRUE(contains(fresh.body, kHeld)) << "a browser she never logged in from";
  }
  // A mark is good only for its own user and as it was given.
  Browser other(portal_->port(), portal_->server().site().cookieName());
  other.connectFrom("127.0.0.3");
  std::string forged = own.otherCookies[portal_->server().site().markCookieName()];
  forged.back() = forged.back() == '0' ? '1' : '0';
  other.otherCookies[portal_->server().site().markCookieName()] = forged;
  other.get("/LoginForm");
  EXPECT_TRUE(contains(
      other
          .post(
              "/LoginForm",
              {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}, {"save_btn", "1"}})
          .body,
      kHeld));
}

TEST_F(LoginHoldHttpTest, ASecretTypedIntoTheLoginIdBoxIsNeverKeptReadable) {
  const std::string secret = "adminAdmin#2026";
  for (const auto& [login, password] :
       {std::pair<std::string, std::string>{secret, ""}, {secret, "Secret-1"}, {"ann", secret}})
    EXPECT_TRUE(contains(loginFrom("127.0.0.1", login, password).body, kNotValid)) << login;
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT * FROM secloginfail"));
  const int columns = st.columnCount();
  int rows = 0;
  while (st.fetch()) {
    ++rows;
    for (int c = 1; c <= columns; ++c) {
      const std::string value = lower(st.text(c).value_or(""));
      EXPECT_FALSE(contains(value, lower(secret))) << st.columnName(c) << ": " << value;
      EXPECT_FALSE(contains(value, "admin")) << st.columnName(c) << ": " << value;
      EXPECT_FALSE(contains(value, "acme")) << st.columnName(c) << ": " << value;
    }
  }
  EXPECT_EQ(rows, 3) << "the address's, the user's there and the user's: none for a name that is no user";
}

}  // namespace
}  // namespace login_hold_http
