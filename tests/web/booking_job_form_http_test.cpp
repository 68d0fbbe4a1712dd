// The booking portal's job form and confirmation over real HTTP against the real server
// and database: a booking numbered when it opens, checked, priced in its save and shown
// with its figures as stored; the checks' messages as a table; another account's job by
// every road; the number given back by a cancelled or abandoned booking with nothing left
// under it; uploads named and refused; eight clerks booking at once. The portal is served
// as the run command serves it, behind the front server (nginx): one table of real uses
// (the login, the longest form, uploads at the limits, several files, a slow upload, in
// chunks too) is taken whole, and a post a byte over the front's limit is refused with the
// site's page; fifty anonymous uploads held open leave nothing in the front's files.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/rules/device_stamps.h"
#include "platform/base/date.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/security/password_hash.h"
#include "platform/web/html.h"
#include "platform/web/named_values.h"
#include "platform/web/portal_server.h"
#include "platform/web/web_session.h"
#include "tests/jobs_rules/job_rows.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser.h"
#include "tests/web/front_run.h"
#include "tests/web/held_job.h"
#include "tests/web/page_text.h"
#include "tests/web/raw_client.h"
#include "web/booking/booking_document_download.h"
#include "web/booking/booking_documents.h"
#include "web/booking/booking_job_form.h"
#include "web/booking/booking_job_numbers.h"
#include "web/booking/booking_pages.h"
#include "web/portal/portal_values.h"

using namespace vok;
using test::Browser;

static auto* const bookingJobFormTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webbookjob"));

namespace {

namespace fs = std::filesystem;

void jobSql(const std::string& statement, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(statement, params)) << statement << ": " << c.lastError().describe();
}

std::string jobText(const std::string& query, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  if (!st.run(query, params) || !st.fetch()) return "none";
  return st.text(1).value_or("null");
}

// The alert a page carries for its script to show.
std::string alertOf(const std::string& body) {
  static const std::regex re("data-alert=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(no alert)");
}

// The value of the input named `name` in a page.
std::string inputValue(const std::string& body, const std::string& name) {
  const std::regex re("name=\"" + std::regex_replace(name, std::regex(":"), ":") +
                      "\"[^>]*value=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(no input)");
}

const std::string& clerkHash() {
  static const std::string h = security::hashPassword("Clerk-pass-1");
  return h;
}

class BookingJobFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    web::SiteSettings b = booking::bookingSite();
    b.maxUploadBytes = 4096;
    b.threads = 8;
    web::Routes routes = booking::bookingRoutes();
    server_ = std::make_unique<test::FrontedPortal>(b, std::move(routes));
    ASSERT_TRUE(server_->ok()) << server_->problem();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    test::emptyTables({"WEBUSER",   "WEBUSERA", "WEBSESSION", "WEBFORM",         "SECLOGINFAIL",
                       "INV",       "INV_FOJ",  "INV_CONT",   "INV_DRIV",        "INV_PACKID",
                       "PUDELADDR", "LOCFILE",  "DISTFILE",   "SERVICE",         "RATES",
                       "CUSTFILE",  "CONTROL",  "COUNTERS",   "UNUSED_NUM_POOL", "SYSTABLE",
                       "INV_CAN",   "INV_ADDC", "INV_NOTES",  "INV_AUDIT"});
    folder_ = fs::temp_directory_path() / ("vok_bookjob_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "docs");
    jobSql(
        "INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
        "COMPANY_NAME, "
        "JOB_BOOKING, QUOTES, CONTAINERS, EXTRA_JOB_LEGS) VALUES "
        "(21, 'HCC', 'clerk', ?, 'C', 'Cleo Clerk', 'Harbour Traders', 'Y', 'Y', 'Y', 'Y'), "
        "(22, 'HCC', 'plain', ?, 'C', 'Pat Plain', 'Harbour Traders', 'Y', 'N', 'N', 'N')",
        {clerkHash(), clerkHash()});
    jobSql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (21, 1, 'HT1'), (22, 1, 'HT1')");
    jobSql(
        "INSERT INTO custfile (CLIENT_CODE, DOC_DIRECTORY, RATE_CODE, RATE_DATE2, FUEL_SURCHARGE_FLAG) "
        "VALUES "
        "('HT1', 'X:\\\\Clients\\\\HT1', 'R1', '2024-01-01', '1'), ('OT1', '', 'R1', '2024-01-01', '1')");
    jobSql("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('Portal Document Folders', ?)",
           {"x:\\Clients=" + folder_.string() + "/docs"});
    fs::create_directories(folder_ / "docs" / "HT1");
    jobSql(
        "INSERT INTO control (REC_NO, DEFAULT_ITEMS_FLAG, DEFAULT_WEIGHT_FLAG, DEFAULT_JOB_TO_CON, "
        "ROUND_UP_TO, "
        "FUEL_PERCENT_SWITCH_DATE, FUEL_RATE1_AFTER_SWITCH, GST_START_DATE1, GST_PERCENT1) VALUES "
        "(1, 'Y', 'N', 1, 0.05, '2020-01-01', 10, '2000-01-01', 10)");
    jobSql("INSERT INTO locfile (ID, LOC, GRID_NO) VALUES (1, 'ALPHA', 1), (2, 'BRAVO', 2)");
    jobSql("INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (1, 2, 30)");
    jobSql("INSERT INTO service (SERVICE, DISPLAY_ON_WEB) VALUES ('STD', 'Y'), ('HID', '')");
    // A flat 50.00 for the account's rate code: with 10% fuel 55.00, GST 5.50, total 60.50.
    jobSql(
        "INSERT INTO rates (REC_ID, RATE_CODE, RATE_DATE, SERVICE, BASIC_CHG) VALUES (1, 'R1', '2024-01-01', "
        "'STD', 50)");
    jobSql(
        "INSERT INTO pudeladdr (REC_ID, CLIENT_CODE, CODE, LOC, DET1, DET2) VALUES "
        "(1, 'HT1', 'DEPOT', 'ALPHA', 'Harbour depot', '1 Quay St'), (2, 'OT1', 'YARD', 'BRAVO', 'Other "
        "yard', '')");
  }
  void TearDown() override { fs::remove_all(folder_); }

  Browser browser() { return Browser(server_->port(), server_->server().site().cookieName()); }
  static void logIn(Browser& b, const std::string& user = "clerk") {
    b.get("/LoginForm");
    auto r = b.post(
        "/LoginForm",
        {{"LOGIN_COY", "HCC"}, {"LOGIN_ID", user}, {"LOGIN_PASSWORD", "Clerk-pass-1"}, {"save_btn", "1"}});
    ASSERT_EQ(r.status, 303) << r.body;
  }
  // Opens a new booking; its number.
  static std::string openNew(Browser& b) {
    auto page = b.get("/UpdateINV?Insert_btn=Insert");
    EXPECT_EQ(page.status, 200);
    return inputValue(page.body, "INV:JOB_NO");
  }
  static httplib::Params goodBooking() {
    return {{"INV:CON_NOTE", ""},
            {"INV:JOB_DATE", Date::today().toSql().substr(8, 2) + "/" + Date::today().toSql().substr(5, 2) +
                                 "/" + Date::today().toSql().substr(0, 4)},
            {"INV:TIME_READY", "09:30"},
            {"INV:SERVICE", "STD"},
            {"INV:REFERENCE", "PO-1"},
            {"INV:ORDER_NO", "ORD-1"},
            {"INV:ITEMS", "2"},
            {"INV:WEIGHT", "12.5"},
            {"INV:CUBIC", ""},
            {"INV:FR_DET1", "Harbour depot"},
            {"INV:TO_DET1", "Client B"},
            {"INV:FR_LOC", "ALPHA"},
            {"INV:TO_LOC", "BRAVO"},
            {"INV:DRIVER_INSTR", "Ring at the gate"},
            {"save_btn", "1"}};
  }
  static httplib::Params with(httplib::Params p, const std::map<std::string, std::string>& changes) {
    for (const auto& [name, value] : changes) {
      p.erase(name);
      p.emplace(name, value);
    }
    return p;
  }
  std::string docs() const { return (folder_ / "docs" / "HT1").string(); }

  // A multipart save of the form with files (name and content), as a browser sends it.
  Browser::Reply postFiles(Browser& b, httplib::Params fields,
                           const std::vector<std::pair<std::string, std::string>>& files,
                           bool withSession = true) {
    httplib::Client c("127.0.0.1", server_->port());
    c.set_read_timeout(60, 0);
    httplib::MultipartFormDataItems items;
    if (withSession) {
      fields.emplace("_token", b.token);
      fields.emplace("FormState", b.form);
    }
    for (const auto& [name, value] : fields) items.push_back({name, value, "", ""});
    int n = 0;
    for (const auto& [name, content] : files)
      items.push_back(
          {++n == 1 ? "FILE_NAME" : "FILE_NAME" + std::to_string(n), content, name, "text/plain"});
    httplib::Headers h;
    if (withSession) h.emplace("Cookie", server_->server().site().cookieName() + "=" + b.cookie);
    auto r = c.Post("/UpdateINV", h, items);
    Browser::Reply out;
    if (!r) return out;
    out.status = r->status;
    out.body = r->body;
    out.location = r->get_header_value("Location");
    return out;
  }

  static std::unique_ptr<test::FrontedPortal> server_;
  fs::path folder_;
};

std::unique_ptr<test::FrontedPortal> BookingJobFormTest::server_;

TEST_F(BookingJobFormTest, ABookingIsNumberedWhenItOpensPricedInItsSaveAndConfirmedFromTheStoredRow) {
  Browser b = browser();
  logIn(b);
  EXPECT_EQ(jobText("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'"), "none")
      << "a login takes no number";
  auto opened = b.get("/UpdateINV?Insert_btn=Insert");
  const std::string job = inputValue(opened.body, "INV:JOB_NO");
  EXPECT_EQ(job, "1");
  const auto legs = opened.body.find("<div id=\"updateinv_browseinv_foj_embedded_div\">");
  const auto containers = opened.body.find("<div id=\"updateinv_browseinv_cont_embedded_div\">");
  ASSERT_NE(legs, std::string::npos);
  ASSERT_NE(containers, std::string::npos);
  EXPECT_NE(opened.body.find("BrowseINV_FOJ_tbl", legs), std::string::npos)
      << "the legs list is embedded by its tag in its tab";
  EXPECT_NE(opened.body.find("BrowseINV_CONT_tbl", containers), std::string::npos)
      << "the containers list is embedded by its tag in its tab";
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv"), "0") << "nothing is written before the save";
  auto saved = b.post("/UpdateINV", goodBooking());
  ASSERT_EQ(saved.status, 303) << saved.body;
  EXPECT_EQ(saved.location, "ConfirmJob");
  EXPECT_EQ(
      jobText("SELECT CONCAT_WS('|', CLIENT_CODE, BOOKED_BY, BOOKED_VIA, JOB_SOURCE, TO_ACTION, CON_NOTE, "
              "SERVICE, FR_LOC, TO_LOC, ITEMS, WEIGHT, COALESCE(STATUS, '')) FROM inv WHERE JOB_NO = 1"),
      "HT1|clerk|W|Local|D|1|STD|ALPHA|BRAVO|2|12.5|");
  // Worked out by hand: 50.00 flat, 10% fuel 5.00 in the charge, GST 10% of 55.00.
  EXPECT_EQ(jobText("SELECT CONCAT_WS('|', INV_CHG, FUEL_SURCHARGE_AMT, GST_AMT) FROM inv WHERE JOB_NO = 1"),
            "55.00|5.00|5.50");
  auto confirm = b.get("/ConfirmJob");
  ASSERT_EQ(confirm.status, 200);
  EXPECT_EQ(inputValue(confirm.body, "INV:JOB_NO"), "1");
  EXPECT_EQ(inputValue(confirm.body, "l:InvoiceCharge"), "$55.00");
  EXPECT_EQ(inputValue(confirm.body, "l:FuelSurcharge"), "$5.00");
  EXPECT_EQ(inputValue(confirm.body, "l:InvoiceGST"), "$5.50");
  EXPECT_EQ(inputValue(confirm.body, "l:InvoiceTotal"), "$60.50");
  // The page reads the row as it stands: a job the office could not price shows no old figures.
  jobSql("UPDATE inv SET INV_CHG = 0, GST_AMT = 0, FUEL_SURCHARGE_AMT = 0 WHERE JOB_NO = 1");
  confirm = b.get("/ConfirmJob");
  EXPECT_TRUE(has(confirm.body, "This job could not be priced.")) << confirm.body;
  EXPECT_EQ(inputValue(confirm.body, "l:InvoiceTotal"), "");
  // The job list opens the form as a page of its own (its save goes on to the confirmation).
  auto list = b.get("/BrowseINV");
  EXPECT_TRUE(has(list.body, "action=\"UpdateINV\"")) << list.body;
  EXPECT_TRUE(has(list.body, "name=\"Insert_btn\""));
  EXPECT_TRUE(has(list.body, "href=\"UpdateINV?View_btn=View&amp;INV%3AJOB_NO=1\""));
  EXPECT_FALSE(has(list.body, "data-popup-form"));
  auto view = b.get("/UpdateINV?View_btn=View&INV:JOB_NO=1");
  EXPECT_EQ(inputValue(view.body, "INV:REFERENCE"), "PO-1");
  EXPECT_TRUE(has(view.body, "name=\"close_btn\""));
  // The saved form cannot be saved again, and its Cancel gives nothing back.
  b.post("/UpdateINV", {{"cancel_btn", "1"}});
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM unused_num_pool"), "0");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv"), "1");
}

TEST_F(BookingJobFormTest, TheChecksOfTheBookingSayWhatIsWrongAndSaveNothing) {
  struct Case {
    std::map<std::string, std::string> changes;
    const char* alert;  // empty: the booking is saved
  } cases[] = {
      // Each quantity tells the one range its save takes, whatever was wrong with it.
      {{{"INV:ITEMS", "0"}}, "Total Items must be a whole number from 1 to 9999."},
      {{{"INV:ITEMS", "10000"}}, "Total Items must be a whole number from 1 to 9999."},
      {{{"INV:ITEMS", "-1"}}, "Total Items must be a whole number from 1 to 9999."},
      {{{"INV:ITEMS", "40000"}}, "Total Items must be a whole number from 1 to 9999."},
      {{{"INV:ITEMS", "1.5"}}, "Total Items must be a whole number from 1 to 9999."},
      {{{"INV:ITEMS", "1,5"}}, "Total Items must be a whole number from 1 to 9999."},
      {{{"INV:ITEMS", "1e3"}}, "Total Items must be a whole number from 1 to 9999."},
      // A number as long as a page of text is a post well within what the site takes.
      {{{"INV:ITEMS", std::string(10000, '7')}}, "Total Items must be a whole number from 1 to 9999."},
      {{{"INV:WEIGHT", "heavy"}}, "Total Weight (in Kgs) must be a number from 0.1 to 999999.9."},
      {{{"INV:WEIGHT", "0"}}, "Total Weight (in Kgs) must be a number from 0.1 to 999999.9."},
      {{{"INV:WEIGHT", "1 5"}}, "Total Weight (in Kgs) must be a number from 0.1 to 999999.9."},
      {{{"INV:CUBIC", "-1"}}, "Total Cubic Metres must be a number from 0 to 9999.999."},
      {{{"INV:CUBIC", "-0.001"}}, "Total Cubic Metres must be a number from 0 to 9999.999."},
      {{{"INV:CUBIC", "0x10"}}, "Total Cubic Metres must be a number from 0 to 9999.999."},
      {{{"INV:CUBIC", "10000"}}, "Total Cubic Metres must be a number from 0 to 9999.999."},
      // Typed text is read as the field holds it (one place): 0.04 is 0.0.
      {{{"INV:WEIGHT", "0.04"}}, "Total Weight (in Kgs) must be a number from 0.1 to 999999.9."},
      {{{"INV:WEIGHT", ""}}, "Total Weight (in Kgs) Required"},
      {{{"INV:SERVICE", ""}}, "Service Code Required"},
      {{{"INV:SERVICE", "HID"}}, "Service Code Required"},  // not offered on the web
      {{{"INV:FR_DET1", ""}}, "From Company Required"},
      {{{"INV:TO_LOC", ""}}, "Delivery Suburb Required"},
      {{{"INV:FR_LOC", "nowhere"}}, "Pickup Suburb not valid: NOWHERE"},
      {{{"INV:FR_LOC", "nowhere"}, {"INV:TO_LOC", "elsewhere"}},
       "Pickup Suburb not valid: NOWHERE; Delivery Suburb not valid: ELSEWHERE"},
      {{{"PU_ADDR_CODE", "nope"}}, "Pickup Address Code not found: NOPE"},
      {{{"DEL_ADDR_CODE", "YARD"}}, "Delivery Address Code not found: YARD"},  // another account's
      {{{"INV:ITEMS", "9999"}, {"INV:WEIGHT", "0.1"}, {"INV:CUBIC", "0"}, {"INV:FR_LOC", "alpha"}}, ""},
      {{{"PU_ADDR_CODE", "depot"}, {"INV:FR_DET1", ""}, {"INV:FR_LOC", ""}}, ""},
  };
  Browser b = browser();
  logIn(b);
  for (const auto& c : cases) {
    const std::string job = openNew(b);
    auto reply = b.post("/UpdateINV", with(goodBooking(), c.changes));
    const std::string saved = jobText("SELECT COUNT(*) FROM inv WHERE JOB_NO = ?", {job});
    if (std::string(c.alert).empty()) {
      EXPECT_EQ(reply.status, 303) << c.changes.begin()->first << alertOf(reply.body);
      EXPECT_EQ(saved, "1") << c.changes.begin()->first;
    } else {
      EXPECT_EQ(reply.status, 200) << c.alert;
      EXPECT_EQ(alertOf(reply.body), web::escapeHtml(c.alert));
      EXPECT_EQ(saved, "0") << c.alert;
      b.post("/UpdateINV", {{"cancel_btn", "1"}});
    }
  }
  // Stored in capitals; the common address filled the pickup side.
  EXPECT_EQ(
      jobText("SELECT GROUP_CONCAT(CONCAT(FR_LOC, '/', FR_DET1, '/', FR_DET2) ORDER BY JOB_NO) FROM inv"),
      "ALPHA/Harbour depot/,ALPHA/Harbour depot/1 Quay St");
}

TEST_F(BookingJobFormTest, AnotherAccountsJobIsNotFoundByAnyRoadAndNothingIsWritten) {
  jobSql(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, REFERENCE, SERVICE, JOB_SOURCE, TO_ACTION, INV_CHG) "
      "VALUES "
      "(500, 'OT1', '2025-01-02', 'THEIRS', 'STD', 'Local', 'D', 12.00)");
  // A company with jobs keeps its job counter (numbering never starts again without it).
  jobSql("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 500)");
  const std::string before =
      jobText("SELECT CONCAT_WS('|', CLIENT_CODE, REFERENCE, INV_CHG) FROM inv WHERE JOB_NO = 500");
  Browser b = browser();
  logIn(b);
  for (const char* road :
       {"/UpdateINV?View_btn=View&INV:JOB_NO=500", "/UpdateINV?Change_btn=Change&INV:JOB_NO=500",
        "/UpdateINV?Copy_btn=Copy&INV:JOB_NO=500"}) {
    auto page = b.get(road);
    EXPECT_TRUE(has(page.body, "Record not found")) << road;
    EXPECT_FALSE(has(page.body, "THEIRS")) << road;
  }
  auto del = b.post("/UpdateINV", {{"Delete_btn", "1"}, {"INV:JOB_NO", "500"}});
  EXPECT_EQ(del.status, 404);
  // A forged number on a new booking's save is not taken: the booking keeps its own.
  const std::string job = openNew(b);
  auto saved = b.post("/UpdateINV", with(goodBooking(), {{"INV:JOB_NO", "500"}, {"INV:REFERENCE", "MINE"}}));
  EXPECT_EQ(saved.status, 303);
  EXPECT_EQ(jobText("SELECT REFERENCE FROM inv WHERE JOB_NO = ?", {job}), "MINE");
  auto confirm = b.get("/ConfirmJob?INV:JOB_NO=500");
  EXPECT_EQ(inputValue(confirm.body, "INV:JOB_NO"), job) << "the page's job is the session's";
  EXPECT_EQ(jobText("SELECT CONCAT_WS('|', CLIENT_CODE, REFERENCE, INV_CHG) FROM inv WHERE JOB_NO = 500"),
            before);
}

TEST_F(BookingJobFormTest, ACancelledOrAbandonedBookingGivesItsNumberBackAndLeavesNothingBehind) {
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  ASSERT_EQ(job, "1");
  // What the leg and container forms and an earlier refused upload left under the number.
  jobSql("INSERT INTO inv_foj (ID, JOB_NO, POSITION, TO_LOC, TO_ACTION) VALUES (1, 1, 3, 'BRAVO', 'P')");
  jobSql("INSERT INTO inv_cont (ID, JOB_NO, POSITION, CONTAINER_NO) VALUES (1, 1, 1, 'CONT-1')");
  std::ofstream(docs() + "/1_manifest.txt") << "x";
  std::ofstream(docs() + "/10_other.txt") << "y";  // job 10's, not job 1's
  auto cancel = b.post("/UpdateINV", {{"cancel_btn", "1"}});
  EXPECT_EQ(cancel.status, 303);
  EXPECT_EQ(jobText("SELECT GROUP_CONCAT(UNUSED_NUMBER) FROM unused_num_pool WHERE COUNTER_NAME = 'INV'"),
            "1");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv_foj"), "0");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv_cont"), "0");
  EXPECT_FALSE(fs::exists(docs() + "/1_manifest.txt"));
  EXPECT_TRUE(fs::exists(docs() + "/10_other.txt"));
  // The cancelled form is closed: its save writes nothing.
  auto late = b.post("/UpdateINV", goodBooking());
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv"), "0") << late.body;

  // The next booking takes the number back; one left for another new booking gives it again.
  EXPECT_EQ(openNew(b), "1");
  jobSql("INSERT INTO inv_foj (ID, JOB_NO, POSITION, TO_LOC, TO_ACTION) VALUES (2, 1, 3, 'BRAVO', 'D')");
  const std::string abandoned = b.form;
  EXPECT_EQ(openNew(b), "1") << "the abandoned number is the lowest in the pool";
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv_foj"), "0");
  const std::string current = b.form;
  auto stale = b.post("/UpdateINV", with(goodBooking(), {{"FormState", abandoned}}));
  b.form = current;
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv"), "0") << "the abandoned form saves nothing";
  EXPECT_TRUE(has(stale.body, "This booking was closed when another new booking was opened")) << stale.body;
  // A saved booking's number is never given back.
  ASSERT_EQ(b.post("/UpdateINV", goodBooking()).status, 303);
  EXPECT_EQ(openNew(b), "2");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM unused_num_pool"), "0");
}

TEST_F(BookingJobFormTest, UploadsAreNamedByTheJobAndABadNameOrAnOversizedFileIsRefused) {
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  // A name that would leave the folder is refused as it stands; nothing is written.
  auto bad = postFiles(b, goodBooking(), {{"..", "escape"}});
  EXPECT_EQ(bad.status, 200);
  EXPECT_TRUE(has(bad.body, web::escapeHtml("The file name .. cannot be used."))) << bad.body;
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv"), "0");
  auto big = postFiles(b, goodBooking(), {{"big.pdf", std::string(5000, 'b')}});
  EXPECT_EQ(alertOf(big.body), "The file big.pdf is larger than 4096 bytes and cannot be uploaded.");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv"), "0");
  // An anonymous multipart post stores nothing.
  auto anonymous = postFiles(b, goodBooking(), {{"anon.txt", "a"}}, false);
  EXPECT_EQ(anonymous.status, 403);
  // The browser's folder parts are dropped: the file lands in the account's folder.
  auto good =
      postFiles(b, goodBooking(), {{"..\\..\\up\\escape.txt", "first"}, {"C:\\My Docs\\note.txt", "second"}});
  ASSERT_EQ(good.status, 303) << good.body;
  std::set<std::string> stored;
  for (const auto& e : fs::recursive_directory_iterator(folder_))
    if (e.is_regular_file()) stored.insert(fs::relative(e.path(), folder_).string());
  EXPECT_EQ(stored,
            (std::set<std::string>{"docs/HT1/" + job + "_escape.txt", "docs/HT1/" + job + "_note.txt"}));
  std::ifstream in(docs() + "/" + job + "_note.txt");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "second");
  // The job's document list holds its own documents only.
  std::ofstream(docs() + "/" + job + "0_other.txt") << "z";
  auto view = b.get("/UpdateINV?View_btn=View&INV:JOB_NO=" + job);
  EXPECT_TRUE(has(view.body, job + "_escape.txt\r\n" + job + "_note.txt</textarea>")) << view.body;
}

// A multipart body as a browser frames it: each part, then the closing boundary.
struct FramedPart {
  std::string name;
  std::string fileName;  // empty: a plain value
  std::string content;
};
std::string framedMultipart(const std::vector<FramedPart>& parts, const std::string& boundary) {
  std::string body;
  for (const auto& p : parts) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"";
    if (!p.fileName.empty()) body += "; filename=\"" + p.fileName + "\"\r\nContent-Type: application/pdf";
    body += "\r\n\r\n" + p.content + "\r\n";
  }
  return body + "--" + boundary + "--\r\n";
}

TEST_F(BookingJobFormTest, RealUsesAreTakenWholeThroughTheFrontAndAByteOverItsLimitIsNot) {
  const long long limit = server_->server().site().maxUploadBytes;
  const long long most = server_->server().site().maxPostBytes();
  const std::string boundary = "----vokRealUse7MA4YWxkTrZu0gW";
  using Files = std::vector<std::pair<std::string, long long>>;
  const Files fourAtTheLimit = {{"a.pdf", limit}, {"b.pdf", limit}, {"c.pdf", limit}, {"d.pdf", limit}};
  struct Use {
    const char* what;
    Files files;
    long long bodyBytes;  // the whole post, a value of the form making up the rest; 0: as framed
    int bytesPerSecond;   // 0: at once
    bool chunked;         // sent in chunks, its length unsaid
    int status;
    std::size_t stored;  // the job's documents after it
  };
  const Use uses[] = {
      {"a file at the limit", {{"at.pdf", limit}}, 0, 0, false, 303, 1},
      {"a file just under it", {{"under.pdf", limit - 1}}, 0, 0, false, 303, 1},
      {"several files in one post",
       {{"one.pdf", 100}, {"two.pdf", 2000}, {"three.pdf", limit}},
       0,
       0,
       false,
       303,
       3},
      {"the longest post: four files at the limit and the form's values", fourAtTheLimit, most, 0, false, 303,
       4},
      {"the longest post in chunks", fourAtTheLimit, most, 0, true, 303, 4},
      {"a slow upload, 10 KB a second", {{"slow.pdf", limit}}, 64 * 1024, 10 * 1024, false, 303, 1},
      {"the longest post and a byte", fourAtTheLimit, most + 1, 0, false, 413, 0},
      {"the longest post and a byte, in chunks", fourAtTheLimit, most + 1, 0, true, 413, 0},
  };
  // Each use from a login of its own (the login itself a real use: logIn checks it).
  std::vector<Browser> clerks;
  std::vector<std::string> jobs;
  for (std::size_t i = 0; i < std::size(uses); ++i) {
    clerks.push_back(browser());
    logIn(clerks.back());
    jobs.push_back(openNew(clerks.back()));
  }
  std::vector<int> statuses(std::size(uses));
  std::vector<std::string> answers(std::size(uses));
  std::vector<std::thread> sending;
  for (std::size_t i = 0; i < std::size(uses); ++i)
    sending.emplace_back([&, i] {
      const Use& use = uses[i];
      Browser& b = clerks[i];
      std::vector<FramedPart> parts;
      httplib::Params fields = goodBooking();
      fields.emplace("_token", b.token);
      fields.emplace("FormState", b.form);
      for (const auto& [name, value] : fields) parts.push_back({name, "", value});
      int n = 0;
      for (const auto& [name, size] : use.files)
        parts.push_back({++n == 1 ? "FILE_NAME" : "FILE_NAME" + std::to_string(n), name,
                         std::string(static_cast<std::size_t>(size), 'p')});
      std::string body = framedMultipart(parts, boundary);
      if (use.bodyBytes > 0) {
        parts.push_back({"NOTE", "", ""});
        const long long framed = static_cast<long long>(framedMultipart(parts, boundary).size());
        parts.back().content.assign(static_cast<std::size_t>(use.bodyBytes - framed), 'n');
        body = framedMultipart(parts, boundary);
      }
      test::RawClient client(server_->port(), "127.0.0.1");
      const std::string head =
          "POST /UpdateINV HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
          "boundary=" +
          boundary + "\r\n" +
          (use.chunked ? std::string("Transfer-Encoding: chunked")
                       : "Content-Length: " + std::to_string(body.size())) +
          "\r\nCookie: " + server_->server().site().cookieName() + "=" + b.cookie + "\r\n\r\n";
      client.send(head);
      // Chunks of 8 KB, as a client that streams a file sends them: nginx finds the post too
      // large at the first chunk past the limit.
      const std::size_t piece = use.bytesPerSecond > 0 ? static_cast<std::size_t>(use.bytesPerSecond / 10)
                                : use.chunked          ? 8 * 1024
                                                       : body.size();
      bool sent = true;
      for (std::size_t at = 0; sent && at < body.size(); at += piece) {
        const std::string_view part = std::string_view(body).substr(at, piece);
        char size[32];
        snprintf(size, sizeof size, "%zx\r\n", part.size());
        sent =
            (!use.chunked || client.send(size)) && client.send(part) && (!use.chunked || client.send("\r\n"));
        if (use.bytesPerSecond > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (sent && use.chunked) client.send("0\r\n\r\n");
      statuses[i] = client.answer(std::chrono::seconds(60), &answers[i]);
    });
  for (auto& t : sending) t.join();
  for (std::size_t i = 0; i < std::size(uses); ++i) {
    SCOPED_TRACE(uses[i].what);
    EXPECT_EQ(statuses[i], uses[i].status) << answers[i].substr(0, 3000);
    std::size_t stored = 0;
    for (const auto& e : fs::directory_iterator(docs()))
      stored += e.path().filename().string().rfind(jobs[i] + "_", 0) == 0;
    EXPECT_EQ(stored, uses[i].stored);
    if (uses[i].status == 413) {
      EXPECT_EQ(alertOf(answers[i]), web::escapeHtml(web::SiteSettings::kPostTooLargeText))
          << answers[i].substr(0, 3000);
      EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv WHERE JOB_NO = ?", {jobs[i]}), "0");
    } else {
      EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv WHERE JOB_NO = ?", {jobs[i]}), "1");
    }
  }
}

TEST_F(BookingJobFormTest, FiftyAnonymousUploadsHeldOpenLeaveNothingInTheFrontsFiles) {
  // Fifty uploads of the largest post from one address, each held open part sent: half
  // with no session, half with a live one that has not logged in.
  Browser visitor = browser();
  visitor.get("/LoginForm");
  ASSERT_FALSE(visitor.cookie.empty());
  const std::string cookieName = server_->server().site().cookieName();
  const long long most = server_->server().site().maxPostBytes();
  const std::string part(256 * 1024, 'u');
  auto upload = [&](const std::string& cookie) {
    auto c = std::make_unique<test::RawClient>(server_->port(), "127.0.0.31");
    EXPECT_TRUE(c->connected());
    c->send(
        "POST /UpdateINV HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
        "Content-Length: " +
        std::to_string(most) + "\r\n" +
        (cookie.empty() ? "" : "Cookie: " + cookieName + "=" + cookie + "\r\n") + "\r\n");
    c->send(part);  // until the front answers
    return c;
  };
  std::vector<std::unique_ptr<test::RawClient>> held;
  for (int i = 0; i < 50; ++i) held.push_back(upload(i % 2 ? visitor.cookie : std::string()));
  // Each is refused before a byte of its body is taken (within a few seconds in all).
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int refused = 0;
  for (auto& c : held) {
    const auto left = std::max<long long>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
               .count());
    std::string text;
    if (c->answer(std::chrono::milliseconds(left), &text) == 403 &&
        alertOf(text) == "Forbidden: the page has expired. Please load it again.")
      ++refused;
  }
  EXPECT_EQ(refused, 50);
  const long long anonymous = server_->heldTempBytes();
  EXPECT_LT(anonymous, 64 * 1024) << "the front holds " << anonymous << " bytes of anonymous bodies";

  // A logged-in clerk's upload held open the same way waits in the front's file: what is
  // counted above would be seen (all but the last piece, which may wait in nginx's buffer).
  Browser clerk = browser();
  logIn(clerk);
  auto own = upload(clerk.cookie);
  const long long filed = static_cast<long long>(part.size()) - web::SiteSettings::kLoginFormBytes;
  long long clerks = 0;
  for (int i = 0; i < 100 && clerks < filed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clerks = server_->heldTempBytes();
  }
  EXPECT_GE(clerks, filed);
}

TEST_F(BookingJobFormTest, TheDocumentFolderIsMappedFromItsStoredRootAndNeverTheServedFolder) {
  const std::string to = folder_.string() + "/docs";
  EXPECT_EQ(booking::localDocumentFolder("X:\\CLIENTS\\HT1\\", ""), to + "/HT1/");
  EXPECT_EQ(booking::localDocumentFolder("X:\\Clients2\\HT1", ""), std::nullopt);
  EXPECT_EQ(booking::localDocumentFolder("Y:\\Elsewhere", ""), std::nullopt);
  EXPECT_EQ(booking::localDocumentFolder("X:\\Clients\\..\\..\\etc", ""), std::nullopt);
  EXPECT_EQ(booking::localDocumentFolder("X:\\Clients\\HT1", folder_.string()), std::nullopt);
  EXPECT_EQ(booking::jobDocumentName(12, "a/b\\c.txt"), "12_c.txt");
  EXPECT_EQ(booking::jobDocumentName(12, ".."), std::nullopt);
  EXPECT_EQ(booking::jobDocumentName(12, "x\ny"), std::nullopt);
}

TEST_F(BookingJobFormTest, AQuoteIsBookedOnlyWhereTheLoginMayAndStaysOutOfTheJobList) {
  Browser b = browser();
  logIn(b);
  const std::string quote = openNew(b);
  ASSERT_EQ(
      b.post("/UpdateINV", with(goodBooking(), {{"CREATE_QUOTE", "Y"}, {"INV:REFERENCE", "QUOTED"}})).status,
      303);
  EXPECT_EQ(jobText("SELECT STATUS FROM inv WHERE JOB_NO = ?", {quote}), "Q");
  EXPECT_TRUE(has(b.get("/BrowseINVquotes").body, "QUOTED"));
  EXPECT_FALSE(has(b.get("/BrowseINV").body, "QUOTED"));
  Browser p = browser();
  logIn(p, "plain");
  auto page = p.get("/UpdateINV?Insert_btn=Insert");
  for (const char* tab : {">Extra Job Legs<", ">Containers<", ">Create a Quote<"})
    EXPECT_FALSE(has(page.body, tab)) << tab;
  EXPECT_TRUE(has(page.body, ">Other Details<"));
  const std::string job = inputValue(page.body, "INV:JOB_NO");
  ASSERT_EQ(p.post("/UpdateINV", with(goodBooking(), {{"CREATE_QUOTE", "Y"}})).status, 303);
  EXPECT_EQ(jobText("SELECT COALESCE(STATUS, '') FROM inv WHERE JOB_NO = ?", {job}), "");
}

// The figure `id` of a booked job's price block ("charge", "fuel", "gst", "total").
std::string bookedFigure(const std::string& body, const std::string& id) {
  const std::regex re("id=\"bookedjob_" + id + "\">([^<]*)<");
  std::smatch m;
  return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(no figure)");
}

TEST_F(BookingJobFormTest, CancelAndCloseLeadToTheJobListAndASaveToItsConfirmation) {
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  ASSERT_EQ(b.post("/UpdateINV", goodBooking()).status, 303);
  struct Case {
    std::string opened;
    const char* button;
  } cases[] = {{"/UpdateINV?Insert_btn=Insert", "cancel_btn"},
               {"/UpdateINV?View_btn=View&INV:JOB_NO=" + job, "close_btn"},
               {"/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job, "cancel_btn"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    ASSERT_EQ(b.get(c.opened).status, 200);
    auto left = b.post("/UpdateINV", {{c.button, "1"}});
    EXPECT_EQ(left.status, 303);
    EXPECT_EQ(left.location, "BrowseINV");
    auto list = b.get("/" + left.location);
    EXPECT_TRUE(has(list.body, "Jobs from")) << list.body.substr(0, 2000);
    EXPECT_FALSE(has(list.body, "Record not found"));
  }
  // The confirmation's Close is the job list too.
  EXPECT_TRUE(has(b.get("/ConfirmJob").body, "<form action=\"BrowseINV\" method=\"get\""));
  b.get("/UpdateINV?Insert_btn=Insert");
  EXPECT_EQ(b.post("/UpdateINV", goodBooking()).location, "ConfirmJob");
}

TEST_F(BookingJobFormTest, ATypedAddressCodeFillsItsSideAsSoonAsItIsTyped) {
  Browser b = browser();
  logIn(b);
  openNew(b);
  const std::string form = b.form;
  auto value = [&](const std::string& part, httplib::Params v) {
    v.emplace("FormState", form);
    return b.part("/" + part, v);
  };
  // A code of no address of the account is refused as typed; nothing is filled.
  struct Refusal {
    const char* part;
    const char* typed;
    const char* alert;
  } refusals[] = {{"updateinv_pu_addr_code_value", "nope", "Pickup Address Code not found: NOPE"},
                  {"updateinv_del_addr_code_value", "YARD", "Delivery Address Code not found: YARD"}};
  for (const auto& r : refusals) {
    auto refused = value(r.part, {{"event", "1"}, {"Value", r.typed}});
    EXPECT_EQ(alertOf(refused.body), r.alert);
    EXPECT_EQ(inputValue(refused.body, "INV:FR_DET1"), "(no input)");
    EXPECT_EQ(inputValue(refused.body, "INV:TO_DET1"), "(no input)");
  }
  EXPECT_EQ(inputValue(value("updateinv_tab_2", {}).body, "INV:TO_DET1"), "");
  // The account's code, typed in small letters: the pickup side is drawn again filled,
  // blank where the address is blank, and the code is spent.
  value("updateinv_inv__fr_det3", {{"event", "1"}, {"Value", "typed before"}});
  auto filled = value("updateinv_pu_addr_code_value", {{"event", "1"}, {"Value", "depot"}});
  EXPECT_EQ(alertOf(filled.body), "(no alert)");
  const std::map<std::string, std::string> pickup{{"INV:FR_DET1", "Harbour depot"},
                                                  {"INV:FR_DET2", "1 Quay St"},
                                                  {"INV:FR_DET3", ""},
                                                  {"INV:FR_DET4", ""},
                                                  {"INV:FR_LOC", "ALPHA"},
                                                  {"PU_ADDR_CODE", ""}};
  for (const auto& [name, shown] : pickup) EXPECT_EQ(inputValue(filled.body, name), shown) << name;
  EXPECT_EQ(inputValue(filled.body, "INV:TO_DET1"), "(no input)") << "the delivery side is not touched";
  // The form keeps it: the tab drawn again, then the booking saved, hold the address.
  const std::string tab = value("updateinv_tab_2", {}).body;
  for (const auto& [name, shown] : pickup) EXPECT_EQ(inputValue(tab, name), shown) << name;
  ASSERT_EQ(
      b.post("/UpdateINV", with(goodBooking(), {{"INV:FR_DET2", "1 Quay St"}, {"INV:FR_DET3", ""}})).status,
      303);
  EXPECT_EQ(jobText("SELECT CONCAT_WS('|', FR_DET1, FR_DET2, FR_LOC) FROM inv"),
            "Harbour depot|1 Quay St|ALPHA");
}

TEST_F(BookingJobFormTest, DatesAreChosenInACalendarOnTheJobAndContainerForms) {
  Browser b = browser();
  logIn(b);
  auto job = b.get("/UpdateINV?Insert_btn=Insert");
  auto container = b.get("/UpdateINV_CONT?Insert_btn=Insert&_popup_=1");
  struct Case {
    const std::string* page;
    const char* entry;
  } cases[] = {{&job.body, "updateinv_inv__job_date"},
               {&container.body, "updateinv_cont_cont__eta_date"},
               {&container.body, "updateinv_cont_cont__first_available_date"},
               {&container.body, "updateinv_cont_cont__last_available_date"},
               {&container.body, "updateinv_cont_cont__slot_date"}};
  for (const auto& c : cases)
    EXPECT_TRUE(
        has(*c.page, std::string("data-date-for=\"") + c.entry + "\" id=\"" + c.entry + "_calendar\""))
        << c.entry;
  EXPECT_FALSE(has(container.body, "data-date-for=\"updateinv_cont_cont__eta_time\""));
}

TEST_F(BookingJobFormTest, AViewedJobShowsItsPriceAndAQuoteStaysOneUntilTheOfficeBooksIt) {
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  ASSERT_EQ(b.post("/UpdateINV", goodBooking()).status, 303);
  auto view = b.get("/UpdateINV?View_btn=View&INV:JOB_NO=" + job);
  EXPECT_TRUE(has(view.body, ">Job " + job + " booked<")) << view.body.substr(0, 3000);
  const std::map<std::string, std::string> figures{
      {"charge", "$55.00"}, {"fuel", "$5.00"}, {"gst", "$5.50"}, {"total", "$60.50"}};
  for (const auto& [id, shown] : figures) EXPECT_EQ(bookedFigure(view.body, id), shown) << id;
  EXPECT_EQ(bookedFigure(b.get("/UpdateINV?Insert_btn=Insert").body, "total"), "(no figure)");
  b.post("/UpdateINV", {{"cancel_btn", "1"}});

  const std::string quote = openNew(b);
  ASSERT_EQ(b.post("/UpdateINV", with(goodBooking(), {{"CREATE_QUOTE", "Y"}})).status, 303);
  view = b.get("/UpdateINV?View_btn=View&INV:JOB_NO=" + quote);
  EXPECT_TRUE(has(view.body, ">Quote " + quote + " saved<"));
  EXPECT_EQ(bookedFigure(view.body, "total"), "$60.50");
  const std::string stays =
      "A quote is booked as a job by our office: clearing the quote box keeps it a quote.";
  EXPECT_TRUE(has(view.body, stays));
  // The box cleared and saved: still a quote, and the confirmation says why.
  b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + quote);
  auto cleared = b.post("/UpdateINV", with(goodBooking(), {{"CREATE_QUOTE", ""}}));
  ASSERT_EQ(cleared.status, 303) << alertOf(cleared.body);
  EXPECT_EQ(jobText("SELECT STATUS FROM inv WHERE JOB_NO = ?", {quote}), "Q");
  EXPECT_TRUE(has(b.get("/ConfirmJob").body, stays));
  EXPECT_FALSE(has(b.get("/ConfirmJob").body, stays)) << "said once";
  // A job's change says nothing of quotes.
  b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
  ASSERT_EQ(b.post("/UpdateINV", goodBooking()).status, 303);
  EXPECT_FALSE(has(b.get("/ConfirmJob").body, stays));
}

TEST_F(BookingJobFormTest, AJobsShipmentLinesAreListedForTheSessionsOwnJobsOnly) {
  jobSql("DELETE FROM inv_detail");
  jobSql(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, REFERENCE, JOB_SOURCE, TO_ACTION) VALUES "
      "(600, 'HT1', '2025-01-02', 'MINE', 'Local', 'D'), (601, 'OT1', '2025-01-02', 'THEIRS', 'Local', 'D')");
  jobSql(
      "INSERT INTO inv_detail (JOB_NO, POSITION, DESCRIPTION, CONTAINER_NO, ITEMS) VALUES "
      "(600, 1, 'Own pallets', 'OWN-1', 2), (601, 1, 'Their pallets', 'THEIRS-1', 5)");
  Browser anonymous = browser();
  anonymous.get("/IndexPage");
  Browser b = browser();
  logIn(b);
  struct Case {
    Browser* who;
    const char* path;
    bool listed;  // the own job's line
  } cases[] = {{&b, "/BrowseINV_DETAIL?_shownjob=600", true},
               {&b, "/browseinv_detail_updateinv?_shownjob=600&_ParentProc=UpdateINV", true},
               {&b, "/BrowseINV_DETAIL?_shownjob=601", false},
               {&b, "/BrowseINV_DETAIL", false},
               {&anonymous, "/BrowseINV_DETAIL?_shownjob=600", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto page = c.who->get(c.path);
    EXPECT_NE(page.status, 404);
    EXPECT_EQ(has(page.body, ">OWN-1<"), c.listed) << page.body.substr(0, 2000);
    EXPECT_FALSE(has(page.body, "THEIRS-1"));
  }
}

TEST_F(BookingJobFormTest, EightClerksBookingAtOnceGetEightNumbersAndEightPricedJobs) {
  constexpr int kClerks = 8;
  std::vector<Browser> clerks;
  for (int i = 0; i < kClerks; ++i) {
    clerks.push_back(browser());
    logIn(clerks.back());
  }
  std::vector<std::string> numbers(kClerks);
  std::vector<int> statuses(kClerks);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClerks; ++i)
    threads.emplace_back([&, i] {
      // Every other clerk first opens a booking with a leg and cancels it.
      if (i % 2 == 1) {
        const std::string dropped = openNew(clerks[i]);
        db::Connection::forThread().execute(
            "INSERT INTO inv_foj (ID, JOB_NO, POSITION, TO_LOC, TO_ACTION) VALUES (?, ?, 3, 'BRAVO', 'D')",
            {100 + i, dropped});
        clerks[i].post("/UpdateINV", {{"cancel_btn", "1"}});
      }
      numbers[i] = openNew(clerks[i]);
      statuses[i] = clerks[i].post("/UpdateINV", goodBooking()).status;
    });
  for (auto& t : threads) t.join();
  std::set<std::string> distinct(numbers.begin(), numbers.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kClerks));
  for (int i = 0; i < kClerks; ++i) EXPECT_EQ(statuses[i], 303) << i;
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv WHERE INV_CHG = 55.00 AND GST_AMT = 5.50"), "8");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv_foj"), "0") << "no leg of a cancelled booking is left";
  EXPECT_EQ(
      jobText("SELECT COUNT(*) FROM inv_foj f LEFT JOIN inv i ON i.JOB_NO = f.JOB_NO WHERE i.JOB_NO IS NULL"),
      "0");
}

}  // namespace

namespace {

TEST_F(BookingJobFormTest, AFailedNumberingIsToldAndJobNoughtIsNeverSaved) {
  jobSql("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 4294967295)");
  Browser b = browser();
  logIn(b);
  auto page = b.get("/UpdateINV?Insert_btn=Insert");
  EXPECT_EQ(alertOf(page.body), "Failed to obtain next record number. Please cancel and try again.");
  EXPECT_EQ(inputValue(page.body, "INV:JOB_NO"), "");
  auto saved = b.post("/UpdateINV", goodBooking());
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(alertOf(saved.body), "Failed to obtain next record number. Please cancel and try again.");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv"), "0");
}

// A job the despatch desk allocated and then gave back because its driver's device could
// not be reached is booked again (no despatch, no driver line): the clerk changes it as
// before its despatch.
TEST_F(BookingJobFormTest, AJobGivenBackAsUnreachableIsChangedAgain) {
  test::emptyTables({"DRIVFILE", "MDTXOUT"});
  jobSql("INSERT INTO drivfile (DRIVER_CODE, NAME) VALUES (7, 'Driver 7')");
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  ASSERT_EQ(b.post("/UpdateINV", goodBooking()).status, 303);
  const auto no = static_cast<std::uint32_t>(std::stoul(job));
  ASSERT_TRUE(despatch::allocateJobToDriver(no, 7, Date::today(), Time::fromHms(8, 0, 0)));
  b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
  auto refused = b.post("/UpdateINV", with(goodBooking(), {{"INV:REFERENCE", "DESPATCHED"}}));
  EXPECT_EQ(alertOf(refused.body),
            "This job has been allocated to a driver: it can no longer be changed here.");
  {
    db::Work work;
    std::string_view why;
    ASSERT_EQ(jobrules::giveBackUnreachable(work, no, 7, why), jobrules::GiveBack::GivenBack) << why;
    ASSERT_TRUE(work.finish());
  }
  b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
  auto changed = b.post("/UpdateINV", with(goodBooking(), {{"INV:REFERENCE", "GIVEN BACK"}}));
  EXPECT_EQ(changed.status, 303) << alertOf(changed.body);
  EXPECT_EQ(jobText("SELECT CONCAT_WS('|', REFERENCE, JOB_CLASS, PRE_ALLOCATED_DRIVER, (SELECT COUNT(*) FROM "
                    "inv_driv d WHERE d.JOB_NO = i.JOB_NO)) FROM inv i WHERE JOB_NO = ?",
                    {job}),
            "GIVEN BACK|Unreachable|7|0");
}

TEST_F(BookingJobFormTest, AChangedJobIsPricedAgainUntilItIsDespatched) {
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  ASSERT_EQ(b.post("/UpdateINV", goodBooking()).status, 303);
  // The price as the office left it is worked out again from the job as changed.
  jobSql("UPDATE inv SET INV_CHG = 0, GST_AMT = 0, FUEL_SURCHARGE_AMT = 0 WHERE JOB_NO = ?", {job});
  b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
  auto changed = b.post("/UpdateINV", with(goodBooking(), {{"INV:REFERENCE", "CHANGED"}}));
  EXPECT_EQ(changed.status, 303) << alertOf(changed.body);
  EXPECT_EQ(jobText("SELECT CONCAT_WS('|', REFERENCE, INV_CHG, GST_AMT) FROM inv WHERE JOB_NO = ?", {job}),
            "CHANGED|55.00|5.50");
  // Despatched: no longer changed here, nor priced.
  jobSql("UPDATE inv SET DATE_DESPATCHED = ?, INV_CHG = 1 WHERE JOB_NO = ?", {Date::today().toSql(), job});
  b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
  auto refused = b.post("/UpdateINV", with(goodBooking(), {{"INV:REFERENCE", "LATE"}}));
  EXPECT_EQ(alertOf(refused.body),
            "This job has been allocated to a driver: it can no longer be changed here.");
  EXPECT_EQ(jobText("SELECT CONCAT_WS('|', REFERENCE, INV_CHG) FROM inv WHERE JOB_NO = ?", {job}),
            "CHANGED|1.00");
  // Held by a driver line without a despatch stamp (as the desktop's driver-line form
  // leaves it): despatched all the same.
  jobSql("UPDATE inv SET DATE_DESPATCHED = NULL WHERE JOB_NO = ?", {job});
  jobSql("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG) VALUES (?, 7, '')", {job});
  b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
  auto held = b.post("/UpdateINV", with(goodBooking(), {{"INV:REFERENCE", "HELD"}}));
  EXPECT_EQ(alertOf(held.body), "This job has been allocated to a driver: it can no longer be changed here.");
  EXPECT_EQ(jobText("SELECT CONCAT_WS('|', REFERENCE, INV_CHG) FROM inv WHERE JOB_NO = ?", {job}),
            "CHANGED|1.00");
  jobSql("DELETE FROM inv_driv WHERE JOB_NO = ?", {job});
  // Billed without a despatch stamp (by the invoice run, or by the period end alone):
  // neither changed nor priced again.
  for (const char* billed : {"DATE_BILLED = CURDATE(), INVOICE_BILLED = 3", "STATUS = 'B'"}) {
    jobSql(
        "UPDATE inv SET DATE_DESPATCHED = NULL, DATE_BILLED = NULL, INVOICE_BILLED = 0, STATUS = '', "
        "INV_CHG = 55 WHERE JOB_NO = ?",
        {job});
    b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
    jobSql("UPDATE inv SET " + std::string(billed) + " WHERE JOB_NO = ?", {job});
    jobSql("UPDATE rates SET BASIC_CHG = 68");
    auto late = b.post("/UpdateINV", with(goodBooking(), {{"INV:REFERENCE", "AFTER BILLING"}}));
    EXPECT_EQ(alertOf(late.body), "The job has been billed: it can no longer be changed.") << billed;
    EXPECT_EQ(jobText("SELECT CONCAT_WS('|', REFERENCE, INV_CHG) FROM inv WHERE JOB_NO = ?", {job}),
              "CHANGED|55.00")
        << billed;
  }
}

}  // namespace

namespace {

TEST_F(BookingJobFormTest, ALegAddedToAStoredJobIsPricedAgainUntilTheJobIsDespatched) {
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  ASSERT_EQ(b.post("/UpdateINV", goodBooking()).status, 303);
  // An extra leg from the delivery suburb back to ALPHA at the same flat rate: 100.00 of
  // legs, 10.00 fuel, 110.00 charged, 11.00 GST.
  jobSql(
      "INSERT INTO inv_foj (ID, JOB_NO, POSITION, TO_LOC, TO_ACTION, SERVICE, ITEMS, WEIGHT) VALUES "
      "(1, ?, 3, 'ALPHA', 'P', 'STD', 1, 1)",
      {job});
  EXPECT_TRUE(booking::repriceBooking(static_cast<std::uint32_t>(std::stoul(job))));
  EXPECT_EQ(
      jobText("SELECT CONCAT_WS('|', INV_CHG, FUEL_SURCHARGE_AMT, GST_AMT) FROM inv WHERE JOB_NO = ?", {job}),
      "110.00|10.00|11.00");
  EXPECT_EQ(jobText("SELECT LEG_CHG FROM inv_foj WHERE ID = 1"), "50.00");
  jobSql("UPDATE inv SET DATE_DESPATCHED = ? WHERE JOB_NO = ?", {Date::today().toSql(), job});
  jobSql("DELETE FROM inv_foj");
  EXPECT_TRUE(booking::repriceBooking(static_cast<std::uint32_t>(std::stoul(job))));
  EXPECT_EQ(jobText("SELECT INV_CHG FROM inv WHERE JOB_NO = ?", {job}), "110.00")
      << "a despatched job keeps its price";
  EXPECT_FALSE(booking::repriceBooking(999999));
}

// A leg added, changed or deleted through the list inside the form prices the job again;
// the list's refresh after the dialog carries the job's figures as now stored, which take
// the place of those above the form. A booking not saved yet shows none.
TEST_F(BookingJobFormTest, AListChangeThatPricesTheJobAgainBringsItsFiguresAboveTheForm) {
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  ASSERT_EQ(b.post("/UpdateINV", goodBooking()).status, 303);
  const auto total = [](const std::string& body) {
    static const std::regex re("id=\"bookedjob_total\">([^<]*)<");
    std::smatch m;
    return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(no total)");
  };
  auto page = b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
  EXPECT_EQ(total(page.body), "$60.50");
  const std::string form = b.form;
  // A leg from the delivery suburb back to ALPHA at the job's flat rate: 110.00 and 11.00.
  b.get("/UpdateINV_FOJ?Insert_btn=Insert&_popup_=1&LinesOfForm=" + form);
  auto added = b.post("/UpdateINV_FOJ", {{"FOJ:TO_LOC", "ALPHA"},
                                         {"FOJ:TO_DET1", "Back to base"},
                                         {"FOJ:TO_ACTION", "P"},
                                         {"LinesOfForm", form},
                                         {"_popup_", "1"},
                                         {"save_btn", "1"}});
  ASSERT_TRUE(has(added.body, "vok-popup-done")) << added.body.substr(0, 800);
  const std::string leg = jobText("SELECT ID FROM inv_foj WHERE JOB_NO = ?", {job});
  auto refreshed = b.part("/browseinv_foj_refresh", {{"LinesOfForm", form}});
  EXPECT_TRUE(has(refreshed.body, "Back to base"));
  EXPECT_EQ(total(refreshed.body), "$121.00");
  // A changed row's cells carry them too; a row the list does not hold asks for nothing.
  jobSql("UPDATE rates SET BASIC_CHG = 60");
  b.get("/UpdateINV_FOJ?Change_btn=Change&_popup_=1&FOJ:ID=" + leg + "&LinesOfForm=" + form);
  auto changed = b.post(
      "/UpdateINV_FOJ",
      {{"FOJ:TO_DET1", "Back to the yard"}, {"LinesOfForm", form}, {"_popup_", "1"}, {"save_btn", "1"}});
  ASSERT_TRUE(has(changed.body, "vok-popup-done")) << changed.body.substr(0, 800);
  auto row = b.part("/browseinv_foj_row", {{"FOJ:ID", leg}, {"LinesOfForm", form}});
  EXPECT_TRUE(has(row.body, "Back to the yard"));
  EXPECT_EQ(total(row.body), "$145.20");
  EXPECT_EQ(b.part("/browseinv_foj_row", {{"FOJ:ID", "999"}, {"LinesOfForm", form}}).body, "");
  // Deleted: back to the job alone at the new rate.
  b.get("/BrowseINV_FOJ?LinesOfForm=" + form);
  auto deleted = b.post("/UpdateINV_FOJ",
                        {{"Delete_btn", "1"}, {"FOJ:ID", leg}, {"LinesOfForm", form}, {"_popup_", "1"}});
  ASSERT_TRUE(has(deleted.body, "vok-popup-done")) << deleted.body.substr(0, 800);
  EXPECT_EQ(total(b.part("/browseinv_foj_refresh", {{"LinesOfForm", form}}).body), "$72.60");
  // A new booking: no row, no figures.
  openNew(b);
  EXPECT_EQ(total(b.part("/browseinv_foj_refresh", {{"LinesOfForm", b.form}}).body), "(no total)");
}

}  // namespace

namespace {

// The legs, containers and documents under a number, as "legs|containers|documents".
std::string linesUnder(const std::string& job, const std::string& folder) {
  int files = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(job + "_", 0) == 0) ++files;
  return jobText("SELECT COUNT(*) FROM inv_foj WHERE JOB_NO = ?", {job}) + "|" +
         jobText("SELECT COUNT(*) FROM inv_cont WHERE JOB_NO = ?", {job}) + "|" + std::to_string(files);
}

// A leg, a container and a document under `job`, as the leg and container forms and an
// upload leave them.
void linesFor(const std::string& job, int id, const std::string& folder) {
  jobSql("INSERT INTO inv_foj (ID, JOB_NO, POSITION, TO_LOC, TO_ACTION) VALUES (?, ?, 3, 'BRAVO', 'P')",
         {id, job});
  jobSql("INSERT INTO inv_cont (ID, JOB_NO, POSITION, CONTAINER_NO) VALUES (?, ?, 1, 'CONT')", {id, job});
  std::ofstream(folder + "/" + job + "_doc.txt") << "d";
}

TEST_F(BookingJobFormTest, ALogoutGivesTheOpenBookingsNumberBackWithNothingLeftUnderIt) {
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  ASSERT_EQ(job, "1");
  linesFor(job, 1, docs());
  std::ofstream(docs() + "/10_other.txt") << "y";  // job 10's, not job 1's
  auto out = b.post("/IndexPage", {{"Logout_btn", "yes"}});
  EXPECT_EQ(out.status, 303);
  EXPECT_EQ(jobText("SELECT GROUP_CONCAT(UNUSED_NUMBER) FROM unused_num_pool WHERE COUNTER_NAME = 'INV'"),
            "1");
  EXPECT_EQ(linesUnder(job, docs()), "0|0|0");
  EXPECT_TRUE(fs::exists(docs() + "/10_other.txt"));
  // The next booking of anyone takes it.
  Browser other = browser();
  logIn(other);
  EXPECT_EQ(openNew(other), "1");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM unused_num_pool"), "0");
  // A login over a session with a booking open starts it over: the number is given back.
  linesFor("1", 2, docs());
  logIn(other);
  EXPECT_EQ(jobText("SELECT GROUP_CONCAT(UNUSED_NUMBER) FROM unused_num_pool"), "1");
  EXPECT_EQ(linesUnder("1", docs()), "0|0|0");
}

TEST_F(BookingJobFormTest, SessionsThatDiedWhileTheServerWasDownGiveTheirBookingsBackAtItsStart) {
  Browser left = browser();
  logIn(left);
  const std::string abandoned = openNew(left);
  linesFor(abandoned, 1, docs());
  Browser saver = browser();
  logIn(saver);
  const std::string saved = openNew(saver);
  ASSERT_EQ(saver.post("/UpdateINV", goodBooking()).status, 303);
  linesFor(saved, 2, docs());
  // A live session's booking stays with it.
  Browser busy = browser();
  logIn(busy);
  const std::string open = openNew(busy);
  // Both die (idle past the expiry); another portal's dead session is not this portal's to sweep.
  jobSql("UPDATE websession SET LAST_SEEN = LAST_SEEN - 8000 WHERE SID_HASH <> ?",
         {web::WebSessionStore::hashOf(busy.cookie)});
  jobSql(
      "INSERT INTO websession (SID_HASH, PORTAL, CSRF_TOKEN, LOGGED_IN, CREATED, LAST_SEEN, SESSION_VALUES) "
      "VALUES ('other', 'client', 't', 'Y', UNIX_TIMESTAMP() - 9000, UNIX_TIMESTAMP() - 9000, '')");
  // The server started again sweeps at once.
  web::SiteSettings s = booking::bookingSite();
  s.port = 0;
  web::PortalServer restarted(s, booking::bookingRoutes());
  ASSERT_TRUE(restarted.start()) << restarted.problem();
  for (int i = 0; i < 100 && jobText("SELECT COUNT(*) FROM unused_num_pool") == "0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  restarted.stop();
  EXPECT_EQ(jobText("SELECT GROUP_CONCAT(UNUSED_NUMBER) FROM unused_num_pool"), abandoned);
  EXPECT_EQ(linesUnder(abandoned, docs()), "0|0|0");
  EXPECT_EQ(linesUnder(saved, docs()), "1|1|1") << "a saved job is never touched";
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv WHERE JOB_NO = ?", {saved}), "1");
  EXPECT_EQ(jobText("SELECT GROUP_CONCAT(PORTAL ORDER BY PORTAL) FROM websession"), "booking,client");
  ASSERT_EQ(busy.post("/UpdateINV", goodBooking()).status, 303) << "the live booking goes on";
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv WHERE JOB_NO = ?", {open}), "1");
  // A session whose booking was saved under its number gives nothing back.
  web::NamedValues ended;
  ended.set("UpdateINV:NewJob", saved);
  booking::giveEndedSessionBooking(ended, s);
  EXPECT_EQ(linesUnder(saved, docs()), "1|1|1");
  EXPECT_EQ(jobText("SELECT GROUP_CONCAT(UNUSED_NUMBER) FROM unused_num_pool"), abandoned);
}

}  // namespace

namespace {

// The portal deletes the account's job unless a driver line holds it (the site's own
// alert) or its pick-up or delivery is recorded (the stage's words); in accounts and
// billed jobs stay.
// A deleted job leaves no rows under its number and goes among the cancelled jobs; the
// delete does nothing further: its documents stay in the account's folder.
TEST_F(BookingJobFormTest, DeleteTakesTheOwnJobWithItsLinesAndRefusesAnotherAccountsOrADriversJob) {
  constexpr const char* kDriverRow = "Unable to Delete, Child records exist in table INV_DRIV";
  constexpr const char* kDelivered =
      "The delivery of this job has been recorded already and cannot be changed here.";
  constexpr const char* kPickedUp = "This job has been picked up: it can no longer be changed here.";
  constexpr const char* kAccounts = "The job has been moved to accounts: it can no longer be changed here.";
  constexpr const char* kBilled = "The job has been billed: it can no longer be changed.";
  jobSql(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, REFERENCE, SERVICE, JOB_SOURCE, TO_ACTION) VALUES "
      "(600, 'HT1', '2025-01-02', 'MINE', 'STD', 'Local', 'D'), "
      "(500, 'OT1', '2025-01-02', 'THEIRS', 'STD', 'Local', 'D')");
  linesFor("600", 1, docs());
  linesFor("500", 3, docs());
  std::ofstream(docs() + "/6000_other.txt") << "z";  // job 6000's
  // A second leg and container of the own job, and its pack.
  jobSql("INSERT INTO inv_foj (ID, JOB_NO, POSITION, TO_LOC, TO_ACTION) VALUES (9, 600, 4, 'ALPHA', 'D')");
  jobSql("INSERT INTO inv_cont (ID, JOB_NO, POSITION, CONTAINER_NO) VALUES (9, 600, 2, 'CONT-2')");
  jobSql("INSERT INTO inv_packid (JOB_NO, PACK_ID, ITEMS) VALUES (600, 'PACK-600', 1)");
  // What the office added to it: an extra charge, a note and an audit row.
  jobSql("INSERT INTO inv_addc (JOB_NO, LINE_NO, DESCRIPTION) VALUES (600, 1, 'TAILGATE')");
  jobSql("INSERT INTO inv_notes (JOB_NO, NOTES) VALUES (600, 'Call first')");
  jobSql("INSERT INTO inv_audit (JOB_NO, FIELD_CHANGED) VALUES (600, 'Reference')");
  Browser b = browser();
  logIn(b);
  b.get("/BrowseINV");  // the page the delete is asked from (its token)
  // The own job at each stage (by a hand-made Delete post where the list offers none).
  const struct {
    int job;
    const char* office;  // what the office did with it
    bool driverLine;
    const char* refusal;  // nullptr: deleted
  } stages[] = {
      {601, "", true, kDriverRow},
      {602, "STATUS = 'Q'", true, kDriverRow},
      {603, "DATE_DESPATCHED = CURDATE(), TIME_DESPATCHED = '08:00:00'", false, nullptr},
      {604, "DATE_PICKED_UP = CURDATE()", false, kPickedUp},
      {605, "STATUS = 'Q'", false, nullptr},
      {610, "AGENT_CODE = 'AGT1', DATE_DELIVERED = CURDATE()", false, kDelivered},
      {611, "STATUS = 'A'", false, kAccounts},
      {612, "DATE_BILLED = CURDATE(), INVOICE_BILLED = 2", false, kBilled},
      {613, "DATE_DELIVERED = CURDATE()", true, kDriverRow},
      {614, "STATUS = 'A'", true, kAccounts},
  };
  for (const auto& st : stages) {
    const std::string job = std::to_string(st.job);
    jobSql(
        "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, SERVICE, JOB_SOURCE, TO_ACTION) VALUES (?, 'HT1', "
        "'2025-01-02', 'STD', 'Local', 'D')",
        {st.job});
    if (*st.office) jobSql("UPDATE inv SET " + std::string(st.office) + " WHERE JOB_NO = ?", {st.job});
    if (st.driverLine)
      jobSql("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG) VALUES (?, 7, 'ABC')", {st.job});
    linesFor(job, st.job, docs());
    jobSql("INSERT INTO inv_packid (JOB_NO, PACK_ID, ITEMS) VALUES (?, 'KEPT', 1)", {st.job});
    auto asked = b.post("/UpdateINV", {{"Delete_btn", "1"}, {"INV:JOB_NO", job}});
    if (!st.refusal) {
      EXPECT_EQ(asked.status, 303) << job << " " << alertOf(asked.body);
      EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv WHERE JOB_NO = ?", {st.job}), "0") << job;
      EXPECT_EQ(linesUnder(job, docs()), "0|0|1") << job << ": its document stays";
      continue;
    }
    EXPECT_EQ(asked.status, 200) << job;
    EXPECT_EQ(alertOf(asked.body), st.refusal) << job;
    EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv WHERE JOB_NO = ?", {st.job}), "1") << job;
    EXPECT_EQ(linesUnder(job, docs()), "1|1|1") << job;
    EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv_packid WHERE JOB_NO = ?", {st.job}), "1") << job;
  }
  // Another account's job: not found, nothing written.
  auto theirs = b.post("/UpdateINV", {{"Delete_btn", "1"}, {"INV:JOB_NO", "500"}});
  EXPECT_EQ(theirs.status, 404);
  EXPECT_EQ(theirs.body, "Record not found");
  EXPECT_EQ(jobText("SELECT REFERENCE FROM inv WHERE JOB_NO = 500"), "THEIRS");
  EXPECT_EQ(linesUnder("500", docs()), "1|1|1");
  // The own job goes with its legs, containers and a row of every other table of the job's
  // own rows; its documents stay; the job list follows.
  test::putRowInEveryJobTable(600);
  auto mine = b.post("/UpdateINV", {{"Delete_btn", "1"}, {"INV:JOB_NO", "600"}});
  EXPECT_EQ(mine.status, 303) << mine.body;
  EXPECT_EQ(mine.location, "BrowseINV");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv WHERE JOB_NO = 600"), "0");
  EXPECT_EQ(linesUnder("600", docs()), "0|0|1");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv_packid WHERE JOB_NO = 600"), "0");
  EXPECT_EQ(
      jobText(
          "SELECT CONCAT((SELECT COUNT(*) FROM inv_addc WHERE JOB_NO = 600), '/', (SELECT COUNT(*) "
          "FROM inv_notes WHERE JOB_NO = 600), '/', (SELECT COUNT(*) FROM inv_audit WHERE JOB_NO = 600))"),
      "0/0/0");
  EXPECT_EQ(test::jobTablesHolding(600), "");
  // Each deleted job is kept among the cancelled jobs, as the office's cancel keeps one: who
  // and why. None of the jobs refused above is.
  EXPECT_EQ(jobText("SELECT GROUP_CONCAT(JOB_NO ORDER BY JOB_NO) FROM inv_can"), "600,603,605");
  EXPECT_EQ(jobText("SELECT CONCAT_WS('|', JOB_NO, CLIENT_CODE, REFERENCE, CANCELLED_BY, "
                    "REASON_FOR_CANCELLATION) FROM inv_can WHERE JOB_NO = 600"),
            "600|HT1|MINE|clerk|Deleted by the client on the booking portal");
  EXPECT_TRUE(fs::exists(docs() + "/6000_other.txt"));
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM unused_num_pool"), "0") << "a saved job's number is never reused";
  // Without the session's token nothing is deleted.
  auto forged = b.post("/UpdateINV", {{"Delete_btn", "1"}, {"INV:JOB_NO", "601"}}, false);
  EXPECT_EQ(forged.status, 403);
}

// A delete waiting on the job's lock while the office's driver-line form commits a line
// under it sees that line once it has the lock: refused, and the job stays with its line.
TEST_F(BookingJobFormTest, ADeleteWaitingWhileTheOfficeGivesTheJobADriverIsRefused) {
  jobSql(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, REFERENCE, SERVICE, JOB_SOURCE, TO_ACTION) VALUES "
      "(620, 'HT1', '2025-01-02', 'RACED', 'STD', 'Local', 'D')");
  Browser b = browser();
  logIn(b);
  b.get("/BrowseINV");
  const auto asked = test::whileTheOfficeAddsADriverLine<Browser::Reply>(620, 4, [&] {
    return b.post("/UpdateINV", {{"Delete_btn", "1"}, {"INV:JOB_NO", "620"}});
  });
  EXPECT_EQ(asked.status, 200);
  EXPECT_EQ(alertOf(asked.body), "Unable to Delete, Child records exist in table INV_DRIV");
  EXPECT_EQ(jobText("SELECT CONCAT_WS('|', REFERENCE, (SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = 620)) "
                    "FROM inv WHERE JOB_NO = 620"),
            "RACED|1");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv_can"), "0");
}

// A delete the database does not commit (its connection lost just before the COMMIT)
// keeps the job whole: its legs, containers and cancellation record are undone with it.
TEST_F(BookingJobFormTest, ADeleteThatIsNotCommittedKeepsTheJobWhole) {
  jobSql(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, REFERENCE, SERVICE, JOB_SOURCE, TO_ACTION) VALUES "
      "(600, 'HT1', '2025-01-02', 'MINE', 'STD', 'Local', 'D')");
  linesFor("600", 1, docs());
  Browser b = browser();
  logIn(b);
  b.get("/BrowseINV");
  // Seen from inside the delete's own transaction, once its row is gone and before its
  // COMMIT: its connection is killed there.
  std::atomic<int> cut{0};
  db::setCommitWatchForTests([&cut](db::Connection& deleting, bool sent) {
    if (sent) return false;
    long long connection = 0;
    {
      db::Statement mine(deleting);
      if (!mine.run("SELECT (SELECT COUNT(*) FROM inv WHERE JOB_NO = 600), CONNECTION_ID()") || !mine.fetch())
        return false;
      const bool gone = mine.integer(1).value_or(1) == 0;
      connection = mine.integer(2).value_or(0);
      mine.closeCursor();
      if (!gone) return false;
    }
    db::Connection admin;
    if (admin.connect(db::Connection::defaultConnectionString()) &&
        admin.execute("KILL CONNECTION " + std::to_string(connection)))
      ++cut;
    return false;
  });
  auto refused = b.post("/UpdateINV", {{"Delete_btn", "1"}, {"INV:JOB_NO", "600"}});
  db::setCommitWatchForTests(nullptr);
  EXPECT_EQ(cut.load(), 1);
  EXPECT_EQ(refused.status, 200);
  // Told as the lost connection it was, not as a delete the job refused.
  EXPECT_EQ(alertOf(refused.body),
            "The connection to the database server was lost as the work was being committed; whether the "
            "server saved it could not be found out.");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv WHERE JOB_NO = 600"), "1");
  EXPECT_EQ(linesUnder("600", docs()), "1|1|1") << "the legs, the container and the document stay";
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv_can"), "0");
  // Asked again with nothing in the way, the job goes with its lines; its document stays.
  auto deleted = b.post("/UpdateINV", {{"Delete_btn", "1"}, {"INV:JOB_NO", "600"}});
  EXPECT_EQ(deleted.status, 303) << alertOf(deleted.body);
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv WHERE JOB_NO = 600"), "0");
  EXPECT_EQ(linesUnder("600", docs()), "0|0|1");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv_can"), "1");
}

// A booking keeps the account it was opened under: another account chosen in a second tab
// meanwhile refuses its save, which stores nothing; with the account chosen back it saves
// under it.
TEST_F(BookingJobFormTest, ABookingOpenedUnderOneAccountIsNotSavedAfterAnotherIsChosen) {
  jobSql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (21, 2, 'OT1')");
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  const std::string first = b.form;
  const auto choose = [&](const std::string& account) {
    b.get("/GetAccount");
    auto chosen = b.post("/GetAccount", {{"CURRENT_CLIENT_CODE", account}, {"save_btn", "1"}});
    EXPECT_EQ(chosen.status, 303) << alertOf(chosen.body);
  };
  choose("OT1");
  auto refused = b.post("/UpdateINV", with(goodBooking(), {{"FormState", first}}));
  EXPECT_EQ(refused.status, 200);
  EXPECT_EQ(alertOf(refused.body), web::escapeHtml(portal::accountChangedText("HT1", "OT1")));
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv"), "0");
  choose("HT1");
  auto saved = b.post("/UpdateINV", with(goodBooking(), {{"FormState", first}}));
  EXPECT_EQ(saved.status, 303) << alertOf(saved.body);
  EXPECT_EQ(jobText("SELECT CLIENT_CODE FROM inv WHERE JOB_NO = ?", {job}), "HT1");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv"), "1");
}

// The address look-up opened from a booking lists the addresses of the account the
// booking was opened under, also after another account was chosen in a second tab, and
// the row chosen there fills the booking.
TEST_F(BookingJobFormTest, TheAddressLookUpListsTheAddressesOfTheAccountTheBookingWasOpenedUnder) {
  jobSql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (21, 2, 'OT1')");
  Browser b = browser();
  logIn(b);
  openNew(b);
  const std::string form = b.form;
  b.get("/GetAccount");
  ASSERT_EQ(b.post("/GetAccount", {{"CURRENT_CLIENT_CODE", "OT1"}, {"save_btn", "1"}}).status, 303);
  auto open = b.post("/UpdateINV", {{"_lookup_", "PU_ADDR_CODE"}, {"FormState", form}});
  ASSERT_EQ(open.status, 303);
  auto list = b.get("/" + open.location);
  EXPECT_NE(list.body.find("Harbour depot"), std::string::npos) << list.body.substr(0, 3000);
  EXPECT_EQ(list.body.find("Other yard"), std::string::npos);
  auto chosen =
      b.post("/UpdateINV", {{"LookupField", "PU_ADDR_CODE"}, {"_lookupvalue", "1"}, {"FormState", form}});
  ASSERT_EQ(chosen.status, 303);
  EXPECT_EQ(inputValue(b.get("/UpdateINV?FormState=" + form).body, "INV:FR_DET1"), "Harbour depot");
}

// The files sent with a refused new booking are in the folder of the account it was
// opened under; given back after the session chose another account (by Cancel, by another
// new booking, by the session's end), they leave that folder and the other account's is
// not touched: the next booking of the first account under the number lists none of them.
TEST_F(BookingJobFormTest, AGivenBackBookingsFilesLeaveTheFolderOfTheAccountItWasOpenedUnder) {
  jobSql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (21, 2, 'OT1')");
  jobSql("UPDATE custfile SET DOC_DIRECTORY = 'X:\\\\Clients\\\\OT1' WHERE CLIENT_CODE = 'OT1'");
  const std::string others = (folder_ / "docs" / "OT1").string();
  fs::create_directories(others);
  for (const char* road : {"cancel", "another new booking", "logout"}) {
    Browser b = browser();
    logIn(b);
    const std::string job = openNew(b);
    const std::string form = b.form;
    auto refused = postFiles(b, with(goodBooking(), {{"INV:WEIGHT", ""}}), {{"label.txt", "label"}});
    ASSERT_EQ(alertOf(refused.body), "Total Weight (in Kgs) Required") << road;
    ASSERT_TRUE(fs::exists(docs() + "/" + job + "_label.txt")) << road;
    std::ofstream(others + "/" + job + "_theirs.txt") << "the other account's";
    b.get("/GetAccount");
    ASSERT_EQ(b.post("/GetAccount", {{"CURRENT_CLIENT_CODE", "OT1"}, {"save_btn", "1"}}).status, 303) << road;
    const std::string given(road);
    if (given == "cancel") {
      EXPECT_EQ(b.post("/UpdateINV", {{"cancel_btn", "1"}, {"FormState", form}}).status, 303);
    } else if (given == "another new booking") {
      EXPECT_EQ(openNew(b), job) << "the number given back is the lowest in the pool";
    } else {
      EXPECT_EQ(b.post("/IndexPage", {{"Logout_btn", "yes"}}).status, 303);
    }
    EXPECT_FALSE(fs::exists(docs() + "/" + job + "_label.txt")) << road;
    EXPECT_TRUE(fs::exists(others + "/" + job + "_theirs.txt")) << road;
    if (given == "another new booking") {
      fs::remove(others + "/" + job + "_theirs.txt");  // now the other account's booking's number
      b.post("/UpdateINV", {{"cancel_btn", "1"}});
    }
    EXPECT_EQ(jobText("SELECT GROUP_CONCAT(UNUSED_NUMBER) FROM unused_num_pool"), job) << road;
    // The account's next booking, another clerk's, takes the number with nothing under it.
    Browser next = browser();
    logIn(next, "plain");
    EXPECT_EQ(openNew(next), job) << road;
    const std::string drawn = next.get("/UpdateINV?FormState=" + next.form).body;
    EXPECT_TRUE(has(drawn, "name=\"DOC_LIST\"")) << road;
    EXPECT_FALSE(has(drawn, job + "_label.txt")) << road;
    next.post("/UpdateINV", {{"cancel_btn", "1"}});
    fs::remove(others + "/" + job + "_theirs.txt");
  }
}

TEST_F(BookingJobFormTest, AJobsDocumentDownloadsOnlyByItsListedNameForTheSessionsOwnJob) {
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  ASSERT_EQ(job, "1");
  ASSERT_EQ(
      postFiles(b, goodBooking(), {{"C:\\My Docs\\note.txt", "second"}, {"odd;na me#1.txt", "w"}}).status,
      303);
  std::ofstream(docs() + "/10_other.txt") << "job 10's";
  std::ofstream(docs() + "/1x.txt") << "no job's";
  std::ofstream(docs() + "/500_theirs.txt") << "another account's job";
  std::ofstream(folder_ / "docs" / "1_outside.txt") << "beside the folder";
  jobSql(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, SERVICE, JOB_SOURCE, TO_ACTION) VALUES "
      "(500, 'OT1', '2025-01-02', 'STD', 'Local', 'D')");
  auto view = b.get("/UpdateINV?View_btn=View&INV:JOB_NO=1");
  const std::string viewed = b.form;
  const std::string at = "/JobDocument?FormState=" + viewed + "&name=";
  EXPECT_TRUE(has(
      view.body, "href=\"JobDocument?FormState=" + viewed + "&amp;name=1_note.txt\" download>1_note.txt</a>"))
      << view.body;
  auto got = b.get(at + "1_note.txt");
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, "second");
  EXPECT_EQ(got.headers.find("Content-Type")->second, "application/octet-stream");
  EXPECT_EQ(got.headers.find("Content-Disposition")->second, "attachment; filename=\"1_note.txt\"");
  auto odd = b.get(at + web::urlEncode("1_odd;na me#1.txt"));
  EXPECT_EQ(odd.body, "w");
  EXPECT_EQ(odd.headers.find("Content-Disposition")->second, "attachment; filename=\"1_odd_na_me_1.txt\"");
  for (const char* refused : {"10_other.txt", "1x.txt", "500_theirs.txt", "../1_outside.txt", "..",
                              "1_note.txt/", "%2e%2e%2f1_outside.txt", "HT1/1_note.txt", ""}) {
    auto r = b.get(at + refused);
    EXPECT_EQ(r.status, 404) << refused;
    EXPECT_EQ(r.body, "Record not found") << refused;
  }
  // Another account's job opens no form: its documents stay out of reach by any form.
  b.get("/UpdateINV?View_btn=View&INV:JOB_NO=500");
  EXPECT_EQ(b.form, viewed);
  EXPECT_EQ(b.get(at + "500_theirs.txt").status, 404);
  EXPECT_EQ(b.get(at + "1_note.txt").body, "second");
  // Without a form, or with a form id the session does not hold: nothing.
  EXPECT_EQ(b.get("/JobDocument?name=1_note.txt").status, 404);
  EXPECT_EQ(b.get("/JobDocument?FormState=" + std::string(viewed.size(), '0') + "&name=1_note.txt").status,
            404);
  // Without a login: the login page, never the file.
  Browser anonymous = browser();
  auto anon = anonymous.get(at + "1_note.txt");
  EXPECT_FALSE(has(anon.body, "second"));
  EXPECT_EQ(booking::downloadName("a\r\nb\\c/d\"e.pdf"), "a__b_c_d_e.pdf");
}

// A row id a look-up list sends back is read whole: one past 32 bits names no row, never
// the row it would wrap round to (4294967297 is not row 1).
TEST_F(BookingJobFormTest, ALookUpsRowIdIsNeverCutTo32Bits) {
  Browser b = browser();
  logIn(b);
  openNew(b);
  const std::string form = b.form;
  const std::string pastLimit = std::to_string((1ULL << 32) + 1);
  struct Case {
    const char* field;  // the field whose look-up sends the key back
    std::string key;
    const char* shownIn;  // the field the row fills
    const char* shown;    // what it shows after ("": nothing taken)
  } cases[] = {
      {"INV:FR_LOC", pastLimit, "INV:FR_LOC", ""},     {"PU_ADDR_CODE", pastLimit, "INV:FR_DET1", ""},
      {"INV:FR_LOC", "99999999999", "INV:FR_LOC", ""},  // eleven digits
      {"INV:TO_LOC", "2", "INV:TO_LOC", "BRAVO"},      {"PU_ADDR_CODE", "1", "INV:FR_DET1", "Harbour depot"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(b.post("/UpdateINV", {{"_lookup_", c.field}}).status, 303) << c.field;
    auto back = b.post("/UpdateINV", {{"LookupField", c.field}, {"_lookupvalue", c.key}});
    EXPECT_EQ(back.status, 303) << c.field << " " << c.key;
    auto page = b.get("/UpdateINV?FormState=" + form);
    EXPECT_EQ(inputValue(page.body, c.shownIn), c.shown) << c.field << " " << c.key;
  }
}

// A row chosen in a look-up list comes back into the form drawn again: a chosen address
// leaves its code input empty with the code as placeholder and comment, and the page
// goes on to the next field (after the delivery suburb to none). Drawn once only.
TEST_F(BookingJobFormTest, ARowChosenInALookUpListGoesOnToTheNextFieldOnce) {
  Browser b = browser();
  logIn(b);
  openNew(b);
  const std::string form = b.form;
  const auto placeholderOf = [](const std::string& body, const std::string& name) {
    const std::regex re("name=\"" + name + "\"[^>]*placeholder=\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(none)");
  };
  const auto commentOf = [](const std::string& body, const std::string& id) {
    const std::regex re("id=\"" + id + "_comment_div\"[^>]*>([^<]*)<");
    std::smatch m;
    return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(none)");
  };
  const auto focusOf = [](const std::string& body) {
    const std::regex re("name=\"([^\"]*)\"[^>]*data-focus=\"1\"");
    std::smatch m;
    return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(none)");
  };
  const std::string first = focusOf(b.get("/UpdateINV?FormState=" + form).body);
  ASSERT_NE(first, "(none)");
  struct Case {
    const char* field;
    const char* key;
    const char* code;  // the code input's placeholder and comment ("(none)": a suburb)
    const char* focus;
  } cases[] = {{"PU_ADDR_CODE", "1", "DEPOT", "DEL_ADDR_CODE"},
               {"DEL_ADDR_CODE", "1", "DEPOT", "INV:FR_DET1"},
               {"INV:FR_LOC", "2", "(none)", "INV:TO_LOC"},
               {"INV:TO_LOC", "1", "(none)", "(none)"}};
  for (const auto& c : cases) {
    ASSERT_EQ(b.post("/UpdateINV", {{"_lookup_", c.field}}).status, 303) << c.field;
    ASSERT_EQ(b.post("/UpdateINV", {{"LookupField", c.field}, {"_lookupvalue", c.key}}).status, 303)
        << c.field;
    const std::string id = "updateinv_" + web::lowerAscii(c.field);  // the two codes have no colon
    const std::string page = b.get("/UpdateINV?FormState=" + form).body;
    EXPECT_EQ(focusOf(page), c.focus) << c.field;
    if (std::string(c.code) != "(none)") {
      EXPECT_EQ(inputValue(page, c.field), "") << c.field;
      EXPECT_EQ(placeholderOf(page, c.field), c.code) << c.field;
      EXPECT_EQ(commentOf(page, id), c.code) << c.field;
    }
    // Drawn again, the form is as it always opens.
    const std::string again = b.get("/UpdateINV?FormState=" + form).body;
    EXPECT_EQ(focusOf(again), first) << c.field;
    EXPECT_EQ(placeholderOf(again, c.field), "(none)") << c.field;
  }
  // A row the session may not take tells nothing.
  ASSERT_EQ(b.post("/UpdateINV", {{"_lookup_", "PU_ADDR_CODE"}}).status, 303);
  ASSERT_EQ(b.post("/UpdateINV", {{"LookupField", "PU_ADDR_CODE"}, {"_lookupvalue", "2"}}).status, 303);
  const std::string refused = b.get("/UpdateINV?FormState=" + form).body;
  EXPECT_EQ(focusOf(refused), first);
  EXPECT_EQ(placeholderOf(refused, "PU_ADDR_CODE"), "(none)");
}

// Two tabs of one session, each viewing a job of the account: each tab's document list,
// its refresh and its downloads are of its own job, whichever tab opened a job last.
TEST_F(BookingJobFormTest, EachTabsDocumentListAndDownloadsAreOfItsOwnJob) {
  jobSql(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, SERVICE, JOB_SOURCE, TO_ACTION) VALUES "
      "(700, 'HT1', '2025-01-02', 'STD', 'Local', 'D'), (701, 'HT1', '2025-01-02', 'STD', 'Local', 'D'), "
      "(500, 'OT1', '2025-01-02', 'STD', 'Local', 'D')");
  std::ofstream(docs() + "/700_first.txt") << "first tab's";
  std::ofstream(docs() + "/701_second.txt") << "second tab's";
  std::ofstream(docs() + "/500_theirs.txt") << "another account's";
  Browser b = browser();
  logIn(b);
  b.get("/UpdateINV?View_btn=View&INV:JOB_NO=700");
  const std::string first = b.form;
  auto second = b.get("/UpdateINV?View_btn=View&INV:JOB_NO=701");  // the job opened last
  ASSERT_NE(b.form, first);
  EXPECT_TRUE(has(second.body, ">701_second.txt</a>"));
  EXPECT_FALSE(has(second.body, "700_first.txt"));
  const struct {
    std::string form;
    const char* own;
    const char* other;
    const char* content;
  } tabs[] = {{first, "700_first.txt", "701_second.txt", "first tab's"},
              {b.form, "701_second.txt", "700_first.txt", "second tab's"}};
  for (const auto& tab : tabs) {
    auto list = b.part("/updateinv_doclist_value", {{"FormState", tab.form}, {"event", "1"}});
    EXPECT_TRUE(has(list.body, std::string(">") + tab.own + "</textarea>")) << tab.own << list.body;
    EXPECT_TRUE(has(list.body, "href=\"JobDocument?FormState=" + tab.form + "&amp;name=" + tab.own + "\""));
    EXPECT_FALSE(has(list.body, tab.other)) << tab.own;
    const std::string at = "/JobDocument?FormState=" + tab.form + "&name=";
    auto own = b.get(at + tab.own);
    EXPECT_EQ(own.status, 200) << tab.own;
    EXPECT_EQ(own.body, tab.content);
    // The other tab's document, and another account's, by this tab's form: refused.
    for (const std::string& refused : {std::string(tab.other), std::string("500_theirs.txt")}) {
      auto r = b.get(at + refused);
      EXPECT_EQ(r.status, 404) << tab.own << " " << refused;
      EXPECT_EQ(r.body, "Record not found");
    }
  }
  // Another session cannot use this session's forms.
  Browser other = browser();
  logIn(other);
  EXPECT_EQ(other.get("/JobDocument?FormState=" + first + "&name=700_first.txt").status, 404);
  EXPECT_FALSE(has(other.part("/updateinv_doclist_value", {{"FormState", first}, {"event", "1"}}).body,
                   "700_first.txt"));
}

TEST_F(BookingJobFormTest, TheFormsValueAndTabRequestsFollowTheirEvents) {
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  const std::string form = b.form;
  auto value = [&](const std::string& part, httplib::Params v) {
    v.emplace("FormState", form);
    return b.part("/" + part, v);
  };
  // 257: nothing changes, nothing is sent.
  auto quiet = value("updateinv_inv__reference_value", {{"event", "257"}, {"Value", "IGNORED"}});
  EXPECT_EQ(quiet.body, "");
  // 1: the new value is checked, kept and drawn with its comment.
  auto typed = value("updateinv_inv__reference_value", {{"event", "1"}, {"Value", "TYPED-REF"}});
  EXPECT_TRUE(has(typed.body, "value=\"TYPED-REF\"")) << typed.body;
  EXPECT_TRUE(has(typed.body, "updateinv_inv__reference_comment_div"));
  // No event: the value division alone, as kept; 523: the value, then the comment.
  auto redraw = value("updateinv_inv__reference_value", {});
  EXPECT_TRUE(has(redraw.body, "value=\"TYPED-REF\""));
  EXPECT_FALSE(has(redraw.body, "updateinv_inv__reference_comment_div"));
  auto both = value("updateinv_inv__reference_value", {{"event", "523"}});
  EXPECT_LT(both.body.find("updateinv_inv__reference_value_div"),
            both.body.find("updateinv_inv__reference_comment_div"));
  // A failed check comes back marked, with its alert.
  auto bad = value("updateinv_inv__items_value", {{"event", "1"}, {"Value", "x"}});
  EXPECT_TRUE(has(bad.body, "formerror") || has(bad.body, "data-alert")) << bad.body;
  // A file input has no value request; the document list is drawn from the folder only.
  EXPECT_EQ(value("updateinv_file_name_value", {{"event", "1"}, {"Value", "C:\\fakepath\\x.txt"}}).body, "");
  std::ofstream(docs() + "/" + job + "_list.txt") << "l";
  auto list = value("updateinv_doclist_value", {{"event", "1"}, {"Value", "injected"}});
  EXPECT_TRUE(has(list.body, ">" + job + "_list.txt</textarea>")) << list.body;
  EXPECT_FALSE(has(list.body, "injected"));
  // A tab redraw; a tab the login does not have is nothing, nor are its fields.
  EXPECT_TRUE(has(value("updateinv_tab_1", {}).body, "INV:ITEMS"));
  EXPECT_TRUE(has(value("updateinv_tab_8", {}).body, "CREATE_QUOTE"));
  Browser p = browser();
  logIn(p, "plain");
  const std::string plainJob = openNew(p);
  const std::string plainForm = p.form;
  for (const char* part : {"updateinv_tab_8", "updateinv_tab_3", "updateinv_create_quote_value"}) {
    auto r = p.part(std::string("/") + part, {{"FormState", plainForm}, {"event", "1"}, {"Value", "Y"}});
    EXPECT_EQ(r.body, "") << part;
  }
  ASSERT_EQ(p.post("/UpdateINV", goodBooking()).status, 303);
  EXPECT_EQ(jobText("SELECT COALESCE(STATUS, '') FROM inv WHERE JOB_NO = ?", {plainJob}), "");
  // Without a login: nothing.
  Browser anonymous = browser();
  anonymous.get("/");
  auto anon = anonymous.part("/updateinv_tab_0", {});
  EXPECT_FALSE(has(anon.body, "INV:JOB_NO"));
}

}  // namespace

namespace {

// A file sent over a document of the same name of the job keeps both: the new one is
// stored under the next free numbered name, and the confirmation says so.
TEST_F(BookingJobFormTest, AnUploadOverADocumentOfTheSameNameKeepsBothAndSaysSo) {
  Browser b = browser();
  logIn(b);
  const std::string job = openNew(b);
  ASSERT_EQ(postFiles(b, goodBooking(), {{"note.txt", "first"}}).status, 303);
  const auto contentOf = [&](const std::string& name) {
    std::ifstream in(docs() + "/" + name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (const char* content : {"second", "third"}) {
    b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
    auto again = postFiles(b, goodBooking(), {{"C:\\Docs\\note.txt", content}});
    ASSERT_EQ(again.status, 303) << again.body;
  }
  EXPECT_EQ(contentOf(job + "_note.txt"), "first");
  EXPECT_EQ(contentOf(job + "_note (2).txt"), "second");
  EXPECT_EQ(contentOf(job + "_note (3).txt"), "third");
  auto confirmed = b.get("/ConfirmJob");
  EXPECT_TRUE(has(confirmed.body, web::escapeHtml("A document named " + job +
                                                  "_note.txt is already stored with this job: the file "
                                                  "note.txt was stored as " +
                                                  job + "_note (3).txt.")))
      << confirmed.body;
  // Two files of one name in one post: both kept.
  b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
  ASSERT_EQ(postFiles(b, goodBooking(), {{"pair.txt", "one"}, {"pair.txt", "two"}}).status, 303);
  EXPECT_EQ(contentOf(job + "_pair.txt") + "/" + contentOf(job + "_pair (2).txt"), "one/two");
}

// A document changes no field of its job: the files sent with a save are stored whether or
// not the save goes through, at every stage of a job of the account; a job that is gone
// takes none.
TEST_F(BookingJobFormTest, FilesSentWithASaveAreStoredWhetherOrNotTheSaveGoesThrough) {
  Browser b = browser();
  logIn(b);
  struct Case {
    const char* stage;                         // what the office did with the saved job
    std::map<std::string, std::string> typed;  // what the clerk changed with the file
    const char* refusal;                       // nullptr: saved
    bool stored;
  } cases[] = {
      {"STATUS = 'A'", {}, nullptr, true},
      {"DATE_BILLED = CURDATE(), INVOICE_BILLED = 5", {}, nullptr, true},
      {"DATE_DESPATCHED = CURDATE()",
       {{"INV:REFERENCE", "LATE CHANGE"}},
       "This job has been allocated to a driver: it can no longer be changed here.",
       true},
      {"STATUS = 'A'",
       {{"INV:REFERENCE", "LATE CHANGE"}},
       "The job has been moved to accounts: it can no longer be changed here.",
       true},
      {"", {{"INV:ITEMS", "0"}}, "Total Items must be a whole number from 1 to 9999.", true},
      {"gone", {}, "Record not found", false},
  };
  for (const auto& c : cases) {
    const std::string job = openNew(b);
    ASSERT_EQ(b.post("/UpdateINV", goodBooking()).status, 303) << c.stage;
    b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
    if (std::string(c.stage) == "gone")
      jobSql("DELETE FROM inv WHERE JOB_NO = ?", {job});
    else if (*c.stage)
      jobSql("UPDATE inv SET " + std::string(c.stage) + " WHERE JOB_NO = ?", {job});
    // The form as it was opened (its consignment number is the job's), with the changes.
    httplib::Params fields = with(with(goodBooking(), {{"INV:CON_NOTE", job}}), c.typed);
    auto saved = postFiles(b, fields, {{"pod scan.pdf", "scan of " + job}});
    if (c.refusal) {
      EXPECT_EQ(saved.status, 200) << c.stage;
      EXPECT_EQ(alertOf(saved.body), web::escapeHtml(c.refusal)) << c.stage;
      b.post("/UpdateINV", {{"cancel_btn", "1"}});
    } else {
      EXPECT_EQ(saved.status, 303) << c.stage << " " << alertOf(saved.body);
    }
    EXPECT_EQ(fs::exists(docs() + "/" + job + "_pod scan.pdf"), c.stored) << c.stage;
    if (std::string(c.stage) != "gone") {
      EXPECT_EQ(jobText("SELECT REFERENCE FROM inv WHERE JOB_NO = ?", {job}), "PO-1") << c.stage;
    }
  }
  // A new booking its checks refuse keeps the file under its number for the next try.
  const std::string job = openNew(b);
  auto refused = postFiles(b, with(goodBooking(), {{"INV:WEIGHT", ""}}), {{"label.txt", "label"}});
  EXPECT_EQ(alertOf(refused.body), "Total Weight (in Kgs) Required");
  EXPECT_TRUE(fs::exists(docs() + "/" + job + "_label.txt"));
  ASSERT_EQ(b.post("/UpdateINV", goodBooking()).status, 303);
  auto view = b.get("/UpdateINV?View_btn=View&INV:JOB_NO=" + job);
  EXPECT_TRUE(has(view.body, job + "_label.txt</textarea>")) << view.body;
}

// What was taken away counts from the next request: a login's account line, the booking
// right, a login at all for the service look-up; and a booking needs a client.
TEST_F(BookingJobFormTest, AccessTakenAwayCountsAtTheNextRequestAndABookingNeedsAClient) {
  jobSql("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 700)");
  // The account line of a logged-in clerk deleted: the session ends, nothing is booked.
  Browser b = browser();
  logIn(b);
  b.get("/UpdateINV?Insert_btn=Insert");
  jobSql("DELETE FROM webusera WHERE USER_ID = 21");
  auto list = b.get("/BrowseINV");
  EXPECT_TRUE(has(list.body, "LoginForm_frm")) << list.body.substr(0, 1500);
  auto late = b.post("/UpdateINV", goodBooking());
  EXPECT_TRUE(late.status == 403 || late.location == "LoginForm") << late.status << " " << late.location;
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv"), "0");
  EXPECT_EQ(jobText("SELECT GROUP_CONCAT(UNUSED_NUMBER) FROM unused_num_pool"), "701")
      << "the ended session's booking gives its number back";

  // Without the booking right: no menu item, no form, no save, no number taken.
  jobSql("UPDATE webuser SET JOB_BOOKING = 'N' WHERE USER_ID = 22");
  Browser plain = browser();
  logIn(plain, "plain");
  const auto menu = plain.get("/IndexPage");
  EXPECT_FALSE(has(menu.body, "UpdateINV?Insert_btn=Insert")) << menu.body.substr(0, 3000);
  EXPECT_TRUE(has(menu.body, "JobSelection"));
  auto form = plain.get("/UpdateINV?Insert_btn=Insert");
  EXPECT_EQ(form.status, 403);
  EXPECT_FALSE(has(form.body, "name=\"save_btn\""));
  EXPECT_EQ(plain.post("/UpdateINV", goodBooking()).status, 403);
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv"), "0");
  EXPECT_EQ(jobText("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'"), "701");
  // A job of the account is still looked at.
  jobSql(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, REFERENCE, SERVICE, JOB_SOURCE, TO_ACTION) VALUES "
      "(650, 'HT1', '2025-01-02', 'LOOKED AT', 'STD', 'Local', 'D')");
  EXPECT_TRUE(has(plain.get("/UpdateINV?View_btn=View&INV:JOB_NO=650").body, "LOOKED AT"));
  EXPECT_EQ(plain.post("/UpdateINV", {{"Delete_btn", "1"}, {"INV:JOB_NO", "650"}}).status, 403);
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv WHERE JOB_NO = 650"), "1");

  // The service look-up answers a login only.
  Browser nobody = browser();
  auto services = nobody.get("/SelectSERVICE");
  EXPECT_FALSE(has(services.body, ">STD<")) << services.body.substr(0, 1500);
  Browser clerk = browser();
  logIn(clerk, "plain");
  EXPECT_TRUE(has(clerk.get("/SelectSERVICE").body, ">STD<"));

  // An account without a client row books nothing (it would be priced at nothing).
  jobSql("UPDATE webuser SET JOB_BOOKING = 'Y' WHERE USER_ID = 22");
  jobSql("UPDATE webusera SET CLIENT_CODE = 'NC1' WHERE USER_ID = 22");
  Browser noClient = browser();
  logIn(noClient, "plain");
  openNew(noClient);
  auto refused = noClient.post("/UpdateINV", goodBooking());
  EXPECT_EQ(refused.status, 200);
  EXPECT_EQ(alertOf(refused.body), "The account NC1 is not set up as a client: no job can be booked for it.");
  EXPECT_EQ(jobText("SELECT COUNT(*) FROM inv WHERE JOB_NO <> 650"), "0");
}

}  // namespace
