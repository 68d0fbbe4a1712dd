// A client's delete of its job on the client portal and on the booking portal, over real
// HTTP against the real database, after the office handed the job to a partner carrier
// (an agent) on the site job form and the agent recorded what it did with it on the agent
// portal: a job whose goods the agent picked up or delivered stays, with its history,
// although no driver line holds it; one the agent has only been handed is deleted.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/agent.h"
#include "dictionary/tables/inv.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/base/picture.h"
#include "platform/ui/request.h"
#include "platform/web/portal_server.h"
#include "tests/ui/ui_test_support.h"
#include "tests/web/browser.h"
#include "tests/web/job_fixture.h"
#include "web/agent/agent_pages.h"
#include "web/booking/booking_pages.h"
#include "web/portal/portal_pages.h"

using namespace vok;
using test::Browser;
namespace fixture = test::jobs;

static auto* const portalDeletesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("webdeletes"));

namespace {

// The alert a page carries for its script to show.
std::string alertOf(const std::string& body) {
  static const std::regex re("data-alert=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(no alert)");
}

std::unique_ptr<web::PortalServer> started(web::SiteSettings site, web::Routes routes) {
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  auto server = std::make_unique<web::PortalServer>(site, std::move(routes));
  EXPECT_TRUE(server->start()) << server->problem();
  return server;
}

class PortalDeletesTest : public test::ScriptedTest {
 protected:
  static void SetUpTestSuite() {
    client_ = started(portal::clientSite(), portal::clientRoutes());
    agent_ = started(portal::agentSite(), portal::agentRoutes());
    booking_ = started(booking::bookingSite(), booking::bookingRoutes());
  }
  static void TearDownTestSuite() {
    client_.reset();
    agent_.reset();
    booking_.reset();
  }

  // Ann books for account B10 on both client portals; Alice works for the agent AGT1.
  void SetUp() override {
    test::ScriptedTest::SetUp();
    fixture::loadJobFixture();
    test::emptyTables({"WEBFORM", "INV_TRIGGERS", "INV_AUDIT", "INV_CAN", "INV_CONT", "INV_PACKID", "AGENT"});
    AGENT = {};
    AGENT.AGENT_CODE = "AGT1";
    AGENT.NAME = "First Agents";
    ASSERT_EQ(ACCESS_AGENT.add(), 0) << ACCESS_AGENT.errorText();
    GLO.LOGIN_ID = "CLERK";
    fixture::sql("UPDATE webuser SET JOB_BOOKING = 'Y' WHERE USER_ID = 7");
    fixture::sql(
        "INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
        "COMPANY_NAME) VALUES (21, 'AGT1', 'alice', ?, 'A', 'Alice', 'First Agents')",
        {fixture::passwordHash()});
  }

  // The office hands the job to the agent: its agent code typed on the site job form.
  void handToAgent(std::uint32_t jobNo) {
    INV = {};
    INV.JOB_NO = jobNo;
    ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0) << ACCESS_INV.errorText();
    script.expectWindow("Changing a Job Record").type("INV:AGENT_CODE", "AGT1").press("&OK");
    GLOBALREQUEST = ui::request::Change;
    UpdateINVzenta();
    expectCleanRun();
    EXPECT_EQ(GLOBALRESPONSE, ui::response::Completed);
  }

  static Browser loggedIn(const web::PortalServer& server, const char* form, const char* company,
                          const char* user) {
    Browser b(server.port(), server.site().cookieName());
    b.get(std::string("/") + form);
    auto r = b.post(
        std::string("/") + form,
        {{"LOGIN_COY", company}, {"LOGIN_ID", user}, {"LOGIN_PASSWORD", "Secret-1"}, {"save_btn", "1"}});
    EXPECT_EQ(r.status, 303) << r.body.substr(0, 2000);
    return b;
  }

  static std::unique_ptr<web::PortalServer> client_;
  static std::unique_ptr<web::PortalServer> agent_;
  static std::unique_ptr<web::PortalServer> booking_;
};

std::unique_ptr<web::PortalServer> PortalDeletesTest::client_;
std::unique_ptr<web::PortalServer> PortalDeletesTest::agent_;
std::unique_ptr<web::PortalServer> PortalDeletesTest::booking_;

TEST_F(PortalDeletesTest, AJobWhoseGoodsAnAgentPickedUpOrDeliveredIsNotDeletedByItsClient) {
  Browser ann = loggedIn(*client_, "LoginForm", "ACME", "ann");
  Browser agent = loggedIn(*agent_, "Agent_LoginForm", "AGT1", "alice");
  Browser clerk = loggedIn(*booking_, "LoginForm", "ACME", "ann");
  const std::string today = formatDate(Date::today(), "@D6");
  const httplib::Params pickUp{{"INV:DATE_PICKED_UP", today}, {"INV:TIME_PICKED_UP", "08:05"}};
  const httplib::Params delivery{
      {"INV:DATE_DELIVERED", today}, {"INV:TIME_DELIVERED", "14:35"}, {"INV:POD_NAME", "J. Receiver"}};
  struct Case {
    const char* portal;
    std::vector<httplib::Params> recorded;  // what the agent saved, one save each
    const char* events;                     // the job events those saves wrote
    const char* refusal;                    // nullptr: deleted
  } cases[] = {
      {"client", {}, "", nullptr},
      {"client", {pickUp}, "PickUp", "This job has been picked up: it can no longer be changed here."},
      {"client",
       {pickUp, delivery},
       "PickUp Delivery",
       "The delivery of this job has been recorded already and cannot be changed here."},
      {"booking", {}, "", nullptr},
      {"booking", {pickUp}, "PickUp", "This job has been picked up: it can no longer be changed here."},
      {"booking",
       {delivery},
       "Delivery",
       "The delivery of this job has been recorded already and cannot be changed here."},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.portal) + " after '" + c.events + "'";
    // Booked by the client on its portal.
    ann.get("/UpdateINV?Insert_btn=Insert");
    auto booked = ann.post("/UpdateINV", {{"INV:JOB_TYPE", "LCL"},
                                          {"INV:SERVICE", "STD"},
                                          {"INV:REFERENCE", "AGENT"},
                                          {"INV:FR_DET1", "Acme Ltd"},
                                          {"INV:FR_LOC", "NORTH SIDE"},
                                          {"INV:TO_DET1", "Beta Pty"},
                                          {"INV:TO_LOC", "SOUTH BANK"},
                                          {"INV:WEIGHT", "23"},
                                          {"save_btn", "1"}});
    ASSERT_EQ(booked.status, 303) << name << booked.body.substr(0, 2000);
    const std::string job = fixture::one("SELECT MAX(JOB_NO) FROM inv");
    handToAgent(static_cast<std::uint32_t>(std::stoul(job)));
    // The agent records what it did, on its portal.
    agent.get("/Agent_JobSelection");
    ASSERT_EQ(agent.post("/Agent_JobSelection", {{"FROM_DATE", today}, {"TO_DATE", today}, {"save_btn", "1"}})
                  .status,
              303);
    agent.get("/Agent_BrowseINV");
    for (httplib::Params fields : c.recorded) {
      auto opened = agent.get("/Agent_UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + job);
      ASSERT_EQ(opened.status, 200) << name;
      fields.emplace("save_btn", "1");
      auto saved = agent.post("/Agent_UpdateINV", fields);
      ASSERT_EQ(saved.status, 303) << name << " " << alertOf(saved.body);
    }
    EXPECT_EQ(
        fixture::one("SELECT COALESCE(GROUP_CONCAT(ACTION ORDER BY ID SEPARATOR ' '), '') FROM inv_triggers "
                     "WHERE JOB_NO = ?",
                     {std::stoul(job)}),
        c.events)
        << name;
    EXPECT_EQ(fixture::one("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?", {std::stoul(job)}), "0") << name;
    // The client deletes it.
    Browser& deleting = std::string(c.portal) == "client" ? ann : clerk;
    deleting.get("/BrowseINV");
    auto asked = deleting.post("/UpdateINV", {{"Delete_btn", "Delete"}, {"INV:JOB_NO", job}});
    if (!c.refusal) {
      EXPECT_EQ(asked.status, 303) << name << " " << alertOf(asked.body);
      EXPECT_EQ(fixture::one("SELECT COUNT(*) FROM inv WHERE JOB_NO = ?", {std::stoul(job)}), "0") << name;
      EXPECT_EQ(fixture::one("SELECT COUNT(*) FROM inv_can WHERE JOB_NO = ?", {std::stoul(job)}), "1")
          << name;
      continue;
    }
    EXPECT_EQ(asked.status, 200) << name;
    EXPECT_EQ(alertOf(asked.body), c.refusal) << name;
    // The job stays whole, with what the agent recorded.
    const std::string events(c.events);
    const std::string stamps = std::string(events.find("PickUp") != std::string::npos ? "1" : "0") + "|" +
                               (events.find("Delivery") != std::string::npos ? "1" : "0");
    EXPECT_EQ(
        fixture::one(
            "SELECT CONCAT_WS('|', REFERENCE, AGENT_CODE, DATE_PICKED_UP IS NOT NULL, DATE_DELIVERED IS "
            "NOT NULL) FROM inv WHERE JOB_NO = ?",
            {std::stoul(job)}),
        "AGENT|AGT1|" + stamps)
        << name;
    EXPECT_EQ(fixture::one("SELECT COUNT(*) FROM inv_can WHERE JOB_NO = ?", {std::stoul(job)}), "0") << name;
  }
}

}  // namespace
