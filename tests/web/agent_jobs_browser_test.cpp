// The agent's main road in headless Chromium (Selenium under /usr/bin/python3) against
// the real server and database: log in, choose the range, see the jobs with their
// milestone status, record the four milestones and the POD name on one, see its new
// status; the same whole delivery of another at a phone's width (390 px); at that width
// record a third's release from customs and POD name; at both widths correct a delivery
// recorded at 14:05 to 14:35 with its POD name on a job the office has moved to accounts,
// and open a billed job, drawn read-only with the reason; log out. The job events are in
// the queue in the milestones' order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/picture.h"
#include "platform/db/statement.h"
#include "platform/web/portal_server.h"
#include "tests/web/agent_fixture.h"
#include "tests/web/browser_script.h"
#include "tests/web/front_run.h"
#include "tests/web/number_entries_run.h"
#include "web/agent/agent_pages.h"
#include "web/portal/portal_pages.h"

using namespace vok;

static auto* const agentJobsBrowserTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webagentbrowser"));

namespace {

TEST(AgentJobsBrowser, AnAgentRecordsTheMilestonesOfItsJobAndSeesItsNewStatus) {
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  const char* source = std::getenv("VOK_TEST_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  test::agents::loadAgentFixture();
  test::agents::addAgentJob(504, "AGT1", 1, "ALICE-PHONE");  // delivered at a phone's width
  // Delivered at 14:05 and moved to accounts (corrected at each width), and delivered and
  // billed.
  test::agents::addAgentJob(505, "AGT1", 1, "ALICE-DELIVERED");
  test::agents::addAgentJob(507, "AGT1", 1, "ALICE-DELIV-PHONE");
  test::agents::addAgentJob(506, "AGT1", 1, "ALICE-BILLED");
  test::agents::sql(
      "UPDATE inv SET DATE_DELIVERED = CURDATE(), TIME_DELIVERED = '14:05:00' WHERE JOB_NO IN (505, 506, "
      "507)");
  test::agents::sql("UPDATE inv SET STATUS = 'A' WHERE JOB_NO IN (505, 507)");
  test::agents::sql(
      "UPDATE inv SET DATE_BILLED = CURDATE(), INVOICE_BILLED = 9, POD_NAME = 'Office POD' WHERE JOB_NO = "
      "506");

  web::SiteSettings site = portal::agentSite();
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  test::FrontedPortal server(site, portal::agentRoutes());
  ASSERT_TRUE(server.ok()) << server.problem();
  const std::string shots = std::filesystem::absolute("web-screenshots").string();
  EXPECT_EQ(test::runProgram({"/usr/bin/python3", std::string(source) + "/tests/web/agent_jobs_browser.py",
                              std::to_string(server.port()), shots, formatDate(Date::today() - 7, "@D6"),
                              formatDate(Date::today(), "@D6"), "501", "504", "505", "507", "506"}),
            0);
  // The whole delivery, at 1280 px (501) and at 390 px (504): its four events in order,
  // each of today, and its POD name and delivery as typed.
  for (const char* job : {"501", "504"}) {
    db::Statement st;
    ASSERT_TRUE(st.run("SELECT ACTION, DATE_CREATED FROM inv_triggers WHERE JOB_NO = ? ORDER BY ID",
                       {std::string(job)}));
    std::string events;
    while (st.fetch()) {
      events += (events.empty() ? "" : " ") + st.text(1).value_or("");
      EXPECT_EQ(st.text(2).value_or(""), Date::today().toSql()) << job;
    }
    EXPECT_EQ(events, "PickUp CustomsIn CustomsOut Delivery") << job;
    EXPECT_EQ(test::agents::one("SELECT CONCAT(POD_NAME, '|', DATE_DELIVERED, '|', "
                                "TIME_FORMAT(TIME_DELIVERED, '%H:%i')) FROM inv "
                                "WHERE JOB_NO = ?",
                                {std::string(job)}),
              "J. Receiver|" + Date::today().toSql() + "|14:35")
        << job;
  }
  // The second job's release from customs and POD name, recorded at a phone's width.
  EXPECT_EQ(test::agents::one("SELECT GROUP_CONCAT(ACTION) FROM inv_triggers WHERE JOB_NO = 502"),
            "CustomsOut");
  EXPECT_EQ(
      test::agents::one("SELECT CONCAT(POD_NAME, '|', CUSTOM_CLEARED_DATE) FROM inv WHERE JOB_NO = 502"),
      "P. Phone|" + Date::today().toSql());
  // Each correction of a job in accounts: its one "Delivery" event, the time and the POD
  // name as typed; the billed job untouched.
  for (const char* job : {"505", "507"}) {
    EXPECT_EQ(test::agents::one("SELECT GROUP_CONCAT(ACTION) FROM inv_triggers WHERE JOB_NO = ?",
                                {std::string(job)}),
              "Delivery")
        << job;
    EXPECT_EQ(test::agents::one("SELECT CONCAT(POD_NAME, '|', TIME_FORMAT(TIME_DELIVERED, '%H:%i')) FROM inv "
                                "WHERE JOB_NO = ?",
                                {std::string(job)}),
              "C. Corrected|14:35")
        << job;
  }
  EXPECT_EQ(
      test::agents::one("SELECT CONCAT(COUNT(*), '|', (SELECT CONCAT(POD_NAME, '|', TIME_DELIVERED) FROM "
                        "inv WHERE JOB_NO = 506)) FROM inv_triggers WHERE JOB_NO = 506"),
      "0|Office POD|14:05:00.00");
  for (const char* name :
       {"agent-job-list", "agent-job-form", "agent-job-saved", "agent-job-list-390", "agent-job-form-390",
        "agent-job-saved-390", "agent-job-list-phone", "agent-job-form-filled-phone", "agent-job-saved-phone",
        "agent-job-correction", "agent-job-corrected", "agent-job-closed", "agent-job-correction-390",
        "agent-job-corrected-390", "agent-job-closed-390", "agent-job-closed-pod",
        "agent-job-closed-pod-390"})
    EXPECT_TRUE(std::filesystem::exists(shots + "/" + name + ".png")) << name;
}

// The agent's totals are never typed into: at a phone's width and a desktop's they show the
// job's figures in full (a four-wide picture once showed 1500 items as "####").
TEST(AgentJobsBrowser, TheTotalsShowTheJobsFiguresInFull) {
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  test::agents::loadAgentFixture();
  test::agents::sql("UPDATE inv SET ITEMS = 1500, WEIGHT = 1500.5, CUBIC = 2.5 WHERE JOB_NO = 501");
  test::runNumberEntries(portal::agentSite(), portal::agentRoutes(), "agent",
                         {"AGT1", "alice", "Secret-1", "501"}, false);
  EXPECT_EQ(test::agents::one("SELECT CONCAT_WS('|', ITEMS, WEIGHT, CUBIC) FROM inv WHERE JOB_NO = 501"),
            "1500|1500.5|2.500");
}

}  // namespace
