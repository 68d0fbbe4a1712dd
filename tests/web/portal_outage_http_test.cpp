// A client's delete on the client portal while the database server is killed under it
// (SIGKILL, as a crash would): the client is told that the connection was lost, never
// that the job is missing or that a driver line holds it, and nothing of the job goes.
// The delete waits on a lock another program holds at the check the kill cuts short, so
// the kill lands there and not by chance. The server is the suite's own.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/web/portal_server.h"
#include "tests/support/private_database.h"
#include "tests/web/browser.h"
#include "tests/web/front_run.h"
#include "tests/web/job_fixture.h"
#include "web/portal/portal_pages.h"

using namespace vok;
using test::Browser;
namespace fixture = test::jobs;

// A namespace of its own: the unity batch holds other files' helpers of the same names.
namespace portal_outage_http {
namespace {

test::PrivateDatabase database;

std::string alertOf(const std::string& body) {
  static const std::regex re("data-alert=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(no alert)");
}

class PortalOutageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    database.open("vokportaloutage");
    web::SiteSettings site = portal::clientSite();
    site.port = 0;
    site.listenAddress = "127.0.0.1";
    client_ = std::make_unique<web::PortalServer>(site, portal::clientRoutes());
    ASSERT_TRUE(client_->start()) << client_->problem();
  }
  static void TearDownTestSuite() {
    client_.reset();
    database.close();
  }
  void SetUp() override {
    fixture::loadJobFixture();
    test::emptyTables({"WEBFORM", "INV_AUDIT", "INV_CAN", "INV_CONT", "INV_PACKID"});
  }

  Browser loggedIn() {
    Browser b(client_->port(), client_->site().cookieName());
    b.get("/LoginForm");
    auto r = b.post(
        "/LoginForm",
        {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}, {"save_btn", "1"}});
    EXPECT_EQ(r.status, 303) << r.body;
    return b;
  }

  static std::unique_ptr<web::PortalServer> client_;
};

std::unique_ptr<web::PortalServer> PortalOutageTest::client_;

// Waits until some transaction of the server waits for a lock. InnoDB refreshes its table
// of transactions only when it was last read over 100 ms ago: asked more often, it keeps
// showing the moment before the delete began to wait.
bool someoneWaits(db::Connection& admin) {
  for (int i = 0; i < 200; ++i) {
    db::Statement st(admin);
    if (st.run("SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE trx_state = 'LOCK WAIT'") &&
        st.fetch() && st.text(1).value_or("0") != "0")
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  return false;
}

TEST_F(PortalOutageTest, ADeleteWhoseConnectionIsLostTellsTheLostConnection) {
  constexpr const char* kLost =
      "The connection to the database server was lost; nothing of this work was saved.";
  struct Case {
    const char* name;
    const char* hold;  // what another program holds while the delete reads it
  } cases[] = {
      {"the job's row (the delete's first read)", "SELECT JOB_NO FROM inv WHERE JOB_NO = ? FOR UPDATE"},
      {"a driver line being added (the check for driver lines)",
       "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG) VALUES (?, 3, 'ABC')"},
  };
  Browser ann = loggedIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ann.get("/UpdateINV?UpdateFile=INV&IDField=INV__JOB_NO&Insert_btn=Insert");
    httplib::Params fields = {{"INV:JOB_TYPE", "LCL"},      {"INV:SERVICE", "STD"},
                              {"INV:REFERENCE", "KEEP"},    {"INV:FR_DET1", "Acme Ltd"},
                              {"INV:FR_LOC", "NORTH SIDE"}, {"INV:TO_DET1", "Beta Pty"},
                              {"INV:TO_LOC", "SOUTH BANK"}, {"INV:ITEMS", "1"},
                              {"INV:WEIGHT", "23"},         {"save_btn", "1"}};
    ASSERT_EQ(ann.post("/UpdateINV", fields).status, 303);
    const std::string job = fixture::one("SELECT MAX(JOB_NO) FROM inv");
    db::Connection holder, admin;
    ASSERT_TRUE(holder.connect(db::Connection::defaultConnectionString()) && holder.begin() &&
                holder.execute(c.hold, {std::stoll(job)}));
    ASSERT_TRUE(admin.connect(db::Connection::defaultConnectionString()));
    auto asked = std::async(std::launch::async, [&] {
      return ann.post("/UpdateINV", {{"Delete_btn", "Delete"}, {"INV:JOB_NO", job}});
    });
    ASSERT_TRUE(someoneWaits(admin));
    database.server()->kill();
    ASSERT_TRUE(database.server()->start()) << database.server()->problem();
    const Browser::Reply r = asked.get();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(alertOf(r.body), kLost);
    // The job stands, without a line: the client's delete goes through once asked again.
    db::Connection::forThread().disconnect();
    EXPECT_EQ(fixture::one("SELECT COUNT(*) FROM inv WHERE JOB_NO = ?", {std::stoll(job)}), "1");
    EXPECT_EQ(fixture::one("SELECT COUNT(*) FROM inv_driv"), "0");
    EXPECT_EQ(ann.post("/UpdateINV", {{"Delete_btn", "Delete"}, {"INV:JOB_NO", job}}).status, 303);
    EXPECT_EQ(fixture::one("SELECT COUNT(*) FROM inv WHERE JOB_NO = ?", {std::stoll(job)}), "0");
  }
}

// With the database server down, a clerk's save and a page, through the front as the run
// command serves them: the site's page tells the lost connection (never the login form, a
// refusal or the server's words), the session stays logged in, and the same save goes
// through once the server is back.
TEST_F(PortalOutageTest, APostWhileTheDatabaseIsDownIsToldAsALostConnectionAndTheLoginStays) {
  constexpr const char* kLost =
      "The connection to the database server was lost; nothing of this work was saved.";
  test::FrontedPortal front(portal::clientSite(), portal::clientRoutes());
  ASSERT_TRUE(front.ok()) << front.problem();
  Browser ann(front.port(), front.server().site().cookieName());
  ann.get("/LoginForm");
  ASSERT_EQ(
      ann.post(
             "/LoginForm",
             {{"LOGIN_COY", "ACME"}, {"LOGIN_ID", "ann"}, {"LOGIN_PASSWORD", "Secret-1"}, {"save_btn", "1"}})
          .status,
      303);
  ASSERT_EQ(ann.get("/UpdateINV?UpdateFile=INV&IDField=INV__JOB_NO&Insert_btn=Insert").status, 200);
  const std::string cookie = ann.cookie;
  const std::string token = ann.token;
  const httplib::Params booking = {{"INV:JOB_TYPE", "LCL"},      {"INV:SERVICE", "STD"},
                                   {"INV:REFERENCE", "TYPED"},   {"INV:FR_DET1", "Acme Ltd"},
                                   {"INV:FR_LOC", "NORTH SIDE"}, {"INV:TO_DET1", "Beta Pty"},
                                   {"INV:TO_LOC", "SOUTH BANK"}, {"INV:ITEMS", "1"},
                                   {"INV:WEIGHT", "23"},         {"save_btn", "1"}};

  database.server()->kill();
  const Browser::Reply saved = ann.post("/UpdateINV", booking);
  const Browser::Reply page = ann.get("/IndexPage");
  ASSERT_TRUE(database.server()->start()) << database.server()->problem();
  db::Connection::forThread().disconnect();
  for (const auto& [what, r] : {std::pair{"the save", saved}, std::pair{"a page", page}}) {
    SCOPED_TRACE(what);
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(alertOf(r.body), kLost);
    EXPECT_NE(r.body.find("<link rel=\"stylesheet\" href=\"/styles/vok.css\" />"), std::string::npos);
    EXPECT_TRUE(r.setCookie.empty()) << r.setCookie;
  }
  EXPECT_EQ(fixture::one("SELECT COUNT(*) FROM inv WHERE REFERENCE = 'TYPED'"), "0");
  // The typed booking comes back in a form that sends it again as it was.
  EXPECT_NE(saved.body.find("<form method=\"post\" action=\"/UpdateINV\""), std::string::npos);
  for (const auto& [name, value] : booking)
    EXPECT_NE(saved.body.find("name=\"" + name + "\" value=\"" + value + "\""), std::string::npos) << name;
  EXPECT_EQ(page.body.find("<form"), std::string::npos);

  // The session is the one it was, still logged in: the same save, sent again, books.
  EXPECT_EQ(ann.cookie, cookie);
  ann.token = token;
  const Browser::Reply again = ann.post("/UpdateINV", booking);
  EXPECT_EQ(again.status, 303) << again.body.substr(0, 2000);
  EXPECT_EQ(fixture::one("SELECT COUNT(*) FROM inv WHERE REFERENCE = 'TYPED'"), "1");
}

}  // namespace
}  // namespace portal_outage_http
