// The agent portal's job pages over real HTTP on loopback against the real database:
// the job selection and the agent's job list with its milestone status, the job form's
// save of the milestones and the POD name with its job events and delivery audit, what
// the office changed meanwhile kept (times at their seconds), typed dates checked, what
// each stage of a job lets the agent record, insert, copy and delete refused, a web user
// moved to another agent code, and a second agent trying every key and route of the first
// agent's jobs, lines and packs.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "dictionary/tables/inv.h"
#include "platform/db/statement.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/agent_fixture.h"
#include "tests/web/browser.h"
#include "web/agent/agent_jobs.h"
#include "web/agent/agent_pages.h"
#include "web/portal/portal_pages.h"

using namespace vok;
using test::Browser;
using test::agents::one;
using test::agents::sql;
using test::jobs::contains;

static auto* const agentJobsHttpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webagentjobs"));

namespace {

std::string ddmmyyyy(Date d) { return formatDate(d, "@D6"); }

// The alert of a page (what its script shows), for a failure's message.
std::string alertIn(const std::string& body) {
  const auto at = body.find("data-alert=");
  return at == std::string::npos ? std::string("(no alert)") : body.substr(at, 200);
}

// The reason a read-only job form gives ("(none)" when the form gives none).
std::string closedReasonIn(const std::string& body) {
  static const std::regex re("id=\"agent_job_closed\"[^>]*>([^<]*)<");
  std::smatch m;
  return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(none)");
}

// The job events of a job, oldest first, as "ACTION" words.
std::string eventsOf(std::uint32_t job) {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT ACTION FROM inv_triggers WHERE JOB_NO = ? ORDER BY ID", {job}));
  std::string out;
  while (st.fetch()) out += (out.empty() ? "" : " ") + st.text(1).value_or("");
  return out;
}

class AgentJobsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    web::SiteSettings a = portal::agentSite();
    a.port = 0;
    a.listenAddress = "127.0.0.1";
    agent_ = std::make_unique<web::PortalServer>(a, portal::agentRoutes());
    ASSERT_TRUE(agent_->start()) << agent_->problem();
  }
  static void TearDownTestSuite() { agent_.reset(); }

  void SetUp() override { test::agents::loadAgentFixture(); }

  static Browser browser() { return Browser(agent_->port(), agent_->site().cookieName()); }

  static Browser loggedIn(const char* code, const char* user) {
    Browser b = browser();
    b.get("/Agent_LoginForm");
    auto r =
        b.post("/Agent_LoginForm",
               {{"LOGIN_COY", code}, {"LOGIN_ID", user}, {"LOGIN_PASSWORD", "Secret-1"}, {"save_btn", "1"}});
    EXPECT_EQ(r.status, 303) << r.body.substr(0, 2000);
    return b;
  }

  // "Get Jobs" for the range of the last `days` days.
  static void chooseRange(Browser& b, int days, const char* incompleteOnly = "") {
    const auto page = b.get("/Agent_JobSelection");
    EXPECT_TRUE(contains(page.body, "<input type=\"checkbox\" name=\"INCOMPLETE_ONLY\""));
    // As a browser posts the form: an unticked box is not posted at all.
    httplib::Params values{{"FROM_DATE", ddmmyyyy(Date::today() - days)},
                           {"TO_DATE", ddmmyyyy(Date::today())},
                           {"save_btn", "1"}};
    if (*incompleteOnly) values.emplace("INCOMPLETE_ONLY", incompleteOnly);
    auto r = b.post("/Agent_JobSelection", values);
    EXPECT_EQ(r.status, 303);
    EXPECT_EQ(r.location, "Agent_BrowseINV");
  }

  // Opens the job for change; the drawn form's instance ("" when none was drawn).
  static std::string openJob(Browser& b, std::uint32_t job, Browser::Reply* reply = nullptr) {
    auto r = b.get("/Agent_UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + std::to_string(job));
    if (reply) *reply = r;
    return formIdOf(r.body);
  }

  static std::string formIdOf(const std::string& page) {
    static const std::regex re("name=\"FormState\" value=\"([0-9a-f]+)\"");
    std::smatch m;
    return std::regex_search(page, m, re) ? std::string(m[1]) : std::string();
  }

  // Posts the form instance `form` with the fields and the save button.
  static Browser::Reply save(Browser& b, const std::string& form, httplib::Params fields) {
    fields.emplace("FormState", form);
    fields.emplace("save_btn", "1");
    return b.post("/Agent_UpdateINV", fields);
  }

  static std::unique_ptr<web::PortalServer> agent_;
};

std::unique_ptr<web::PortalServer> AgentJobsTest::agent_;

TEST_F(AgentJobsTest, TheListShowsTheAgentsJobsOfTheRangeWithTheirMilestoneStatus) {
  Browser alice = loggedIn("AGT1", "alice");
  auto menu = alice.get("/Agent_IndexPage");
  EXPECT_TRUE(contains(menu.body, "href=\"Agent_JobSelection\""));
  chooseRange(alice, 7);
  auto list = alice.get("/Agent_BrowseINV");
  const std::string heading = "Jobs from " + ddmmyyyy(Date::today() - 7) + " to " + ddmmyyyy(Date::today());
  EXPECT_TRUE(contains(list.body, heading)) << list.body.substr(0, 3000);
  EXPECT_TRUE(contains(list.body, "ALICE-WAITING"));
  EXPECT_TRUE(contains(list.body, "ALICE-CUSTOMS"));
  EXPECT_FALSE(contains(list.body, "ALICE-OLD"));  // outside the range
  EXPECT_FALSE(contains(list.body, "BERT-ONE"));   // another agent's
  // The status of each row, at its own cell.
  EXPECT_TRUE(contains(list.body, "id=\"agent_browseinv_job_status_501_div\">Waiting for Pick up<"));
  EXPECT_TRUE(contains(list.body, "id=\"agent_browseinv_job_status_502_div\">In Customs<"));
  EXPECT_TRUE(contains(list.body, "id=\"agent_browseinv_inv__weight_501_div\">1,234.5<"));
  EXPECT_TRUE(contains(list.body, "name=\"Change_btn\""));
  // Each row has its own "Update" button, and the bar below the list none.
  for (const char* job : {"501", "502"}) {
    const auto at = list.body.find(std::string("<div id=\"agent_browseinv_change_") + job + "_div\"");
    ASSERT_NE(at, std::string::npos) << job;
    const std::string cell = list.body.substr(at, list.body.find("</div>", at) - at);
    EXPECT_TRUE(contains(cell, std::string("name=\"INV:JOB_NO\" value=\"") + job + "\"")) << cell;
    EXPECT_TRUE(contains(cell, ">Update</button>")) << cell;
  }
  const auto bar = list.body.find("id=\"Agent_BrowseINV_update_b\"");
  ASSERT_NE(bar, std::string::npos);
  EXPECT_FALSE(contains(list.body.substr(bar), "Change_btn"));
  // The worked-out columns have plain headings; the others sort. On a phone the list
  // keeps the job, its status, the POD name and the row's button; the rest are left out.
  for (const char* plain : {"<th class=\"vok-wide\">Picked Up</th>", "<th class=\"vok-wide\">Delivered</th>",
                            "<th>Status</th>", "<th>Update</th>"})
    EXPECT_TRUE(contains(list.body, plain)) << plain;
  EXPECT_TRUE(contains(list.body, "<th><a href=\"Agent_BrowseINV?Agent_BrowseINV_sort=5\""));
  EXPECT_TRUE(contains(list.body, "<th><a href=\"Agent_BrowseINV?Agent_BrowseINV_sort=15\""));
  EXPECT_TRUE(
      contains(list.body, "<th class=\"vok-wide\"><a href=\"Agent_BrowseINV?Agent_BrowseINV_sort=2\""));
  EXPECT_TRUE(
      contains(list.body, "<td class=\"vok-wide\"><div id=\"agent_browseinv_inv__reference_501_div\""));
  EXPECT_TRUE(contains(list.body, "<td><div id=\"agent_browseinv_job_status_501_div\""));
  EXPECT_TRUE(
      contains(list.body, "Agent_BrowseINV_sort=15\" title=\"Click here to sort by POD NAME\">POD Name"));
  for (const char* sort : {"Agent_BrowseINV_sort=24", "Agent_BrowseINV_sort=25", "Agent_BrowseINV_sort=23"})
    EXPECT_FALSE(contains(list.body, sort)) << sort;
  EXPECT_FALSE(contains(list.body, "name=\"Insert_btn\""));
  EXPECT_FALSE(contains(list.body, "name=\"Delete_btn\""));
  // By job date, then number: 502 (two days ago) before 501.
  EXPECT_LT(list.body.find("ALICE-CUSTOMS"), list.body.find("ALICE-WAITING"));
  // Only the jobs without a delivery date.
  sql("UPDATE inv SET DATE_DELIVERED = ? WHERE JOB_NO = 502", {Date::today().toSql()});
  chooseRange(alice, 7, "Y");
  list = alice.get("/Agent_BrowseINV");
  EXPECT_TRUE(contains(list.body, "ALICE-WAITING"));
  EXPECT_FALSE(contains(list.body, "ALICE-CUSTOMS"));
  chooseRange(alice, 60);  // the box unticked again: delivered jobs too
  list = alice.get("/jobbrowsing");
  EXPECT_TRUE(contains(list.body, "id=\"agent_browseinv_job_status_502_div\">Delivered<"));
  EXPECT_TRUE(contains(list.body, "ALICE-OLD"));
}

TEST_F(AgentJobsTest, StatusIsTheLatestMilestoneReached) {
  const Date d = Date::today();
  const struct {
    Date pickUp, in, out, delivered;
    const char* status;
  } cases[] = {{{}, {}, {}, {}, "Waiting for Pick up"},
               {d, {}, {}, {}, "Picked Up"},
               {{}, d, {}, {}, "In Customs"},
               {d, d, d, {}, "Released from Customs"},
               {{}, {}, {}, d, "Delivered"}};
  for (const auto& c : cases) EXPECT_EQ(agent::milestoneStatus(c.pickUp, c.in, c.out, c.delivered), c.status);
}

TEST_F(AgentJobsTest, SavingTheFourMilestonesAndThePodWritesTheirEventsInOrderOnce) {
  Browser alice = loggedIn("AGT1", "alice");
  chooseRange(alice, 7);
  alice.get("/Agent_BrowseINV");
  Browser::Reply page;
  const std::string form = openJob(alice, 501, &page);
  ASSERT_FALSE(form.empty()) << page.body.substr(0, 3000);
  EXPECT_TRUE(contains(page.body, "Job Update"));
  EXPECT_TRUE(contains(page.body, "value=\"ALICE-WAITING\""));
  EXPECT_TRUE(contains(page.body, "ALICE-CONT"));  // its shipment line
  EXPECT_TRUE(contains(page.body, "ALICE-PACK"));  // its pack
  EXPECT_FALSE(contains(page.body, "BERT-"));
  const std::string today = ddmmyyyy(Date::today());
  const httplib::Params fields{{"INV:DATE_PICKED_UP", today},      {"INV:TIME_PICKED_UP", "08:05"},
                               {"INV:CUSTOM_ARRIVAL_DATE", today}, {"INV:CUSTOM_ARRIVAL_TIME", "09:10"},
                               {"INV:CUSTOM_CLEARED_DATE", today}, {"INV:CUSTOM_CLEARED_TIME", "10:15"}};
  auto saved = save(alice, form, fields);
  EXPECT_EQ(saved.status, 303) << saved.body.substr(0, 3000);
  EXPECT_EQ(eventsOf(501), "PickUp CustomsIn CustomsOut");
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv_triggers WHERE JOB_NO = 501 AND DATE_CREATED = ?",
                {Date::today().toSql()}),
            "3");
  // The same form posted again (a second click) writes nothing more.
  EXPECT_EQ(save(alice, form, fields).status, 409);
  EXPECT_EQ(eventsOf(501), "PickUp CustomsIn CustomsOut");
  // Two tabs opened on the job before either saved, both saved with the same entries:
  // the second adds no event.
  const std::string tabA = openJob(alice, 501);
  const std::string tabB = openJob(alice, 501);
  auto changed = fields;
  for (auto& [k, v] : changed)
    if (k == "INV:CUSTOM_CLEARED_TIME") v = "10:45";
  EXPECT_EQ(save(alice, tabA, changed).status, 303);
  EXPECT_EQ(save(alice, tabB, changed).status, 303);
  EXPECT_EQ(eventsOf(501), "PickUp CustomsIn CustomsOut CustomsOut");
  // An unchanged save adds nothing; a cleared milestone adds its event; a date cleared
  // from under its time is refused.
  EXPECT_EQ(save(alice, openJob(alice, 501), {}).status, 303);
  auto half = save(alice, openJob(alice, 501), {{"INV:CUSTOM_ARRIVAL_DATE", ""}});
  EXPECT_EQ(half.status, 200);
  EXPECT_TRUE(
      contains(half.body, "data-alert=\"Date Customs arrival is required with Time Customs arrival.\""))
      << half.body.substr(0, 2000);
  EXPECT_EQ(
      save(alice, openJob(alice, 501), {{"INV:CUSTOM_ARRIVAL_DATE", ""}, {"INV:CUSTOM_ARRIVAL_TIME", ""}})
          .status,
      303);
  EXPECT_EQ(eventsOf(501), "PickUp CustomsIn CustomsOut CustomsOut CustomsIn");
  EXPECT_EQ(one("SELECT CUSTOM_ARRIVAL_DATE IS NULL FROM inv WHERE JOB_NO = 501"), "1");
  // The delivery with its proof: its event and the job's audit of each delivery field.
  EXPECT_EQ(
      save(alice, openJob(alice, 501),
           {{"INV:DATE_DELIVERED", today}, {"INV:TIME_DELIVERED", "14:35"}, {"INV:POD_NAME", "J. Receiver"}})
          .status,
      303);
  EXPECT_EQ(eventsOf(501), "PickUp CustomsIn CustomsOut CustomsOut CustomsIn Delivery");
  EXPECT_EQ(one("SELECT CONCAT_WS(' ', DATE_PICKED_UP, TIME_PICKED_UP, CUSTOM_CLEARED_TIME, DATE_DELIVERED, "
                "TIME_DELIVERED, POD_NAME) FROM inv WHERE JOB_NO = 501"),
            Date::today().toSql() + " 08:05:00.00 10:45:00.00 " + Date::today().toSql() +
                " 14:35:00.00 J. Receiver");
  EXPECT_EQ(
      one("SELECT GROUP_CONCAT(CONCAT(FIELD_CHANGED, '=', VALUE_AFTER_CHANGE, ' by ', CHANGED_BY) ORDER BY "
          "FIELD_CHANGED SEPARATOR '; ') FROM inv_audit WHERE JOB_NO = 501 AND FIELD_CHANGED IN ('Date "
          "Delivered', 'Time Delivered', 'POD Name')"),
      "Date Delivered=" + today + " by alice; POD Name=J. Receiver by alice; Time Delivered=14:35 by alice");
  // The list shows the new status.
  auto list = alice.get("/Agent_BrowseINV");
  EXPECT_TRUE(contains(list.body, "id=\"agent_browseinv_job_status_501_div\">Delivered<"));
  EXPECT_TRUE(contains(list.body, ">" + today + "  14:35<"));
  // Delivered and still in operations: the agent corrects its delivery and proof.
  auto late =
      save(alice, openJob(alice, 501), {{"INV:TIME_DELIVERED", "15:00"}, {"INV:POD_NAME", "Someone else"}});
  EXPECT_EQ(late.status, 303) << alertIn(late.body);
  EXPECT_EQ(one("SELECT CONCAT(TIME_DELIVERED, ' ', POD_NAME) FROM inv WHERE JOB_NO = 501"),
            "15:00:00.00 Someone else");
  EXPECT_EQ(eventsOf(501), "PickUp CustomsIn CustomsOut CustomsOut CustomsIn Delivery Delivery");
  // Moved to accounts: a late report is still the agent's to record (it changes no charge).
  sql("UPDATE inv SET STATUS = 'A' WHERE JOB_NO = 501");
  auto inAccounts =
      save(alice, openJob(alice, 501), {{"INV:TIME_DELIVERED", "15:10"}, {"INV:POD_NAME", "Late"}});
  EXPECT_EQ(inAccounts.status, 303) << alertIn(inAccounts.body);
  EXPECT_EQ(eventsOf(501), "PickUp CustomsIn CustomsOut CustomsOut CustomsIn Delivery Delivery Delivery");
  // Billed: the delivery and its proof stand; nothing more is written.
  sql("UPDATE inv SET DATE_BILLED = CURDATE(), INVOICE_BILLED = 3 WHERE JOB_NO = 501");
  auto closed = save(alice, openJob(alice, 501), {{"INV:POD_NAME", "Too late"}});
  EXPECT_EQ(closed.status, 200);
  EXPECT_TRUE(contains(closed.body, "data-alert=\"The job has been billed: it can no longer be changed.\""))
      << alertIn(closed.body);
  EXPECT_EQ(one("SELECT CONCAT(TIME_DELIVERED, ' ', POD_NAME) FROM inv WHERE JOB_NO = 501"),
            "15:10:00.00 Late");
  EXPECT_EQ(eventsOf(501), "PickUp CustomsIn CustomsOut CustomsOut CustomsIn Delivery Delivery Delivery");
}

// A delivery recorded (by the agent, a device or the office) is the agent's to correct
// while the job is in operations: a new time adds one "Delivery" event stamped with the
// server's date and time and the audit of the changed field; the POD name typed after
// the time adds its audit and no event.
TEST_F(AgentJobsTest, TheAgentCorrectsTheDeliveryOfAJobStillInOperations) {
  const std::string today = Date::today().toSql();
  sql("UPDATE inv SET DATE_DELIVERED = ?, TIME_DELIVERED = '14:05:00' WHERE JOB_NO = 501", {today});
  Browser alice = loggedIn("AGT1", "alice");
  Browser::Reply page;
  const std::string form = openJob(alice, 501, &page);
  ASSERT_FALSE(form.empty());
  EXPECT_TRUE(contains(page.body, "name=\"save_btn\"")) << "drawn for change";
  EXPECT_EQ(closedReasonIn(page.body), "(none)");
  EXPECT_TRUE(contains(page.body, "value=\"14:05\""));

  const auto secondsNow = [] {
    int h = 0, m = 0, sec = 0, hs = 0;
    Time::now().toHms(h, m, sec, hs);
    return Time::fromHms(h, m, sec).toSql();
  };
  const std::string from = secondsNow();
  auto saved = save(alice, form, {{"INV:TIME_DELIVERED", "14:35"}});
  const std::string to = secondsNow();
  EXPECT_EQ(saved.status, 303) << alertIn(saved.body);
  EXPECT_EQ(one("SELECT CONCAT_WS('|', DATE_DELIVERED, TIME_DELIVERED) FROM inv WHERE JOB_NO = 501"),
            today + "|14:35:00.00");
  EXPECT_EQ(eventsOf(501), "Delivery");
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv_triggers WHERE JOB_NO = 501 AND DATE_CREATED = ? AND "
                "TIME_CREATED BETWEEN ? AND ?",
                {today, from, to}),
            "1")
      << "stamped " << one("SELECT CONCAT_WS(' ', DATE_CREATED, TIME_CREATED) FROM inv_triggers")
      << ", saved " << from << " to " << to;
  const auto audit = [] {
    return one(
        "SELECT GROUP_CONCAT(CONCAT_WS('|', FIELD_CHANGED, VALUE_BEFORE_CHANGE, VALUE_AFTER_CHANGE, "
        "CHANGED_BY) "
        "ORDER BY AUD_ID SEPARATOR '; ') FROM inv_audit WHERE JOB_NO = 501 AND AUD_DATE = CURDATE()");
  };
  EXPECT_EQ(audit(), "Time Delivered|14:05|14:35|alice");
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv_audit WHERE JOB_NO = 501"), "1");

  // The POD name, typed after the time was recorded.
  auto pod = save(alice, openJob(alice, 501), {{"INV:POD_NAME", "J. Receiver"}});
  EXPECT_EQ(pod.status, 303) << alertIn(pod.body);
  EXPECT_EQ(one("SELECT CONCAT_WS('|', TIME_DELIVERED, POD_NAME) FROM inv WHERE JOB_NO = 501"),
            "14:35:00.00|J. Receiver");
  EXPECT_EQ(eventsOf(501), "Delivery");
  EXPECT_EQ(audit(), "Time Delivered|14:05|14:35|alice; POD Name||J. Receiver|alice");
}

TEST_F(AgentJobsTest, WhatTheOfficeChangedWhileTheAgentHadTheJobOpenStays) {
  Browser alice = loggedIn("AGT1", "alice");
  const std::string form = openJob(alice, 502);
  ASSERT_FALSE(form.empty());
  // The office (the desktop's save writes the row the same way) changes other fields,
  // and the pick-up the agent does not touch.
  const std::string yesterday = (Date::today() - 1).toSql();
  sql("UPDATE inv SET REFERENCE = 'OFFICE-REF', INV_CHG = 150.25, DRIVER_INSTR = 'Office note', "
      "DATE_PICKED_UP = ?, TIME_PICKED_UP = '07:00:00', SERVICE_TYPE = 'Air freight' WHERE JOB_NO = 502",
      {yesterday});
  auto saved = save(alice, form,
                    {{"INV:DATE_DELIVERED", ddmmyyyy(Date::today())},
                     {"INV:TIME_DELIVERED", "16:20"},
                     {"INV:POD_NAME", "Dock clerk"}});
  EXPECT_EQ(saved.status, 303) << saved.body.substr(0, 2000);
  EXPECT_EQ(one("SELECT CONCAT_WS('|', REFERENCE, INV_CHG, DRIVER_INSTR, DATE_PICKED_UP, TIME_PICKED_UP, "
                "SERVICE_TYPE, CUSTOM_ARRIVAL_TIME, TIME_DELIVERED, POD_NAME) FROM inv WHERE JOB_NO = 502"),
            "OFFICE-REF|150.25|Office note|" + yesterday +
                "|07:00:00.00|Air freight|08:15:00.00|16:20:00.00|Dock clerk");
  EXPECT_EQ(eventsOf(502), "Delivery");
}

// A save writes what the agent changed and nothing else, at the stored precision: a time
// the agent left as shown keeps its seconds, and a time the office changed meanwhile is
// no conflict for a save that does not touch it.
TEST_F(AgentJobsTest, ASaveWritesOnlyWhatTheAgentChangedAndKeepsTheTimesItLeftAtTheirSeconds) {
  const std::string yesterday = (Date::today() - 1).toSql();
  sql("UPDATE inv SET DATE_PICKED_UP = ?, TIME_PICKED_UP = '10:11:12' WHERE JOB_NO = 502", {yesterday});
  Browser alice = loggedIn("AGT1", "alice");
  const std::string podOnly = openJob(alice, 502);
  const std::string delivery = openJob(alice, 502);
  sql("UPDATE inv SET REFERENCE = 'OFFICE' WHERE JOB_NO = 502");
  // A name longer than the field is refused as typed, never cut; one of 10 000 characters
  // too (a post of a few kilobytes, which reaches the form like any other).
  for (const std::string& name :
       {std::string("A receiver whose name is far too long"), std::string(10000, 'R')}) {
    auto tooLong = save(alice, openJob(alice, 502), {{"INV:POD_NAME", name}});
    EXPECT_EQ(tooLong.status, 200) << name.size();
    EXPECT_EQ(alertIn(tooLong.body).substr(0, 50), "data-alert=\"POD Name holds at most 20 characters.\"")
        << name.size();
  }
  auto first = save(alice, podOnly, {{"INV:POD_NAME", "A. Receiver"}});
  ASSERT_EQ(first.status, 303) << alertIn(first.body);
  EXPECT_EQ(
      one("SELECT CONCAT_WS('|', REFERENCE, POD_NAME, TIME_PICKED_UP, CUSTOM_ARRIVAL_TIME) FROM inv WHERE "
          "JOB_NO = 502"),
      "OFFICE|A. Receiver|10:11:12.00|08:15:00.00");
  EXPECT_EQ(eventsOf(502), "");
  EXPECT_EQ(one("SELECT GROUP_CONCAT(FIELD_CHANGED) FROM inv_audit WHERE JOB_NO = 502"), "POD Name");
  // The office moves the pick-up time on by seconds; the other form, opened before,
  // records the delivery.
  sql("UPDATE inv SET TIME_PICKED_UP = '10:11:45' WHERE JOB_NO = 502");
  auto second = save(alice, delivery,
                     {{"INV:DATE_DELIVERED", ddmmyyyy(Date::today())}, {"INV:TIME_DELIVERED", "11:30"}});
  ASSERT_EQ(second.status, 303) << alertIn(second.body);
  EXPECT_EQ(
      one("SELECT CONCAT_WS('|', TIME_PICKED_UP, TIME_DELIVERED, POD_NAME) FROM inv WHERE JOB_NO = 502"),
      "10:11:45.00|11:30:00.00|A. Receiver");
  EXPECT_EQ(eventsOf(502), "Delivery");
}

// What the agent may record at each stage of a job handed to it: milestones and the
// delivery, recorded or corrected in operations and after the office moved the job to
// accounts, nothing on a quote or once it is billed. Such a job opens read-only with the
// reason and no save button; its form posted all the same is refused and writes no field,
// event or audit row.
TEST_F(AgentJobsTest, TheJobsStageDecidesWhatTheAgentMayRecord) {
  const std::string today = ddmmyyyy(Date::today());
  struct Case {
    const char* stage;  // SQL of what the office did with job 501
    const char* field;
    const char* typed;
    const char* refusal;      // nullptr: saved
    const char* events = "";  // written by the save
  } cases[] = {
      {"STATUS = ''", "INV:DATE_PICKED_UP", "", nullptr, "PickUp"},
      {"STATUS = 'Q'", "INV:DATE_PICKED_UP", "", "The job is a quote: make it into a job first."},
      {"STATUS = 'Q'", "INV:DATE_DELIVERED", "", "The job is a quote: make it into a job first."},
      {"STATUS = 'A'", "INV:DATE_PICKED_UP", "", nullptr, "PickUp"},
      {"STATUS = 'A'", "INV:DATE_DELIVERED", "", nullptr, "Delivery"},
      {"DATE_BILLED = CURDATE(), INVOICE_BILLED = 4", "INV:DATE_DELIVERED", "",
       "The job has been billed: it can no longer be changed."},
      {"STATUS = 'B'", "INV:POD_NAME", "New POD", "The job has been billed: it can no longer be changed."},
      {"STATUS = 'A', DATE_DELIVERED = CURDATE(), TIME_DELIVERED = '09:00:00'", "INV:POD_NAME", "Late POD",
       nullptr},
      {"DATE_DELIVERED = CURDATE(), TIME_DELIVERED = '09:00:00', POD_NAME = 'Office POD'", "INV:POD_NAME",
       "New POD", nullptr},
      {"DATE_DELIVERED = CURDATE(), TIME_DELIVERED = '09:00:00', POD_NAME = 'Office POD'",
       "INV:DATE_DELIVERED", "01/01/2026", nullptr, "Delivery"},
  };
  for (const auto& c : cases) {
    test::agents::loadAgentFixture();
    Browser alice = loggedIn("AGT1", "alice");
    sql(std::string("UPDATE inv SET ") + c.stage + " WHERE JOB_NO = 501");
    const std::string before =
        one("SELECT CONCAT_WS('|', DATE_PICKED_UP, DATE_DELIVERED, POD_NAME) FROM inv WHERE JOB_NO = 501");
    const std::string value = *c.typed ? c.typed : today;
    Browser::Reply page;
    const std::string form = openJob(alice, 501, &page);
    ASSERT_FALSE(form.empty()) << c.stage;
    if (!c.refusal) {
      EXPECT_TRUE(contains(page.body, "name=\"save_btn\"")) << c.stage;
      EXPECT_EQ(closedReasonIn(page.body), "(none)") << c.stage;
      auto r = save(alice, form, {{c.field, value}});
      EXPECT_EQ(r.status, 303) << c.stage << " " << c.field << alertIn(r.body);
      EXPECT_EQ(eventsOf(501), c.events) << c.stage;
      EXPECT_NE(
          one("SELECT CONCAT_WS('|', DATE_PICKED_UP, DATE_DELIVERED, POD_NAME) FROM inv WHERE JOB_NO = 501"),
          before)
          << c.stage;
      continue;
    }
    // Read-only before anything is typed: the reason, a close button, no entry to type in.
    EXPECT_EQ(closedReasonIn(page.body), c.refusal) << c.stage;
    EXPECT_FALSE(contains(page.body, "name=\"save_btn\"")) << c.stage;
    EXPECT_TRUE(contains(page.body, "name=\"close_btn\"")) << c.stage;
    static const std::regex pod("<input[^>]*name=\"INV:POD_NAME\"[^>]*>");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page.body, m, pod)) << c.stage;
    EXPECT_TRUE(contains(m.str(), " readonly")) << m.str();
    // The form posted all the same (forged): refused on the server.
    auto r = save(alice, form, {{c.field, value}});
    EXPECT_EQ(r.status, 200) << c.stage << " " << c.field;
    EXPECT_TRUE(contains(r.body, std::string("data-alert=\"") + c.refusal + "\""))
        << c.stage << " " << c.field << r.body.substr(0, 1500);
    EXPECT_EQ(
        one("SELECT CONCAT_WS('|', DATE_PICKED_UP, DATE_DELIVERED, POD_NAME) FROM inv WHERE JOB_NO = 501"),
        before)
        << c.stage;
    EXPECT_EQ(eventsOf(501), "") << c.stage;
    EXPECT_EQ(one("SELECT COUNT(*) FROM inv_audit WHERE JOB_NO = 501"), "0") << c.stage;
  }
}

// An agent's web user moved by the office to another agent code works for the old agent
// no more: its session ends at its next request.
TEST_F(AgentJobsTest, AWebUserMovedToAnotherAgentCodeNoLongerWorksForTheOldAgent) {
  Browser alice = loggedIn("AGT1", "alice");
  chooseRange(alice, 7);
  const std::string form = openJob(alice, 501);
  ASSERT_TRUE(contains(alice.get("/Agent_BrowseINV").body, "ALICE-WAITING"));
  sql("UPDATE webuser SET COMPANY_CODE = 'AGT2' WHERE USER_ID = 21");
  auto list = alice.get("/Agent_BrowseINV");
  EXPECT_FALSE(contains(list.body, "ALICE-WAITING"));
  EXPECT_TRUE(contains(list.body, "Agent_LoginForm_frm")) << list.body.substr(0, 1000);
  EXPECT_FALSE(
      contains(alice.get("/Agent_UpdateINV?Change_btn=Change&INV%3AJOB_NO=501").body, "ALICE-WAITING"));
  auto late = save(alice, form, {{"INV:POD_NAME", "Moved away"}});
  EXPECT_TRUE(late.status == 403 || late.location == "Agent_LoginForm")
      << late.status << " " << late.location;
  EXPECT_EQ(one("SELECT CONCAT('[', POD_NAME, ']') FROM inv WHERE JOB_NO = 501"), "[]");
}

TEST_F(AgentJobsTest, TypedDatesAndTimesMustBeRealOnesAndARefusedSaveWritesNothing) {
  Browser alice = loggedIn("AGT1", "alice");
  const struct {
    const char* field;
    const char* typed;
    const char* prompt;
  } cases[] = {{"INV:DATE_PICKED_UP", "31/02/2026", "Date Picked Up"},
               {"INV:DATE_DELIVERED", "tomorrow", "Date Delivered"},
               {"INV:CUSTOM_CLEARED_DATE", "12/13/2026", "Date Customs cleared"},
               {"INV:TIME_DELIVERED", "25:00", "Time Delivered"},
               {"INV:CUSTOM_ARRIVAL_TIME", "9:75", "Time Customs arrival"},
               // A real date and time, but no delivery: a day to come, a time without its day.
               {"INV:DATE_DELIVERED", "01/01/9999", "Date Delivered"},
               {"INV:TIME_DELIVERED", "10:00", "Date Delivered"}};
  for (const auto& c : cases) {
    auto r = save(alice, openJob(alice, 501), {{c.field, c.typed}, {"INV:POD_NAME", "Somebody"}});
    EXPECT_EQ(r.status, 200) << c.field;
    EXPECT_TRUE(contains(r.body, std::string("data-alert=\"") + c.prompt + " "))
        << c.field << r.body.substr(r.body.find("data-alert"), 200);
    EXPECT_TRUE(contains(r.body, "formerror")) << c.field;
  }
  EXPECT_EQ(one("SELECT CONCAT('[', POD_NAME, ']') FROM inv WHERE JOB_NO = 501"), "[]");
  EXPECT_EQ(eventsOf(501), "");
  // A real date and time are taken.
  EXPECT_EQ(save(alice, openJob(alice, 501),
                 {{"INV:DATE_PICKED_UP", "01/02/2026"}, {"INV:TIME_PICKED_UP", "07:05"}})
                .status,
            303);
  EXPECT_EQ(one("SELECT CONCAT(DATE_PICKED_UP, ' ', TIME_PICKED_UP) FROM inv WHERE JOB_NO = 501"),
            "2026-02-01 07:05:00.00");
}

TEST_F(AgentJobsTest, AJobThatBreaksItsRulesOrIsNoLongerTheAgentsIsNotSavedAndTheAgentIsTold) {
  Browser alice = loggedIn("AGT1", "alice");
  const std::string form = openJob(alice, 501);
  sql("UPDATE inv SET TO_ACTION = '' WHERE JOB_NO = 501");
  // Opened now, it is drawn read-only with the rule it breaks.
  Browser::Reply page;
  openJob(alice, 501, &page);
  EXPECT_EQ(closedReasonIn(page.body), "INV:TO_ACTION Must be one of  D, P, B");
  EXPECT_FALSE(contains(page.body, "name=\"save_btn\""));
  auto r = save(alice, form, {{"INV:POD_NAME", "Somebody"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(contains(r.body, "data-alert=\"INV:TO_ACTION Must be one of  D, P, B\""))
      << r.body.substr(0, 300);
  sql("UPDATE inv SET TO_ACTION = 'D', CHANNEL_NUM = 5 WHERE JOB_NO = 501");
  r = save(alice, form, {{"INV:POD_NAME", "Somebody"}});
  EXPECT_TRUE(contains(r.body, "INV:CHANNEL_NUM More than or equal to 0, Less than or equal to 4"));
  // The office hands the job to another agent while Alice has it open.
  sql("UPDATE inv SET CHANNEL_NUM = 4, AGENT_CODE = 'AGT2' WHERE JOB_NO = 501");
  r = save(alice, form, {{"INV:POD_NAME", "Somebody"}, {"INV:TIME_DELIVERED", "10:00"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(contains(r.body, "data-alert=\"Record not found\""));
  EXPECT_EQ(one("SELECT CONCAT('[', POD_NAME, ']', IFNULL(TIME_DELIVERED, '')) FROM inv WHERE JOB_NO = 501"),
            "[]");
  EXPECT_EQ(eventsOf(501), "");
  // Back with Alice, the same form saves.
  sql("UPDATE inv SET AGENT_CODE = 'AGT1' WHERE JOB_NO = 501");
  EXPECT_EQ(save(alice, form, {{"INV:POD_NAME", "Somebody"}}).status, 303);
  EXPECT_EQ(one("SELECT POD_NAME FROM inv WHERE JOB_NO = 501"), "Somebody");
}

TEST_F(AgentJobsTest, AnAgentNeitherAddsCopiesNorDeletesJobs) {
  Browser alice = loggedIn("AGT1", "alice");
  for (const char* path :
       {"/Agent_UpdateINV", "/Agent_UpdateINV?Insert_btn=Insert",
        "/Agent_UpdateINV?Copy_btn=Copy&INV%3AJOB_NO=501", "/job_update?Insert_btn=Insert"}) {
    auto r = alice.get(path);
    EXPECT_TRUE(contains(r.body, "An agent cannot add, copy or delete jobs")) << path;
    EXPECT_FALSE(contains(r.body, "name=\"save_btn\"")) << path;
  }
  auto del = alice.post("/Agent_UpdateINV", {{"Delete_btn", "Delete"}, {"INV:JOB_NO", "501"}});
  EXPECT_EQ(del.status, 403);
  auto add =
      alice.post("/Agent_UpdateINV", {{"Insert_btn", "Insert"}, {"INV:JOB_NO", "777"}, {"save_btn", "1"}});
  EXPECT_EQ(add.status, 403);
  EXPECT_EQ(alice.post("/Agent_UpdateINV", {{"INV:JOB_NO", "778"}, {"save_btn", "1"}}).status, 403);
  EXPECT_EQ(one("SELECT GROUP_CONCAT(JOB_NO ORDER BY JOB_NO) FROM inv"), "501,502,503,601");
}

TEST_F(AgentJobsTest, ASecondAgentReadsAndChangesNothingOfTheFirstAgentsJobs) {
  Browser alice = loggedIn("AGT1", "alice");
  const std::string aliceForm = openJob(alice, 501);  // Alice holds her job open meanwhile
  ASSERT_FALSE(aliceForm.empty());
  Browser bert = loggedIn("AGT2", "bert");
  chooseRange(bert, 60);
  const std::vector<std::string> reads{"/Agent_BrowseINV",
                                       "/Agent_BrowseINV?INV%3AJOB_NO=501",
                                       "/Agent_UpdateINV?Change_btn=Change&INV%3AJOB_NO=501",
                                       "/Agent_UpdateINV?View_btn=View&INV%3AJOB_NO=501",
                                       "/job_update?Change_btn=Change&INV%3AJOB_NO=502",
                                       "/Agent_UpdateINV?FormState=" + aliceForm,
                                       "/Agent_UpdateINV?Change_btn=Change&INV%3AJOB_NO=501&_popup_=1",
                                       "/Agent_UpdateINV?FormState=" + aliceForm + "&_popup_=1",
                                       "/BrowseINV_DETAIL",
                                       "/BrowseINV_DETAIL?IDET%3APOSITION=1",
                                       "/BrowseINV_DETAIL?_shownjob=501",
                                       "/Agent_ViewPACKID?_shownjob=501",
                                       "/Agent_ViewPACKID",
                                       "/Agent_ViewPACKID?IPK%3AID=1",
                                       "/browseinv_detail_agent_updateinv",
                                       "/agent_viewpackid_agent_updateinv"};
  for (const auto& path : reads) {
    const auto r = bert.get(path);
    for (const char* secret : {"ALICE-", "Machine parts", "First Agents"})
      EXPECT_FALSE(contains(r.body, secret)) << path << ": " << secret;
  }
  EXPECT_TRUE(
      contains(bert.get("/Agent_UpdateINV?Change_btn=Change&INV%3AJOB_NO=501").body, "Record not found"));
  // Row clicks, row refreshes, field checks and saves naming Alice's job or her form.
  bert.post("/Agent_BrowseINV", {{"_Clicked", "1"}, {"INV:JOB_NO", "501"}});
  for (const char* part : {"agent_browseinv_row", "agent_browseinv_refresh", "browseinv_detail_refresh",
                           "agent_viewpackid_refresh"}) {
    auto r =
        bert.part(std::string("/") + part, {{"INV:JOB_NO", "501"}, {"IDET:POSITION", "1"}, {"IPK:ID", "1"}});
    EXPECT_FALSE(contains(r.body, "ALICE-")) << part;
  }
  EXPECT_NE(save(bert, aliceForm,
                 {{"INV:POD_NAME", "Bert was here"}, {"INV:DATE_DELIVERED", ddmmyyyy(Date::today())}})
                .status,
            303);
  bert.post("/Agent_UpdateINV",
            {{"INV:JOB_NO", "501"}, {"INV:POD_NAME", "Bert was here"}, {"save_btn", "1"}});
  bert.post("/Agent_UpdateINV", {{"Delete_btn", "Delete"}, {"INV:JOB_NO", "501"}});
  // The form's own partial requests (a field's check, a tab with its lists, a step)
  // carrying Alice's form instance show nothing of her job.
  for (const char* part : {"agent_updateinv_inv__pod_name_value", "agent_updateinv_tab_0",
                           "agent_updateinv_tab_2", "agent_updateinv_tab_4", "agent_updateinv_nexttab_5"}) {
    auto r =
        bert.part(std::string("/") + part, {{"FormState", aliceForm}, {"event", "1"}, {"Value", "Bert"}});
    for (const char* secret : {"ALICE-", "Machine parts", "Alice"})
      EXPECT_FALSE(contains(r.body, secret)) << part << ": " << secret;
  }
  // Bert's own job still opens and saves.
  Browser::Reply own;
  const std::string bertForm = openJob(bert, 601, &own);
  EXPECT_TRUE(contains(own.body, "BERT-CONT"));
  EXPECT_FALSE(contains(own.body, "ALICE-"));
  EXPECT_EQ(save(bert, bertForm, {{"INV:POD_NAME", "Bert Own"}}).status, 303);
  EXPECT_EQ(
      one("SELECT GROUP_CONCAT(CONCAT(JOB_NO, ':', POD_NAME, ':', IFNULL(DATE_DELIVERED, '-')) ORDER BY "
          "JOB_NO) FROM inv"),
      "501::-,502::-,503::-,601:Bert Own:-");
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv_triggers"), "0");
  // Alice's own form still saves to her job.
  EXPECT_EQ(save(alice, aliceForm, {{"INV:POD_NAME", "Alice Own"}}).status, 303);
  EXPECT_EQ(one("SELECT POD_NAME FROM inv WHERE JOB_NO = 501"), "Alice Own");
}

TEST_F(AgentJobsTest, NoPageWithoutALogin) {
  Browser nobody = browser();
  for (const char* path :
       {"/Agent_JobSelection", "/Agent_BrowseINV", "/Agent_UpdateINV?Change_btn=Change&INV%3AJOB_NO=501",
        "/BrowseINV_DETAIL", "/Agent_ViewPACKID"}) {
    auto r = nobody.get(path);
    EXPECT_TRUE(contains(r.body, "Agent_LoginForm_frm")) << path;
    EXPECT_FALSE(contains(r.body, "ALICE-")) << path;
  }
  // Nor any partial request of the lists or the form (a refresh, a row, a tab, a field).
  for (const char* part : {"agent_browseinv_refresh", "agent_browseinv_row", "browseinv_detail_refresh",
                           "agent_viewpackid_refresh", "agent_updateinv_tab_2", "agent_updateinv_tab_4",
                           "agent_updateinv_inv__pod_name_value"}) {
    auto p = nobody.part(std::string("/") + part, {{"INV:JOB_NO", "501"},
                                                   {"_shownjob", "501"},
                                                   {"IDET:POSITION", "1"},
                                                   {"event", "1"},
                                                   {"Value", "Nobody"}});
    EXPECT_FALSE(contains(p.body, "ALICE-")) << part;
    EXPECT_FALSE(contains(p.body, "Machine parts")) << part;
  }
  auto r = nobody.post("/Agent_UpdateINV", {{"INV:POD_NAME", "Nobody"}, {"save_btn", "1"}});
  EXPECT_NE(r.status, 200);
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv WHERE POD_NAME <> ''"), "0");
}

}  // namespace
