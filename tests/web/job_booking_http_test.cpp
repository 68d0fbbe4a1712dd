// The client's job pages over real HTTP on loopback against the real database: a job
// booked through the form (service, suburbs and addresses from the look-up lists),
// numbered and priced in one transaction as the company prices it, found again in the
// enquiry and the job list, viewed and deleted; the address book; and a second client
// trying every key and route of the first one's jobs and addresses.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/tables/control.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/custcubconv.h"
#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/pudeladdr.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/service.h"
#include "platform/base/picture.h"
#include "platform/db/statement.h"
#include "platform/security/password_hash.h"
#include "platform/web/html.h"
#include "platform/web/portal_server.h"
#include "services/pricing/pricing.h"
#include "services/settings/counters.h"
#include "tests/jobs_rules/job_rows.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser.h"
#include "tests/web/held_job.h"
#include "tests/web/job_fixture.h"
#include "web/portal/portal_pages.h"
#include "web/portal/portal_values.h"

using namespace vok;
using test::Browser;
using namespace test::jobs;

static auto* const jobBookingHttpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webjobs"));

namespace {

// The job fields of a booking as the browser posts them.
httplib::Params bookingFields(const std::string& reference) {
  return {{"INV:JOB_DATE", ""},
          {"INV:TIME_READY", ""},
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
          {"INV:CUBIC", "0"},
          {"INV:DRIVER_INSTR", "Ring the bell"},
          {"save_btn", "1"}};
}

// A redirect's address with its colons as written (the server may send them encoded).
std::string plain(std::string location) {
  for (std::size_t at; (at = location.find("%3A")) != std::string::npos;) location.replace(at, 3, ":");
  return location;
}

std::string jobNoFrom(const std::string& location) {
  const std::string l = plain(location);
  const auto at = l.find("INV:JOB_NO=");
  return at == std::string::npos ? std::string() : l.substr(at + 11);
}

class JobBookingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    web::SiteSettings c = portal::clientSite();
    c.port = 0;
    c.listenAddress = "127.0.0.1";
    c.threads = 16;
    client_ = std::make_unique<web::PortalServer>(c, portal::clientRoutes());
    ASSERT_TRUE(client_->start()) << client_->problem();
  }
  static void TearDownTestSuite() { client_.reset(); }

  void SetUp() override {
    test::emptyTables(
        {"WEBUSER",   "WEBUSERA",   "WEBSESSION", "SECLOGINFAIL", "INV",          "INV_DRIV", "INV_FOJ",
         "PUDELADDR", "COUNTERS",   "CONTROL",    "CUSTFILE",     "SERVICE",      "LOCFILE",  "DISTFILE",
         "RATES",     "CUSTDISC",   "CUSTRATES",  "CUSTCUBCONV",  "RATES_WBREAK", "INV_DIM",  "INV_ADDC",
         "INV_AUDIT", "INV_DETAIL", "WEBFORM",    "INV_CONT",     "INV_PACKID",   "INV_CAN"});
    sql("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
        "COMPANY_NAME) "
        "VALUES (7, 'ACME', 'ann', ?, 'C', 'Ann', 'Acme Ltd'), (8, 'OTHER', 'bob', ?, 'C', 'Bob', 'Other "
        "Co')",
        {passwordHash(), passwordHash()});
    sql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 1, 'B10'), (8, 1, 'Z99')");
    loadRates();
  }

  Browser browser() { return Browser(client_->port(), client_->site().cookieName()); }

  Browser loggedIn(const char* company, const char* user) {
    Browser b = browser();
    b.get("/LoginForm");
    auto r = b.post(
        "/LoginForm",
        {{"LOGIN_COY", company}, {"LOGIN_ID", user}, {"LOGIN_PASSWORD", "Secret-1"}, {"save_btn", "1"}});
    EXPECT_EQ(r.status, 303) << r.body;
    return b;
  }

  // Opens the form for a new job and saves it; the new job's number ("" when refused).
  static std::string book(Browser& b, const httplib::Params& fields, Browser::Reply* reply = nullptr) {
    b.get("/UpdateINV?UpdateFile=INV&IDField=INV__JOB_NO&Insert_btn=Insert");
    auto r = b.post("/UpdateINV", fields);
    if (reply) *reply = r;
    return r.status == 303 ? jobNoFrom(r.location) : std::string();
  }

  // One thread a browser, each booking `jobsEach` jobs with the reference `prefix` and its
  // number; `booked` counts the jobs that got a number.
  static void startBookings(std::vector<std::thread>& threads, std::vector<Browser>& browsers, int jobsEach,
                            const std::string& prefix, std::atomic<int>& booked) {
    for (std::size_t i = 0; i < browsers.size(); ++i)
      threads.emplace_back([&, i, jobsEach, prefix] {
        for (int j = 0; j < jobsEach; ++j)
          if (!book(browsers[i], bookingFields(prefix + std::to_string(i))).empty()) ++booked;
      });
  }

  static std::unique_ptr<web::PortalServer> client_;
};

std::unique_ptr<web::PortalServer> JobBookingTest::client_;

TEST_F(JobBookingTest, ABookedJobIsNumberedStampedAndPricedAsTheCompanyPricesIt) {
  Browser ann = loggedIn("ACME", "ann");
  Browser::Reply r;
  const std::string job = book(ann, bookingFields("PO-1"), &r);
  ASSERT_EQ(job, "1001") << r.status << r.location << r.body.substr(0, 2000);
  EXPECT_EQ(one("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'"), "1001");
  // By hand: 20.00 basic + 10 km at 1.000 + 20 km at 0.500 = 40.00; 23 kg is 18 kg over
  // the free 5 kg, four blocks of 5 kg: 2 at 1.0000 and 2 at 0.5000 = 3.00; 43.00 less
  // the job discount of 10 % (4.30) = 38.70; the client's 20 % on STD gives 30.96,
  // rounded up to five cents 31.00; fuel 10 % 3.10 makes 34.10; GST 10 % 3.41.
  db::Statement st;
  ASSERT_TRUE(
      st.run("SELECT LEG_CHG, KM, LEG_KM, INV_CHG, FUEL_SURCHARGE_AMT, GST_AMT, INV_COST, CLIENT_CODE, "
             "BOOKED_VIA, BOOKED_BY, CONTACT, JOB_TYPE, JOB_SOURCE, TO_ACTION, STATUS, JOB_DATE, "
             "SERVICE, ITEMS FROM inv WHERE JOB_NO = ?",
             {std::stoul(job)}));
  ASSERT_TRUE(st.fetch());
  const std::vector<std::string> expected{
      "30.96", "30",  "30",  "34.10", "3.10",  "3.41", "0.00", "B10",
      "W",     "ann", "Ann", "LCL",   "Local", "D",    "",     Date::today().toSql(),
      "STD",   "1"};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(std::string(web::clipRight(st.text(static_cast<int>(i) + 1).value_or(""))), expected[i])
        << "column " << i + 1;
  st.closeCursor();

  // The same form posted again books nothing more and says so.
  auto again = ann.post("/UpdateINV", bookingFields("PO-1"));
  EXPECT_EQ(again.status, 409);
  EXPECT_TRUE(contains(again.body, "This form has been saved already."));
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "1");

  // The desktop's pricing of the same stored job gives the same figures.
  services::CALCULATECLIENTCHARGE(static_cast<std::uint32_t>(std::stoul(job)), 0, 0);
  EXPECT_EQ(
      one("SELECT CONCAT(INV_CHG, ' ', LEG_CHG, ' ', FUEL_SURCHARGE_AMT, ' ', GST_AMT, ' ', KM) FROM inv "
          "WHERE JOB_NO = ?",
          {std::stoul(job)}),
      "34.10 30.96 3.10 3.41 30");

  // The booked job is shown with its price, and once with word that it was booked and its
  // figures as the stored row gives them (34.10 + 3.41 = 37.51).
  auto view = ann.get("/" + r.location);
  EXPECT_TRUE(contains(view.body, "value=\"34.10\"")) << view.body.substr(0, 3000);
  EXPECT_TRUE(contains(view.body, "value=\"1001\""));
  EXPECT_TRUE(contains(view.body, "name=\"close_btn\""));
  EXPECT_FALSE(contains(view.body, "name=\"save_btn\""));
  EXPECT_TRUE(contains(view.body, ">Job 1001 booked<"));
  for (const char* figure : {"id=\"bookedjob_charge\">$34.10<", "id=\"bookedjob_fuel\">$3.10<",
                             "id=\"bookedjob_gst\">$3.41<", "id=\"bookedjob_total\">$37.51<"})
    EXPECT_TRUE(contains(view.body, figure)) << figure;
  auto later = ann.get("/" + r.location);
  EXPECT_TRUE(contains(later.body, "value=\"34.10\""));
  EXPECT_FALSE(contains(later.body, "booked<")) << "told once, after the booking";
}

TEST_F(JobBookingTest, WhereTheRulesDifferTheWebPriceTakesTheServicesCubicFactor) {
  // The office prices with the client's own cubic factor for the service; a web booking
  // prices with the service's factor alone (the web pricing's own rule).
  CUSTCUBCONV = {};
  CUSTCUBCONV.CLIENT_CODE = "B10";
  CUSTCUBCONV.SERVICE = "STD";
  CUSTCUBCONV.CUB_CONV = 1000;
  ASSERT_EQ(ACCESS_CUSTCUBCONV.add(), 0) << ACCESS_CUSTCUBCONV.errorText();
  Browser ann = loggedIn("ACME", "ann");
  auto fields = bookingFields("CUBE");
  for (auto& [k, v] : fields)
    if (k == "INV:CUBIC") v = "0.05";  // 12.5 kg at 250 kg/m3: the 23 kg weigh more
  const std::string job = book(ann, fields);
  ASSERT_FALSE(job.empty());
  EXPECT_EQ(one("SELECT INV_CHG FROM inv WHERE JOB_NO = ?", {std::stoul(job)}), "34.10");
  services::CALCULATECLIENTCHARGE(static_cast<std::uint32_t>(std::stoul(job)), 0, 0);
  // 50 kg at 1000 kg/m3: nine blocks, 2 + 7 × 0.5 = 5.50, so 45.50 - 4.55 = 40.95,
  // 80 % 32.76, rounded 32.80, fuel 3.28: 36.08.
  EXPECT_EQ(one("SELECT INV_CHG FROM inv WHERE JOB_NO = ?", {std::stoul(job)}), "36.08");
}

TEST_F(JobBookingTest, TheLookUpsFillTheFormWithTheClientsOwnRowsOnly) {
  const auto own = addAddress("B10", "HOME", "Acme Depot", "5 Dock Rd", "EAST END");
  const auto others = addAddress("Z99", "SECRET", "Other Depot", "7 Hidden Way", "NORTHGATE");
  Browser ann = loggedIn("ACME", "ann");
  ann.get("/UpdateINV?Insert_btn=Insert");
  // The look-up button keeps what was typed and opens the list.
  auto open = ann.post("/UpdateINV", {{"INV:REFERENCE", "typed first"}, {"_lookup_", "INV:SERVICE"}});
  EXPECT_EQ(open.status, 303);
  EXPECT_EQ(plain(open.location),
            "SelectSERVICE?LookupField=INV:SERVICE&LookupFrom=UpdateINV&FormState=" + ann.form);
  // Asked by the page script, the list comes back as its part alone, for a dialog.
  auto popup = ann.post("/UpdateINV", {{"_lookup_", "INV:SERVICE"}, {"_popup_", "1"}});
  EXPECT_EQ(plain(popup.location), "SelectSERVICE?LookupField=INV:SERVICE&LookupFrom=UpdateINV&FormState=" +
                                       ann.form + "&_popup_=1");
  auto part = ann.get("/" + popup.location);
  EXPECT_EQ(part.body.rfind("<div id=\"popup_selectservice_div\" class=\"nt-hidden\">", 0), 0u);
  EXPECT_TRUE(contains(part.body, "data-close-popup"));
  EXPECT_TRUE(contains(part.body, "name=\"_lookupvalue\" value=\"STD\""));
  EXPECT_FALSE(contains(part.body, "Ann from"));  // no page header
  EXPECT_FALSE(contains(part.body, "<html"));
  // A list asked to hand its choice to anything but a page of this portal is a plain list.
  for (const char* from : {"https://evil.example/x", "NoSuchPage", "..%2Fx"}) {
    auto forged = ann.get(std::string("/SelectSERVICE?LookupField=INV%3ASERVICE&LookupFrom=") + from);
    EXPECT_FALSE(contains(forged.body, "_lookupvalue")) << from;
    EXPECT_FALSE(contains(forged.body, "evil.example")) << from;
  }
  auto services = ann.get("/" + open.location);
  EXPECT_TRUE(contains(services.body, "Select Service Code"));
  EXPECT_LT(services.body.find(">STD<"), services.body.find(">VIP<"));  // display order
  EXPECT_FALSE(contains(services.body, "HIDDEN"));
  EXPECT_TRUE(contains(services.body, "name=\"_lookupvalue\" value=\"VIP\""));
  struct Case {
    const char* field;
    std::string value;
    const char* shows;
    bool taken;
  } cases[] = {
      {"INV:SERVICE", "VIP", "value=\"VIP\"", true},
      {"INV:SERVICE", "HIDDEN", "value=\"HIDDEN\"", false},  // not offered on the web
      {"INV:FR_DET1", std::to_string(own), "value=\"Acme Depot\"", true},
      {"INV:TO_DET1", std::to_string(others), "Other Depot", false},  // another client's address
      {"INV:TO_LOC", std::to_string(locationId("SOUTH BANK")), "value=\"SOUTH BANK\"", true},
      {"INV:JOB_NO", "42", "value=\"42\"", false},  // a field without a look-up
  };
  for (const auto& k : cases) {
    auto back = ann.post("/UpdateINV", {{"LookupField", k.field}, {"_lookupvalue", k.value}});
    EXPECT_EQ(back.status, 303) << k.field;
    EXPECT_EQ(back.location, "UpdateINV?FormState=" + ann.form) << k.field;  // the same form, drawn again
    auto form = ann.get("/" + back.location);
    EXPECT_EQ(contains(form.body, k.shows), k.taken) << k.field << " " << k.value;
  }
  auto form = ann.get("/UpdateINV?FormState=" + ann.form);
  EXPECT_TRUE(contains(form.body, "value=\"typed first\""));
  EXPECT_TRUE(contains(form.body, "value=\"EAST END\""));  // the address's suburb came along
  EXPECT_TRUE(contains(form.body, "value=\"5 Dock Rd\""));
  // Booked as the form now stands, with the job type it asks for.
  auto saved = ann.post("/UpdateINV", {{"INV:ITEMS", "2"}, {"INV:JOB_TYPE", "LCL"}, {"save_btn", "1"}});
  ASSERT_EQ(saved.status, 303) << saved.body.substr(0, 3000);
  const std::string job = jobNoFrom(saved.location);
  EXPECT_EQ(
      one("SELECT CONCAT(SERVICE, '|', FR_DET1, '|', FR_LOC, '|', TO_LOC, '|', REFERENCE) FROM inv WHERE "
          "JOB_NO = ?",
          {std::stoul(job)}),
      "VIP|Acme Depot|EAST END|SOUTH BANK|typed first");

  // The suburb list completes a half-typed name and needs a login.
  ann.get("/UpdateINV?Insert_btn=Insert");
  ann.post("/UpdateINV", {{"INV:FR_LOC", "NORTH"}, {"_lookup_", "INV:FR_LOC"}});
  auto suburbs = ann.get("/SelectLOCFILE?LookupField=INV%3AFR_LOC&LookupFrom=UpdateINV");
  EXPECT_TRUE(contains(suburbs.body, "NORTH SIDE"));
  EXPECT_TRUE(contains(suburbs.body, "NORTHGATE"));
  EXPECT_FALSE(contains(suburbs.body, "EAST END"));
  Browser nobody = browser();
  EXPECT_FALSE(contains(nobody.get("/SelectLOCFILE").body, "NORTH SIDE"));
  EXPECT_FALSE(contains(nobody.get("/SelectPUDELADDR").body, "Acme Depot"));
}

// A new job takes no job type for granted: the list starts on no choice, and a save
// without one is refused by the check, which asks for one.
TEST_F(JobBookingTest, ANewJobStartsWithNoJobTypeAndItsCheckAsksForOne) {
  Browser ann = loggedIn("ACME", "ann");
  auto page = ann.get("/UpdateINV?Insert_btn=Insert");
  EXPECT_TRUE(contains(page.body, "value=\"\" selected>--Job Type--</option>")) << page.body;
  EXPECT_FALSE(contains(page.body, "value=\"LCL\" selected"));
  httplib::Params fields = bookingFields("NO-TYPE");
  fields.erase("INV:JOB_TYPE");
  for (const char* posted : {"(none)", ""}) {
    httplib::Params sent = fields;
    if (std::string(posted) != "(none)") sent.emplace("INV:JOB_TYPE", posted);
    auto refused = ann.post("/UpdateINV", sent);
    EXPECT_EQ(refused.status, 200) << posted;
    EXPECT_TRUE(contains(refused.body, "Job Type: Must be one of  LCL, FCL, LTL, FTL, LD, OTH")) << posted;
    EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "0") << posted;
  }
  fields.emplace("INV:JOB_TYPE", "FTL");
  auto saved = ann.post("/UpdateINV", fields);
  EXPECT_EQ(saved.status, 303);
  EXPECT_EQ(one("SELECT JOB_TYPE FROM inv WHERE REFERENCE = 'NO-TYPE'"), "FTL");
}

// A job form keeps the account it was opened under: another account chosen in a second
// tab meanwhile refuses its save, which stores nothing and takes no number; with the
// account chosen back it saves under it.
TEST_F(JobBookingTest, AJobOpenedUnderOneAccountIsNotSavedAfterAnotherIsChosen) {
  sql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 2, 'Z99')");
  Browser ann = loggedIn("ACME", "ann");
  ann.get("/UpdateINV?Insert_btn=Insert");
  const std::string first = ann.form;
  const auto choose = [&](const std::string& account) {
    ann.get("/GetAccount");
    EXPECT_EQ(ann.post("/GetAccount", {{"CURRENT_CLIENT_CODE", account}, {"save_btn", "1"}}).status, 303);
  };
  choose("Z99");
  httplib::Params fields = bookingFields("TWO-TABS");
  fields.emplace("FormState", first);
  auto refused = ann.post("/UpdateINV", fields);
  EXPECT_EQ(refused.status, 200);
  EXPECT_TRUE(contains(refused.body, portal::accountChangedText("B10", "Z99")))
      << refused.body.substr(0, 3000);
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "0");
  EXPECT_EQ(one("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'"), "1000");
  choose("B10");
  auto saved = ann.post("/UpdateINV", fields);
  EXPECT_EQ(saved.status, 303);
  EXPECT_EQ(one("SELECT CLIENT_CODE FROM inv WHERE REFERENCE = 'TWO-TABS'"), "B10");
}

TEST_F(JobBookingTest, ABookingWithoutWhatItNeedsIsRefusedAndTakesNoNumber) {
  Browser ann = loggedIn("ACME", "ann");
  struct Case {
    const char* field;
    std::string value;
    const char* message;
  } cases[] = {
      {"INV:SERVICE", "", "Service"},
      {"INV:SERVICE", "HIDDEN", "choose a service from the list"},
      {"INV:FR_LOC", "", "City/Town Required"},
      {"INV:JOB_TYPE", "XYZ", ""},  // a drop list takes only its own choices: blank, refused
      {"INV:JOB_DATE", "31/02/2026", "Job Date must be a date like 31/12/2026."},
      {"INV:ITEMS", "abc", "Total Items"},
      {"INV:WEIGHT", "-1", "Total Weight (in Kgs) must be a number from 0 to 999999.9."},
      // More than the field holds is refused, never cut (40000 once booked 4000 items).
      {"INV:ITEMS", "40000", "Total Items must be a whole number from 0 to 32767."},
      {"INV:REFERENCE", std::string(21, 'R'), "Reference holds at most 20 characters."},
      // Bytes that are not text are refused by the field, not by a failing server.
      {"INV:REFERENCE", "PO \xff\xfe",
       "Reference cannot take these characters (the text is not valid UTF-8)"},
      {"INV:DRIVER_INSTR", "Ring\xc3", "Driver Instructions cannot take these characters"},
  };
  for (const auto& k : cases) {
    auto fields = bookingFields("X");
    for (auto& [name, v] : fields)
      if (name == k.field) v = k.value;
    Browser::Reply r;
    EXPECT_TRUE(book(ann, fields, &r).empty()) << k.field;
    EXPECT_EQ(r.status, 200) << k.field;
    EXPECT_TRUE(contains(r.body, "id=\"vok-alert\"")) << k.field;
    EXPECT_TRUE(contains(r.body, k.message)) << k.field;
    EXPECT_TRUE(contains(r.body, "formerror")) << k.field;
  }
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "0");
  EXPECT_EQ(one("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'"), "1000");
  // Without the counter row no job is stored and the form says why.
  sql("DELETE FROM counters");
  Browser::Reply r;
  EXPECT_TRUE(book(ann, bookingFields("NONUM"), &r).empty());
  EXPECT_TRUE(contains(r.body, "Failed to obtain next record number")) << r.body.substr(0, 2000);
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "0");
}

// A thousands separator is read only between groups of three digits: "1,5" m3 once
// booked 15 m3 and "12,34,5" kg 12345 kg; they are refused with the field's range.
TEST_F(JobBookingTest, AGroupMarkIsReadOnlyBetweenGroupsOfThreeDigits) {
  Browser ann = loggedIn("ACME", "ann");
  const struct Case {
    const char* field;
    const char* value;
    const char* message;
  } refused[] = {
      {"INV:CUBIC", "1,5", "Total Cubic Metres must be a number from 0 to 9999.999."},
      {"INV:WEIGHT", "12,34,5", "Total Weight (in Kgs) must be a number from 0 to 999999.9."},
      {"INV:CUBIC", "0,050", "Total Cubic Metres must be a number from 0 to 9999.999."},
      // Negative cubic metres are told in the same one text as what is no number.
      {"INV:CUBIC", "-1,5", "Total Cubic Metres must be a number from 0 to 9999.999."},
      {"INV:CUBIC", "-1.5", "Total Cubic Metres must be a number from 0 to 9999.999."},
  };
  for (const Case& k : refused) {
    auto fields = bookingFields("GROUPS");
    for (auto& [name, v] : fields)
      if (name == k.field) v = k.value;
    Browser::Reply r;
    EXPECT_TRUE(book(ann, fields, &r).empty()) << k.value;
    EXPECT_EQ(r.status, 200) << k.value;
    EXPECT_TRUE(contains(r.body, k.message)) << k.value << r.body.substr(0, 2000);
  }
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "0");
  auto fields = bookingFields("GROUPED");
  for (auto& [name, v] : fields)
    if (name == "INV:WEIGHT")
      v = "1,500.5";
    else if (name == "INV:CUBIC")
      v = "1,000.25";
  Browser::Reply r;
  ASSERT_FALSE(book(ann, fields, &r).empty()) << r.body.substr(0, 2000);
  EXPECT_EQ(one("SELECT CONCAT(WEIGHT, ' ', CUBIC) FROM inv WHERE REFERENCE = 'GROUPED'"), "1500.5 1000.250");
}

TEST_F(JobBookingTest, TheEnquiryFindsTheJobsOfTheAccountWithItsTextsTakenLiterally) {
  Browser ann = loggedIn("ACME", "ann");
  for (const char* ref : {"A%B", "AXB", "A_B"}) ASSERT_FALSE(book(ann, bookingFields(ref)).empty()) << ref;
  sql("INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, REFERENCE, FR_LOC, JOB_SOURCE, TO_ACTION) VALUES "
      "(5, 'Z99', ?, 'A%B other', 'NORTH SIDE', 'Local', 'D')",
      {Date::today().toSql()});
  // Before any enquiry the list shows no jobs but offers a new one.
  auto before = ann.get("/BrowseINV");
  EXPECT_FALSE(contains(before.body, "BrowseINV_tbl"));
  EXPECT_TRUE(contains(before.body, "New Job"));
  struct Case {
    const char* fr;
    const char* reference;
    std::set<std::string> refs;
  } cases[] = {
      {"", "", {"A%B", "AXB", "A_B"}},
      {"", "%", {"A%B"}},
      {"", "_", {"A_B"}},
      {"NORTH", "", {"A%B", "AXB", "A_B"}},
      {"SOUTH", "", {}},
      {"%", "", {}},
      {"", "' OR '1'='1", {}},
  };
  for (const auto& k : cases) {
    auto go = ann.post("/JobSelection", {{"FROM_DATE", ""},
                                         {"TO_DATE", ""},
                                         {"FR_LOC", k.fr},
                                         {"TO_LOC", ""},
                                         {"REFERENCE", k.reference},
                                         {"save_btn", "1"}});
    EXPECT_EQ(go.status, 303);
    EXPECT_EQ(go.location, "BrowseINV");
    auto list = ann.get("/BrowseINV");
    for (const char* ref : {"A%B", "AXB", "A_B"})
      EXPECT_EQ(contains(list.body, std::string(">") + ref + "<"), k.refs.count(ref) == 1)
          << k.fr << "|" << k.reference << " " << ref;
    EXPECT_FALSE(contains(list.body, "A%B other"));
    EXPECT_FALSE(contains(list.body, "Z99"));
    if (!k.refs.empty()) {
      EXPECT_TRUE(contains(list.body, "Jobs from " + web::escapeHtml(portalDate()) + " to "));
      EXPECT_TRUE(contains(list.body, ">34.10<"));
      EXPECT_TRUE(contains(list.body, "name=\"View_btn\""));
    }
  }
  // The range is put right: a last day before the first, a range over 366 days.
  ann.post("/JobSelection", {{"FROM_DATE", "10/03/2012"}, {"TO_DATE", "01/03/2012"}, {"save_btn", "1"}});
  auto list = ann.get("/BrowseINV");
  EXPECT_TRUE(contains(list.body, "Jobs from 10/03/2012 to 10/03/2012"));
  ann.post("/JobSelection", {{"FROM_DATE", "01/01/2012"}, {"TO_DATE", "01/01/2013"}, {"save_btn", "1"}});
  EXPECT_TRUE(contains(ann.get("/BrowseINV").body, "Jobs from 01/01/2012 to 31/12/2012"));
}

TEST_F(JobBookingTest, ASecondClientReadsAndChangesNothingOfTheFirstsJobsAndAddresses) {
  const auto address = addAddress("B10", "HOME", "Acme Depot", "5 Dock Rd", "EAST END");
  Browser ann = loggedIn("ACME", "ann");
  const std::string job = book(ann, bookingFields("PO-SECRET"));
  ASSERT_FALSE(job.empty());
  Browser bob = loggedIn("OTHER", "bob");
  bob.get("/JobSelection");  // the logged-in session's token
  bob.post("/JobSelection", {{"save_btn", "1"}});
  const std::string key = std::to_string(address);
  const std::vector<std::string> reads{
      "/UpdateINV?View_btn=View&INV%3AJOB_NO=" + job,
      "/UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + job,
      "/job_update?View_btn=View&INV%3AJOB_NO=" + job,
      "/BrowseINV?INV%3AJOB_NO=" + job + "&CurrentAccount=B10",
      "/jobbrowsing?CLIENT_CODE=B10",
      "/BrowsePUDELADDR?PUD%3AREC_ID=" + key + "&CurrentAccount=B10",
      "/UpdatePUDELADDR?Change_btn=Change&PUD%3AREC_ID=" + key,
      "/UpdatePUDELADDR?View_btn=View&PUD%3AREC_ID=" + key,
      "/SelectPUDELADDR?LookupField=INV%3AFR_DET1&LookupFrom=UpdateINV&CurrentAccount=B10",
  };
  for (const auto& path : reads) {
    auto r = bob.get(path);
    for (const char* secret : {"PO-SECRET", "Acme Depot", "5 Dock Rd", "34.10"})
      EXPECT_FALSE(contains(r.body, secret)) << path << " shows " << secret;
  }
  // Writes: delete, a row click, a change saved, an address taken into a job.
  EXPECT_EQ(bob.post("/UpdateINV", {{"Delete_btn", "Delete"}, {"INV:JOB_NO", job}}).status, 404);
  EXPECT_EQ(bob.post("/UpdatePUDELADDR", {{"Delete_btn", "Delete"}, {"PUD:REC_ID", key}}).status, 404);
  bob.part("/BrowseINV", {{"_Clicked", "1"}, {"INV:JOB_NO", job}});
  bob.get("/UpdatePUDELADDR?Change_btn=Change&PUD%3AREC_ID=" + key);
  bob.post("/UpdatePUDELADDR", {{"PUD:CODE", "STOLEN"}, {"PUD:LOC", "X"}, {"save_btn", "1"}});
  bob.get("/UpdateINV?Insert_btn=Insert");
  bob.post("/UpdateINV", {{"LookupField", "INV:FR_DET1"}, {"_lookupvalue", key}});
  EXPECT_FALSE(contains(bob.get("/UpdateINV").body, "Acme Depot"));
  EXPECT_EQ(one("SELECT CONCAT(CODE, DET1) FROM pudeladdr WHERE REC_ID = ?", {address}), "HOMEAcme Depot");
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv WHERE JOB_NO = ?", {std::stoul(job)}), "1");
  EXPECT_EQ(one("SELECT COUNT(*) FROM pudeladdr"), "1");
  // Without a login nothing is read or written.
  Browser nobody = browser();
  nobody.get("/");
  for (const auto& path : reads)
    for (const char* secret : {"PO-SECRET", "Acme Depot"})
      EXPECT_FALSE(contains(nobody.get(path).body, secret)) << path;
  EXPECT_EQ(nobody.post("/UpdateINV", bookingFields("ANON")).status, 303);
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "1");
}

TEST_F(JobBookingTest, AJobsDataAndShipmentLinesAreShownAsTextNeverAsTags) {
  Browser ann = loggedIn("ACME", "ann");
  const std::string job = book(ann, bookingFields("<!-- Net:s:X --><i>"));
  ASSERT_FALSE(job.empty());
  sql("INSERT INTO inv_detail (JOB_NO, POSITION, DESCRIPTION, CONTAINER_NO, ITEMS, WEIGHT) VALUES "
      "(?, 1, '<script>alert(1)</script>', 'CONT-9', 3, 12.5)",
      {std::stoul(job)});
  auto view = ann.get("/UpdateINV?View_btn=View&INV%3AJOB_NO=" + job);
  EXPECT_TRUE(contains(view.body, "value=\"&lt;!-- Net:s:X --&gt;&lt;i&gt;\"")) << view.body.substr(0, 4000);
  EXPECT_TRUE(contains(view.body, "&lt;script&gt;alert(1)&lt;/script&gt;"));
  EXPECT_TRUE(contains(view.body, ">CONT-9<"));
  EXPECT_TRUE(contains(view.body, ">12.5<"));
  EXPECT_FALSE(contains(view.body, "<script>alert"));
  // The lines have plain headings; a row click goes to the list's own page with the job
  // the form shows, and is taken there (it answered 404 before).
  EXPECT_FALSE(contains(view.body, "BrowseINV_DETAIL_sort"));
  EXPECT_TRUE(contains(view.body, "<th>Description</th>"));
  EXPECT_TRUE(contains(
      view.body,
      "data-click=\"BrowseINV_DETAIL\" data-key=\"IDET:POSITION\" data-carry=\"_shownjob=" + job + "\""))
      << view.body.substr(0, 6000);
  EXPECT_EQ(
      ann.post("/BrowseINV_DETAIL", {{"_Clicked", "1"}, {"_shownjob", job}, {"IDET:POSITION", "1"}}).status,
      204);
  EXPECT_TRUE(contains(ann.get("/BrowseINV_DETAIL?_shownjob=" + job).body, ">CONT-9<"));
  ann.post("/JobSelection", {{"save_btn", "1"}});
  auto list = ann.get("/BrowseINV");
  EXPECT_TRUE(contains(list.body, "&lt;!-- Net:s:X --&gt;&lt;i&gt;"));
  EXPECT_FALSE(contains(list.body, ">ann<"));
  // A new job has no lines; another job of the account shows its own (none).
  auto fresh = ann.get("/UpdateINV?Insert_btn=Insert");
  EXPECT_FALSE(contains(fresh.body, "CONT-9"));
  const std::string other = book(ann, bookingFields("OTHER"));
  auto otherView = ann.get("/UpdateINV?View_btn=View&INV%3AJOB_NO=" + other);
  EXPECT_TRUE(contains(otherView.body, "No Shipment Lines found"));
  EXPECT_FALSE(contains(otherView.body, "CONT-9"));
}

TEST_F(JobBookingTest, AnExistingJobTakesItsProofOfDeliveryAndNothingElse) {
  Browser ann = loggedIn("ACME", "ann");
  const std::string job = book(ann, bookingFields("POD-1"));
  ASSERT_FALSE(job.empty());
  auto form = ann.get("/UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + job);
  // The booking's fields are read-only now, the delivery's can be typed.
  EXPECT_TRUE(contains(
      form.body, "name=\"INV:REFERENCE\" id=\"updateinv_inv__reference\" class=\"FormEntry formreadonly"));
  EXPECT_TRUE(
      contains(form.body, "name=\"INV:POD_NAME\" id=\"updateinv_inv__pod_name\" class=\"FormEntry\""));
  EXPECT_FALSE(contains(form.body, "updateinv_inv__service_lookup"));
  auto bad = ann.post("/UpdateINV", {{"INV:DATE_DELIVERED", "32/01/2026"}, {"save_btn", "1"}});
  EXPECT_EQ(bad.status, 200);
  EXPECT_TRUE(contains(bad.body, "Date Delivered must be a date like 31/12/2026."));
  auto saved = ann.post("/UpdateINV", {{"INV:DATE_DELIVERED", "15/12/2026"},
                                       {"INV:TIME_DELIVERED", "14:30"},
                                       {"INV:POD_NAME", "J Smith"},
                                       {"INV:REFERENCE", "CHANGED"},  // read-only now: not taken
                                       {"INV:INV_CHG", "0.01"},
                                       {"INV:CLIENT_CODE", "Z99"},
                                       {"save_btn", "1"}});
  EXPECT_EQ(saved.status, 303) << saved.body.substr(0, 3000);
  EXPECT_EQ(one("SELECT CONCAT(DATE_DELIVERED, '|', TIME_DELIVERED, '|', POD_NAME, '|', REFERENCE, '|', "
                "INV_CHG, '|', "
                "CLIENT_CODE) FROM inv WHERE JOB_NO = ?",
                {std::stoul(job)}),
            "2026-12-15|14:30:00.00|J Smith|POD-1|34.10|B10");
  // The change is on the job's audit, under the web user.
  EXPECT_EQ(one("SELECT GROUP_CONCAT(CONCAT_WS('|', FIELD_CHANGED, VALUE_BEFORE_CHANGE, VALUE_AFTER_CHANGE, "
                "CHANGED_BY) ORDER BY FIELD_CHANGED SEPARATOR ';') FROM inv_audit WHERE JOB_NO = ?",
                {std::stoul(job)}),
            "Date Delivered||15/12/2026|ann;POD Name||J Smith|ann;Time Delivered||14:30|ann");
  // A new job's delivery fields cannot be typed.
  auto fresh = ann.get("/UpdateINV?Insert_btn=Insert");
  EXPECT_TRUE(contains(
      fresh.body, "name=\"INV:POD_NAME\" id=\"updateinv_inv__pod_name\" class=\"FormEntry formreadonly"));
}

TEST_F(JobBookingTest, ACopyBooksANewPricedJobFromOneOfTheAccountsOwnJobs) {
  Browser ann = loggedIn("ACME", "ann");
  auto fields = bookingFields("ORIG");
  for (auto& [k, v] : fields)
    if (k == "INV:ITEMS") v = "3";
  const std::string job = book(ann, fields);
  ASSERT_EQ(job, "1001");
  ann.post("/JobSelection", {{"save_btn", "1"}});
  EXPECT_TRUE(contains(ann.get("/BrowseINV").body, "name=\"Copy_btn\" value=\"Copy\">Copy<"));
  // The original was delivered and booked earlier; neither comes along.
  sql("UPDATE inv SET POD_NAME = 'J Smith', DATE_DELIVERED = '2026-01-06', JOB_DATE = '2026-01-05' "
      "WHERE JOB_NO = 1001");

  auto form = ann.get("/UpdateINV?Copy_btn=Copy&INV%3AJOB_NO=" + job);
  EXPECT_EQ(form.status, 200);
  for (const char* shows : {"value=\"ORIG\"", "value=\"Acme Ltd\"", "value=\"SOUTH BANK\"", "value=\"STD\"",
                            "Ring the bell", "name=\"save_btn\"", "updateinv_inv__service_lookup"})
    EXPECT_TRUE(contains(form.body, shows)) << shows;
  for (const char* hidden : {"value=\"1001\"", "J Smith", "06/01/2026", "05/01/2026", "value=\"34.10\""})
    EXPECT_FALSE(contains(form.body, hidden)) << hidden;
  EXPECT_TRUE(contains(form.body, "name=\"INV:ITEMS\" id=\"updateinv_inv__items\" class=\"FormEntry\""));
  EXPECT_TRUE(contains(
      form.body, "name=\"INV:POD_NAME\" id=\"updateinv_inv__pod_name\" class=\"FormEntry formreadonly"));

  // Saved with one change: a new job, numbered, stamped and priced as a booking is.
  auto saved = ann.post("/UpdateINV", {{"INV:REFERENCE", "COPY-1"},
                                       {"INV:POD_NAME", "Forged"},  // read-only on a new job
                                       {"INV:JOB_NO", "1001"},
                                       {"save_btn", "1"}});
  ASSERT_EQ(saved.status, 303) << saved.body.substr(0, 3000);
  EXPECT_EQ(jobNoFrom(saved.location), "1002");
  EXPECT_EQ(one("SELECT CONCAT_WS('|', CLIENT_CODE, REFERENCE, SERVICE, JOB_TYPE, FR_DET1, FR_DET2, FR_LOC, "
                "TO_DET1, TO_LOC, ITEMS, WEIGHT, DRIVER_INSTR, INV_CHG, FUEL_SURCHARGE_AMT, GST_AMT, "
                "BOOKED_VIA, BOOKED_BY, JOB_DATE, POD_NAME, IFNULL(DATE_DELIVERED, '-')) FROM inv "
                "WHERE JOB_NO = 1002"),
            "B10|COPY-1|STD|LCL|Acme Ltd|1 High St|NORTH SIDE|Beta Pty|SOUTH BANK|1|23.0|Ring the bell|"
            "34.10|3.10|3.41|W|ann|" +
                Date::today().toSql() + "||-");
  // The job it came from is as it was; the form posted again books nothing more.
  EXPECT_EQ(one("SELECT CONCAT_WS('|', REFERENCE, POD_NAME, ITEMS, INV_CHG) FROM inv WHERE JOB_NO = 1001"),
            "ORIG|J Smith|3|34.10");
  EXPECT_EQ(ann.post("/UpdateINV", {{"save_btn", "1"}}).status, 409);
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "2");
  EXPECT_EQ(one("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'"), "1002");

  // Another client's session (even one with a new job open) copies nothing of it.
  Browser bob = loggedIn("OTHER", "bob");
  bob.get("/UpdateINV?Insert_btn=Insert");
  for (const std::string& key : {job, std::string("1002"), std::string("1001 OR 1=1"), std::string()}) {
    auto r = bob.get("/UpdateINV?Copy_btn=Copy&INV%3AJOB_NO=" + key);
    EXPECT_TRUE(contains(r.body, "Record not found")) << key;
    for (const char* secret : {"ORIG", "COPY-1", "Acme Ltd", "Ring the bell"})
      EXPECT_FALSE(contains(r.body, secret)) << key << " shows " << secret;
  }
  bob.post("/UpdateINV", {{"save_btn", "1"}});
  EXPECT_FALSE(contains(bob.get("/UpdateINV").body, "Acme Ltd"));
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "2");
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv WHERE CLIENT_CODE <> 'B10'"), "0");
}

TEST_F(JobBookingTest, AClientDeletesOnlyJobsNoDriverHoldsAndGivesTheDeliveryOfAnyJobNotBilled) {
  Browser ann = loggedIn("ACME", "ann");
  // Each job as the office left it, and whether its client may still delete it.
  struct Case {
    const char* reference;
    const char* office;  // SQL of what the office did with it ("" nothing)
    const char* refusal;
  } cases[] = {
      {"FREE", "", nullptr},
      {"DRIVER", "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG) VALUES (?, 3, 'ABC')",
       "Unable to Delete, Child records exist in table INV_DRIV"},
      // A despatch stamp with no driver line under it holds nothing back.
      {"DESPATCHED", "UPDATE inv SET DATE_DESPATCHED = CURDATE() WHERE JOB_NO = ?", nullptr},
      // Delivered by an agent: no driver line, no despatch stamp.
      {"AGENT", "UPDATE inv SET AGENT_CODE = 'AGT1', DATE_DELIVERED = CURDATE() WHERE JOB_NO = ?",
       "The delivery of this job has been recorded already and cannot be changed here."},
      {"ACCOUNTS", "UPDATE inv SET STATUS = 'A' WHERE JOB_NO = ?",
       "The job has been moved to accounts: it can no longer be changed here."},
      {"BILLED", "UPDATE inv SET STATUS = 'B', DATE_BILLED = CURDATE(), INVOICE_BILLED = 7 WHERE JOB_NO = ?",
       "The job has been billed: it can no longer be changed."},
      {"INVOICED", "UPDATE inv SET DATE_BILLED = CURDATE() WHERE JOB_NO = ?",
       "The job has been billed: it can no longer be changed."},
  };
  for (const auto& k : cases) {
    const std::string job = book(ann, bookingFields(k.reference));
    ASSERT_FALSE(job.empty()) << k.reference;
    if (*k.office) sql(k.office, {std::stoul(job)});
    // Two containers and a pack of the job, as the office or an import leaves them.
    sql("INSERT INTO inv_cont (JOB_NO, POSITION, CONTAINER_NO) VALUES (?, 1, 'C-1'), (?, 2, 'C-2')",
        {std::stoul(job), std::stoul(job)});
    sql("INSERT INTO inv_packid (JOB_NO, PACK_ID, ITEMS) VALUES (?, 'P-1', 1)", {std::stoul(job)});
    if (!k.refusal)
      test::putRowInEveryJobTable(std::stoul(job));  // and a row of every other table of its own
    auto r = ann.post("/UpdateINV", {{"Delete_btn", "Delete"}, {"INV:JOB_NO", job}});
    if (!k.refusal) {
      EXPECT_EQ(r.status, 303) << k.reference;
      EXPECT_EQ(test::jobTablesHolding(std::stoul(job)), "") << k.reference;
      // Nothing of the job is left under its number.
      EXPECT_EQ(
          one("SELECT CONCAT((SELECT COUNT(*) FROM inv_cont WHERE JOB_NO = ?), '/', (SELECT COUNT(*) FROM "
              "inv_packid WHERE JOB_NO = ?))",
              {std::stoul(job), std::stoul(job)}),
          "0/0")
          << k.reference;
      continue;
    }
    EXPECT_EQ(one("SELECT COUNT(*) FROM inv_cont WHERE JOB_NO = ?", {std::stoul(job)}), "2") << k.reference;
    EXPECT_EQ(r.status, 200) << k.reference;
    EXPECT_TRUE(contains(r.body, k.refusal)) << k.reference << r.body.substr(0, 2000);
  }
  EXPECT_EQ(one("SELECT GROUP_CONCAT(REFERENCE ORDER BY JOB_NO) FROM inv"),
            "DRIVER,AGENT,ACCOUNTS,BILLED,INVOICED");
  // The deleted job is kept among the cancelled jobs, with who deleted it and why.
  EXPECT_EQ(
      one("SELECT GROUP_CONCAT(CONCAT_WS('|', REFERENCE, CANCELLED_BY, REASON_FOR_CANCELLATION) ORDER BY "
          "JOB_NO SEPARATOR ';') FROM inv_can"),
      "FREE|ann|Deleted by the client on the client portal;DESPATCHED|ann|Deleted by the client on the "
      "client portal");

  // The proof of delivery: entered or corrected on any job that is not billed (a device's
  // too, with the audit of what it was), never on a billed one.
  const std::string billed = one("SELECT JOB_NO FROM inv WHERE REFERENCE = 'BILLED'");
  const std::string delivered = one("SELECT JOB_NO FROM inv WHERE REFERENCE = 'DRIVER'");
  sql("UPDATE inv SET POD_NAME = 'Device POD', DATE_DELIVERED = '2026-01-06' WHERE JOB_NO = ?",
      {std::stoul(delivered)});
  for (const auto& [job, refusal] : std::vector<std::pair<std::string, const char*>>{
           {billed, "The job has been billed: it can no longer be changed."}, {delivered, nullptr}}) {
    ann.get("/UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + job);
    auto r =
        ann.post("/UpdateINV",
                 {{"INV:POD_NAME", "Client POD"}, {"INV:DATE_DELIVERED", "07/01/2026"}, {"save_btn", "1"}});
    if (refusal) {
      EXPECT_EQ(r.status, 200) << job;
      EXPECT_TRUE(contains(r.body, refusal)) << job << r.body.substr(0, 2000);
    } else {
      EXPECT_EQ(r.status, 303) << job << r.body.substr(0, 2000);
    }
  }
  EXPECT_EQ(one("SELECT GROUP_CONCAT(CONCAT(REFERENCE, ':', POD_NAME) ORDER BY JOB_NO) FROM inv"),
            "DRIVER:Client POD,AGENT:,ACCOUNTS:,BILLED:,INVOICED:");
  EXPECT_EQ(one("SELECT GROUP_CONCAT(CONCAT_WS('|', FIELD_CHANGED, VALUE_BEFORE_CHANGE, VALUE_AFTER_CHANGE) "
                "ORDER BY "
                "AUD_ID SEPARATOR ';') FROM inv_audit WHERE JOB_NO = ?",
                {std::stoul(delivered)}),
            "Date Delivered|06/01/2026|07/01/2026;POD Name|Device POD|Client POD");
}

// A job the client can no longer give a delivery (billed by the invoice run or the period
// end, a quote) opens for change read-only: the reason above it before anything is typed,
// a Close and no Save, no entry to type in. Its form posted all the same is refused on the
// server and writes nothing. A job still open to it opens with Save.
TEST_F(JobBookingTest, AJobTheClientCanNoLongerChangeOpensReadOnlyWithTheReason) {
  Browser ann = loggedIn("ACME", "ann");
  static const std::regex closed("id=\"updateinv_job_closed\"[^>]*>([^<]*)<");
  static const std::regex pod("<input[^>]*name=\"INV:POD_NAME\"[^>]*>");
  const struct Case {
    const char* reference;
    const char* office;  // what the office did with the job
    const char* refusal;
  } cases[] = {
      {"OPEN", "", nullptr},
      {"DELIVERED", "DATE_DELIVERED = CURDATE(), POD_NAME = 'Device POD'", nullptr},
      {"INVOICED", "STATUS = 'A', DATE_BILLED = CURDATE(), INVOICE_BILLED = 7",
       "The job has been billed: it can no longer be changed."},
      {"BILLED", "STATUS = 'B', DATE_BILLED = CURDATE(), INVOICE_BILLED = 7",
       "The job has been billed: it can no longer be changed."},
      {"QUOTE", "STATUS = 'Q'", "The job is a quote: make it into a job first."},
  };
  for (const Case& k : cases) {
    const std::string job = book(ann, bookingFields(k.reference));
    ASSERT_FALSE(job.empty()) << k.reference;
    if (*k.office) sql(std::string("UPDATE inv SET ") + k.office + " WHERE JOB_NO = ?", {std::stoul(job)});
    const std::string before = one("SELECT POD_NAME FROM inv WHERE JOB_NO = ?", {std::stoul(job)});
    const auto page = ann.get("/UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + job);
    ASSERT_EQ(page.status, 200) << k.reference;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page.body, m, pod)) << k.reference;
    const std::string entry = m.str();
    if (!k.refusal) {
      EXPECT_FALSE(std::regex_search(page.body, m, closed)) << k.reference;
      EXPECT_TRUE(contains(page.body, "name=\"save_btn\"")) << k.reference;
      EXPECT_FALSE(contains(entry, " readonly")) << entry;
      continue;
    }
    ASSERT_TRUE(std::regex_search(page.body, m, closed)) << k.reference << page.body.substr(0, 2000);
    EXPECT_EQ(m[1].str(), k.refusal) << k.reference;
    EXPECT_FALSE(contains(page.body, "name=\"save_btn\"")) << k.reference;
    EXPECT_TRUE(contains(page.body, "name=\"close_btn\"")) << k.reference;
    EXPECT_TRUE(contains(entry, " readonly")) << entry;
    // The form posted all the same (forged): refused on the server, nothing written.
    auto r = ann.post("/UpdateINV", {{"INV:POD_NAME", "Client POD"}, {"save_btn", "1"}});
    EXPECT_EQ(r.status, 200) << k.reference;
    EXPECT_TRUE(contains(r.body, k.refusal)) << k.reference << r.body.substr(0, 2000);
    EXPECT_EQ(one("SELECT POD_NAME FROM inv WHERE JOB_NO = ?", {std::stoul(job)}), before) << k.reference;
    EXPECT_EQ(one("SELECT COUNT(*) FROM inv_audit WHERE JOB_NO = ?", {std::stoul(job)}), "0") << k.reference;
  }
}

// A delete waiting on the job's lock while the office's driver-line form commits a line
// under it sees that line once it has the lock: refused, and the job stays with its line.
TEST_F(JobBookingTest, ADeleteWaitingWhileTheOfficeGivesTheJobADriverIsRefused) {
  Browser ann = loggedIn("ACME", "ann");
  const std::string job = book(ann, bookingFields("RACED"));
  ASSERT_FALSE(job.empty());
  ann.get("/BrowseINV");
  const auto asked = test::whileTheOfficeAddsADriverLine<Browser::Reply>(
      static_cast<std::uint32_t>(std::stoul(job)), 3, [&] {
        return ann.post("/UpdateINV", {{"Delete_btn", "Delete"}, {"INV:JOB_NO", job}});
      });
  EXPECT_EQ(asked.status, 200);
  EXPECT_TRUE(contains(asked.body, "Unable to Delete, Child records exist in table INV_DRIV"))
      << asked.body.substr(0, 2000);
  EXPECT_EQ(one("SELECT CONCAT_WS('|', REFERENCE, (SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?)) FROM inv "
                "WHERE JOB_NO = ?",
                {std::stoul(job), std::stoul(job)}),
            "RACED|1");
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv_can"), "0");
}

// An address keeps the account its form was opened under: another account chosen in a
// second tab meanwhile refuses its save, new or changed, which stores nothing; with the
// account chosen back it is saved under it.
TEST_F(JobBookingTest, AnAddressOpenedUnderOneAccountIsNotSavedAfterAnotherIsChosen) {
  sql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 2, 'Z99')");
  const std::uint32_t kept = addAddress("B10", "KEPT", "Acme depot", "1 High St", "NORTH SIDE");
  Browser ann = loggedIn("ACME", "ann");
  const auto choose = [&](const std::string& account) {
    ann.get("/GetAccount");
    EXPECT_EQ(ann.post("/GetAccount", {{"CURRENT_CLIENT_CODE", account}, {"save_btn", "1"}}).status, 303);
  };
  ann.get("/UpdatePUDELADDR?Insert_btn=Insert");
  const std::string added = ann.form;
  ann.get("/UpdatePUDELADDR?Change_btn=Change&PUD%3AREC_ID=" + std::to_string(kept));
  const std::string changed = ann.form;
  choose("Z99");
  const httplib::Params typed[] = {
      {{"PUD:CODE", "TWOTABS"}, {"PUD:LOC", "EAST END"}, {"FormState", added}, {"save_btn", "1"}},
      {{"PUD:CODE", "MOVED"}, {"PUD:LOC", "EAST END"}, {"FormState", changed}, {"save_btn", "1"}}};
  for (const auto& fields : typed) {
    auto refused = ann.post("/UpdatePUDELADDR", fields);
    EXPECT_EQ(refused.status, 200);
    EXPECT_TRUE(contains(refused.body, portal::accountChangedText("B10", "Z99")))
        << refused.body.substr(0, 3000);
  }
  EXPECT_EQ(one("SELECT GROUP_CONCAT(CONCAT(CLIENT_CODE, '/', CODE)) FROM pudeladdr"), "B10/KEPT");
  choose("B10");
  for (const auto& fields : typed) EXPECT_EQ(ann.post("/UpdatePUDELADDR", fields).status, 303);
  EXPECT_EQ(one("SELECT GROUP_CONCAT(CONCAT(CLIENT_CODE, '/', CODE) ORDER BY CODE) FROM pudeladdr"),
            "B10/MOVED,B10/TWOTABS");
}

TEST_F(JobBookingTest, TheAddressBookAddsChangesAndDeletesTheAccountsAddresses) {
  Browser ann = loggedIn("ACME", "ann");
  auto empty = ann.get("/BrowsePUDELADDR");
  EXPECT_TRUE(contains(empty.body, "No Records found"));
  EXPECT_TRUE(contains(empty.body, "name=\"Insert_btn\""));
  EXPECT_FALSE(contains(empty.body, "name=\"Delete_btn\""));
  auto form = ann.get("/UpdatePUDELADDR?Insert_btn=Insert");
  EXPECT_TRUE(contains(form.body, "value=\"B10\""));
  auto saved = ann.post("/UpdatePUDELADDR", {{"PUD:CLIENT_CODE", "Z99"},  // read-only: never taken
                                             {"PUD:CODE", "home"},
                                             {"PUD:LOC", "east end"},
                                             {"PUD:DET1", "<b>Acme</b> depot"},
                                             {"PUD:DET4", "care of ann"},
                                             {"save_btn", "1"}});
  EXPECT_EQ(saved.status, 303);
  EXPECT_EQ(saved.location, "BrowsePUDELADDR");
  EXPECT_EQ(one("SELECT CONCAT(CLIENT_CODE, '|', CODE, '|', LOC, '|', DET1, '|', DET4) FROM pudeladdr"),
            "B10|HOME|EAST END|<B>ACME</B> DEPOT|care of ann");
  const std::string key = one("SELECT REC_ID FROM pudeladdr");
  auto list = ann.get("/BrowsePUDELADDR");
  EXPECT_TRUE(contains(list.body, "&lt;B&gt;ACME&lt;/B&gt; DEPOT"));  // data is text
  EXPECT_FALSE(contains(list.body, "<B>ACME"));
  // A second address with the same code is refused.
  ann.get("/UpdatePUDELADDR?Insert_btn=Insert");
  auto dup = ann.post("/UpdatePUDELADDR", {{"PUD:CODE", "HOME"}, {"PUD:LOC", "X"}, {"save_btn", "1"}});
  EXPECT_EQ(dup.status, 200);
  EXPECT_TRUE(contains(dup.body, "Creates Duplicate Record on CODE_KEY"));
  // Changed and deleted.
  auto change = ann.get("/UpdatePUDELADDR?Change_btn=Change&PUD%3AREC_ID=" + key);
  EXPECT_TRUE(contains(change.body, "value=\"HOME\""));
  EXPECT_EQ(ann.post("/UpdatePUDELADDR", {{"PUD:CODE", "WORK"}, {"PUD:LOC", "SOUTH BANK"}, {"save_btn", "1"}})
                .status,
            303);
  EXPECT_EQ(one("SELECT CONCAT(CODE, '|', LOC) FROM pudeladdr WHERE REC_ID = ?", {key}), "WORK|SOUTH BANK");
  // An address removed while its form is open is not written again, and the form says so.
  ann.get("/UpdatePUDELADDR?Change_btn=Change&PUD%3AREC_ID=" + key);
  sql("UPDATE pudeladdr SET CLIENT_CODE = 'GONE' WHERE REC_ID = ?", {key});
  auto gone = ann.post("/UpdatePUDELADDR", {{"PUD:CODE", "LOST"}, {"PUD:LOC", "X"}, {"save_btn", "1"}});
  EXPECT_EQ(gone.status, 200);
  EXPECT_TRUE(contains(gone.body, "Record not found"));
  sql("UPDATE pudeladdr SET CLIENT_CODE = 'B10' WHERE REC_ID = ?", {key});
  EXPECT_EQ(one("SELECT CODE FROM pudeladdr WHERE REC_ID = ?", {key}), "WORK");
  // The suburb look-up fills the form's suburb.
  ann.get("/UpdatePUDELADDR?Change_btn=Change&PUD%3AREC_ID=" + key);
  ann.post("/UpdatePUDELADDR",
           {{"LookupField", "PUD:LOC"}, {"_lookupvalue", std::to_string(locationId("NORTHGATE"))}});
  EXPECT_TRUE(contains(ann.get("/UpdatePUDELADDR?FormState=" + ann.form).body, "value=\"NORTHGATE\""));
  EXPECT_EQ(ann.post("/UpdatePUDELADDR", {{"Delete_btn", "Delete"}, {"PUD:REC_ID", key}}).status, 303);
  EXPECT_EQ(one("SELECT COUNT(*) FROM pudeladdr"), "0");
}

// The enquiry's suburbs match the jobs' suburbs from their start, each on its own side.
TEST_F(JobBookingTest, TheEnquirysSuburbsNarrowTheListFromTheStartOfEachSide) {
  const std::string today = Date::today().toSql();
  sql("INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, REFERENCE, FR_LOC, TO_LOC, STATUS, JOB_SOURCE, "
      "TO_ACTION) "
      "VALUES (11, 'B10', ?, 'NS-SB', 'NORTH SIDE', 'SOUTH BANK', '', 'Local', 'D'), "
      "(12, 'B10', ?, 'SB-NG', 'SOUTH BANK', 'NORTHGATE', '', 'Local', 'D'), "
      "(13, 'B10', ?, 'EE-SBE', 'EAST END', 'SOUTH BANK EAST', '', 'Local', 'D')",
      {today, today, today});
  Browser ann = loggedIn("ACME", "ann");
  struct Case {
    const char* fr;
    const char* to;
    std::set<std::string> refs;
  } cases[] = {
      {"", "", {"NS-SB", "SB-NG", "EE-SBE"}},
      {"", "SOUTH", {"NS-SB", "EE-SBE"}},
      {"", "NORTH", {"SB-NG"}},
      {"", "SOUTH BANK EAST", {"EE-SBE"}},
      {"", "BANK", {}},  // from the start only
      {"", "%", {}},     // a wildcard is an ordinary character
      {"NORTH", "SOUTH", {"NS-SB"}},
      {"SOUTH", "SOUTH", {}},
      {"SOUTH", "", {"SB-NG"}},
  };
  for (const auto& k : cases) {
    ann.get("/JobSelection");
    ann.post("/JobSelection", {{"FROM_DATE", ""},
                               {"TO_DATE", ""},
                               {"FR_LOC", k.fr},
                               {"TO_LOC", k.to},
                               {"REFERENCE", ""},
                               {"save_btn", "1"}});
    auto list = ann.get("/BrowseINV");
    for (const char* ref : {"NS-SB", "SB-NG", "EE-SBE"})
      EXPECT_EQ(contains(list.body, std::string(">") + ref + "<"), k.refs.count(ref) == 1)
          << "from '" << k.fr << "' to '" << k.to << "': " << ref;
  }
}

// The suburb list completes a half-typed name in the calling field; a name typed in full,
// or none, lists every suburb, so another one can be chosen.
TEST_F(JobBookingTest, TheSuburbListIsNarrowedOnlyByANameThatIsNotWhole) {
  const std::set<std::string> all = {"NORTH SIDE", "SOUTH BANK", "EAST END", "NORTHGATE"};
  Browser ann = loggedIn("ACME", "ann");
  struct Case {
    const char* form;
    const char* field;
    const char* typed;
    std::set<std::string> listed;
  } cases[] = {
      {"UpdateINV", "INV:FR_LOC", "NORTH", {"NORTH SIDE", "NORTHGATE"}},
      {"UpdateINV", "INV:FR_LOC", "NORTH SIDE", all},
      {"UpdateINV", "INV:TO_LOC", "SOUTH BANK", all},
      {"UpdateINV", "INV:TO_LOC", "", all},
      {"UpdateINV", "INV:TO_LOC", "WEST", {}},
      {"UpdatePUDELADDR", "PUD:LOC", "EAST", {"EAST END"}},
      {"UpdatePUDELADDR", "PUD:LOC", "EAST END", all},
  };
  for (const auto& k : cases) {
    ann.get(std::string("/") + k.form + "?Insert_btn=Insert");
    ann.post(std::string("/") + k.form, {{k.field, k.typed}, {"_lookup_", k.field}});
    auto list = ann.get(std::string("/SelectLOCFILE?LookupField=") + web::urlEncode(k.field) +
                        "&LookupFrom=" + k.form);
    for (const std::string& name : all)
      EXPECT_EQ(contains(list.body, ">" + name + "<"), k.listed.count(name) == 1)
          << k.field << " '" << k.typed << "': " << name;
  }
}

// A changed address keeps its own code or takes another account's, never a second one
// of its own account's (codes compare without regard to case).
TEST_F(JobBookingTest, AChangedAddressCannotTakeACodeItsAccountAlreadyHas) {
  addAddress("B10", "HOME", "Acme Depot", "5 Dock Rd", "EAST END");
  const std::string work = std::to_string(addAddress("B10", "WORK", "Acme Works", "2 Mill Ln", "NORTHGATE"));
  addAddress("Z99", "DEPOT", "Other Depot", "7 Hidden Way", "NORTHGATE");
  Browser ann = loggedIn("ACME", "ann");
  struct Case {
    const char* code;
    const char* stored;  // the address's code afterwards
  } cases[] = {
      {"HOME", "WORK"},    // the account's other address
      {"home", "WORK"},    // the same in other letters
      {"WORK", "WORK"},    // its own code
      {"DEPOT", "DEPOT"},  // another account's code
      {"HOME", "DEPOT"},
  };
  for (const auto& k : cases) {
    ann.get("/UpdatePUDELADDR?Change_btn=Change&PUD%3AREC_ID=" + work);
    auto r =
        ann.post("/UpdatePUDELADDR", {{"PUD:CODE", k.code}, {"PUD:LOC", "NORTHGATE"}, {"save_btn", "1"}});
    const bool refused = std::string(k.stored) != k.code;
    EXPECT_EQ(r.status, refused ? 200 : 303) << k.code;
    EXPECT_EQ(contains(r.body, "Creates Duplicate Record on CODE_KEY --&gt; Address Code, Client Code"),
              refused)
        << k.code;
    EXPECT_EQ(one("SELECT CODE FROM pudeladdr WHERE REC_ID = ?", {work}), k.stored) << k.code;
  }
  EXPECT_EQ(one("SELECT COUNT(*) FROM pudeladdr WHERE CODE = 'HOME'"), "1");
}

// The value of attribute `name` in the first element with id `id`.
std::string attributeOf(const std::string& body, const std::string& id, const std::string& name) {
  const auto at = body.find("id=\"" + id + "\"");
  if (at == std::string::npos) return "<no " + id + ">";
  const auto end = body.find('>', at);
  const auto attr = body.find(" " + name + "=\"", at);
  if (attr == std::string::npos || attr > end) return "<no " + name + ">";
  const auto from = attr + name.size() + 3;
  return body.substr(from, body.find('"', from) - from);
}

// The address form in its own words: each field's comment and mark, a blank address code
// refused as "Must not be Zero or Blank" and a blank suburb as required, the suburb's
// comment the town its name finds (typed or chosen; a name of no town is taken with
// none), and a town chosen in the list goes on to the company name.
TEST_F(JobBookingTest, TheAddressFormTellsEachFieldInItsOwnWords) {
  Browser ann = loggedIn("ACME", "ann");
  const auto commentOf = [](const std::string& body, const char* field) {
    const std::regex re("id=\"updatepudeladdr_pud__" + std::string(field) + "_comment_div\"[^>]*>([^<]*)<");
    std::smatch m;
    return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(none)");
  };
  const auto classOf = [](const std::string& body, const char* field) {
    return attributeOf(body, "updatepudeladdr_pud__" + std::string(field), "class");
  };
  const auto focusOf = [](const std::string& body) {
    const std::regex re("name=\"([^\"]*)\"[^>]*data-focus=\"1\"");
    std::smatch m;
    return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(none)");
  };
  auto opened = ann.get("/UpdatePUDELADDR?Insert_btn=Insert");
  const std::string form = ann.form;
  const struct {
    const char* field;
    const char* comment;
    bool required;
  } fields[] = {{"client_code", "Required", true},
                {"code", "Must not be Zero or Blank", false},
                {"loc", "", true},
                {"det1", "", false},
                {"det2", "", false},
                {"det3", "", false},
                {"det4", "", false}};
  for (const auto& f : fields) {
    EXPECT_EQ(commentOf(opened.body, f.field), f.comment) << f.field;
    EXPECT_EQ(contains(classOf(opened.body, f.field), "formrqd"), f.required) << f.field;
  }
  EXPECT_EQ(focusOf(opened.body), "PUD:CODE");
  // Nothing typed: each blank told beside its field, the address code's first.
  auto blank = ann.post("/UpdatePUDELADDR", {{"PUD:CODE", ""}, {"PUD:LOC", ""}, {"save_btn", "1"}});
  EXPECT_EQ(blank.status, 200);
  EXPECT_TRUE(contains(blank.body, "data-alert=\"Address Code Must not be Zero or Blank\"")) << blank.body;
  EXPECT_EQ(commentOf(blank.body, "code"), "Address Code Must not be Zero or Blank");
  EXPECT_EQ(commentOf(blank.body, "loc"), "Suburb/Town Name Required");
  EXPECT_EQ(focusOf(blank.body), "PUD:CODE");
  EXPECT_EQ(one("SELECT COUNT(*) FROM pudeladdr"), "0");
  // A suburb typed: its comment is the town it names, or nothing.
  for (const auto& [typed, town] :
       std::vector<std::pair<std::string, std::string>>{{"NORTHGATE", "NORTHGATE"}, {"NOWHERE", ""}}) {
    auto part =
        ann.part("/updatepudeladdr_pud__loc_value", {{"event", "1"}, {"Value", typed}, {"FormState", form}});
    EXPECT_EQ(commentOf(part.body, "loc"), town) << typed << part.body;
  }
  // A town chosen in the list: shown with its name beside it, the company name next.
  ann.post("/UpdatePUDELADDR", {{"_lookup_", "PUD:LOC"}, {"PUD:CODE", "HOME"}, {"FormState", form}});
  auto chosen = ann.post("/UpdatePUDELADDR", {{"LookupField", "PUD:LOC"},
                                              {"_lookupvalue", std::to_string(locationId("EAST END"))},
                                              {"FormState", form}});
  ASSERT_EQ(chosen.status, 303);
  auto back = ann.get("/" + chosen.location);
  EXPECT_TRUE(contains(back.body, "value=\"EAST END\""));
  EXPECT_EQ(commentOf(back.body, "loc"), "EAST END");
  EXPECT_EQ(focusOf(back.body), "PUD:DET1");
  // A name of no town is taken as typed.
  auto saved =
      ann.post("/UpdatePUDELADDR",
               {{"PUD:CODE", "home"}, {"PUD:LOC", "nowhere"}, {"FormState", form}, {"save_btn", "1"}});
  EXPECT_EQ(saved.status, 303) << saved.body.substr(0, 2000);
  EXPECT_EQ(one("SELECT CONCAT(CODE, '|', LOC) FROM pudeladdr"), "HOME|NOWHERE");
}

// A job's form takes addresses of the account it was opened under only: another account
// chosen in a second tab meanwhile does not make that account's addresses the form's, nor
// keep the form's own from it; the job saved under its account holds none of the other's.
TEST_F(JobBookingTest, AJobFormTakesTheAddressesOfTheAccountItWasOpenedUnder) {
  sql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 2, 'Z99')");
  const std::uint32_t own = addAddress("B10", "OWN", "Acme Depot", "5 Dock Rd", "EAST END");
  const std::uint32_t theirs = addAddress("Z99", "THEIRS", "Zed Yard", "7 Far St", "NORTHGATE");
  Browser ann = loggedIn("ACME", "ann");
  const auto choose = [&](const std::string& account) {
    ann.get("/GetAccount");
    EXPECT_EQ(ann.post("/GetAccount", {{"CURRENT_CLIENT_CODE", account}, {"save_btn", "1"}}).status, 303);
  };
  ann.get("/UpdateINV?Insert_btn=Insert");
  const std::string form = ann.form;
  choose("Z99");
  // Rows sent back to the form as a look-up list sends them: the other account's (a list
  // drawn for another form) is not taken, the form's own account's is.
  for (const auto& [field, key] :
       std::vector<std::pair<std::string, std::uint32_t>>{{"INV:FR_DET1", theirs}, {"INV:TO_DET1", own}})
    EXPECT_EQ(ann.post("/UpdateINV",
                       {{"LookupField", field}, {"_lookupvalue", std::to_string(key)}, {"FormState", form}})
                  .status,
              303)
        << field;
  choose("B10");
  auto page = ann.get("/UpdateINV?FormState=" + form);
  EXPECT_FALSE(contains(page.body, "Zed Yard"));
  EXPECT_TRUE(contains(page.body, "value=\"Acme Depot\""));
  auto saved = ann.post("/UpdateINV", {{"INV:JOB_TYPE", "LCL"},
                                       {"INV:SERVICE", "STD"},
                                       {"INV:FR_LOC", "NORTH SIDE"},
                                       {"INV:WEIGHT", "23"},
                                       {"FormState", form},
                                       {"save_btn", "1"}});
  ASSERT_EQ(saved.status, 303) << saved.body.substr(0, 3000);
  EXPECT_EQ(one("SELECT CONCAT_WS('|', CLIENT_CODE, FR_DET1, FR_DET2, FR_LOC, TO_DET1, TO_DET2, TO_LOC) FROM "
                "inv WHERE JOB_NO = ?",
                {std::stoul(jobNoFrom(saved.location))}),
            "B10|||NORTH SIDE|Acme Depot|5 Dock Rd|EAST END");
}

// The address look-up opened from a job form lists the addresses of the account the form
// was opened under, also after another account was chosen in a second tab (on every sort
// and as a dialog's part), and the row chosen there fills the form; the address book
// follows the account the session chose.
TEST_F(JobBookingTest, TheAddressLookUpListsTheAddressesOfTheAccountItsFormWasOpenedUnder) {
  sql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 2, 'Z99')");
  const std::uint32_t own = addAddress("B10", "OWN", "Acme Depot", "5 Dock Rd", "EAST END");
  addAddress("Z99", "THEIRS", "Zed Yard", "7 Far St", "NORTHGATE");
  Browser ann = loggedIn("ACME", "ann");
  ann.get("/UpdateINV?Insert_btn=Insert");
  const std::string form = ann.form;
  ann.get("/GetAccount");
  ASSERT_EQ(ann.post("/GetAccount", {{"CURRENT_CLIENT_CODE", "Z99"}, {"save_btn", "1"}}).status, 303);
  const auto listsOwn = [&](const Browser::Reply& list, const std::string& road) {
    EXPECT_EQ(list.status, 200) << road;
    EXPECT_TRUE(contains(list.body, "Acme Depot")) << road;
    EXPECT_FALSE(contains(list.body, "Zed Yard")) << road;
    EXPECT_TRUE(contains(list.body, "name=\"_lookupvalue\" value=\"" + std::to_string(own) + "\"")) << road;
  };
  for (const char* popup : {"", "1"}) {
    httplib::Params asked{{"INV:REFERENCE", "typed first"}, {"_lookup_", "INV:FR_DET1"}, {"FormState", form}};
    if (*popup) asked.emplace("_popup_", popup);
    auto open = ann.post("/UpdateINV", asked);
    ASSERT_EQ(open.status, 303) << popup;
    listsOwn(ann.get("/" + open.location), std::string("opened ") + popup);
  }
  listsOwn(ann.get("/SelectPUDELADDR?SelectPUDELADDR_sort=-4&LookupField=INV%3AFR_DET1&LookupFrom=UpdateINV&"
                   "FormState=" +
                   form),
           "sorted");
  // The list's Select posts the row to the form, which takes it.
  auto chosen =
      ann.post("/UpdateINV", {{"LookupField", "INV:FR_DET1"}, {"_lookupvalue", std::to_string(own)}});
  ASSERT_EQ(chosen.status, 303);
  auto page = ann.get("/" + chosen.location);
  EXPECT_TRUE(contains(page.body, "value=\"Acme Depot\"")) << page.body.substr(0, 3000);
  EXPECT_TRUE(contains(page.body, "value=\"5 Dock Rd\""));
  EXPECT_TRUE(contains(page.body, "value=\"typed first\""));
  // The address book is the account chosen last.
  auto book = ann.get("/BrowsePUDELADDR");
  EXPECT_TRUE(contains(book.body, "Zed Yard"));
  EXPECT_FALSE(contains(book.body, "Acme Depot"));
}

// The values a look-up list's form posts with a row's Select: its hidden inputs as the
// page holds them (a browser posts no other), and the row's key.
httplib::Params listChoice(const std::string& list, std::uint32_t key) {
  httplib::Params values{{"_lookupvalue", std::to_string(key)}};
  const auto from = list.find("<form method=\"post\"");
  const auto to = list.find("</form>", from);
  if (from == std::string::npos || to == std::string::npos) return values;
  const std::string form = list.substr(from, to - from);
  static const std::regex hidden("<input type=\"hidden\" name=\"([^\"]+)\" value=\"([^\"]*)\"");
  for (std::sregex_iterator i(form.begin(), form.end(), hidden), end; i != end; ++i)
    values.emplace((*i)[1], (*i)[2]);
  return values;
}

// A sort of a look-up list as its header link asks it.
std::string sortLink(const std::string& list) {
  static const std::regex link("href=\"(SelectPUDELADDR\\?SelectPUDELADDR_sort=[^\"]*)\"");
  std::smatch m;
  if (!std::regex_search(list, m, link)) return {};
  std::string href = m[1];
  for (std::size_t at; (at = href.find("&amp;")) != std::string::npos;) href.replace(at, 5, "&");
  return "/" + href;
}

// Two job forms open in two tabs of one login, each with its address look-up open (the
// second opened after the first): each list lists its own form's account (on every sort
// too), and a row chosen in either goes into the form whose look-up opened the list, which
// then shows its own booking; the other form is left as it was. Tabs of one account, and
// of two (the second tab chose another account before it opened its form).
TEST_F(JobBookingTest, ALookUpsChoiceGoesIntoTheFormThatOpenedIt) {
  sql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 2, 'Z99')");
  const std::uint32_t depot = addAddress("B10", "DEPOT", "Acme Depot", "5 Dock Rd", "NORTH SIDE");
  const std::uint32_t yard = addAddress("B10", "YARD", "Acme Yard", "8 Quay St", "NORTH SIDE");
  const std::uint32_t zed = addAddress("Z99", "ZED", "Zed Yard", "7 Far St", "NORTH SIDE");
  struct Case {
    const char* tabs;
    const char* secondAccount;
    std::uint32_t secondAddress;
    const char* secondCompany;
  };
  for (const Case& k :
       {Case{"one account", "B10", yard, "Acme Yard"}, Case{"two accounts", "Z99", zed, "Zed Yard"}}) {
    sql("DELETE FROM inv");
    Browser ann = loggedIn("ACME", "ann");
    ann.get("/UpdateINV?Insert_btn=Insert");
    const std::string first = ann.form;
    ann.get("/GetAccount");
    ASSERT_EQ(ann.post("/GetAccount", {{"CURRENT_CLIENT_CODE", k.secondAccount}, {"save_btn", "1"}}).status,
              303);
    ann.get("/UpdateINV?Insert_btn=Insert");
    const std::string second = ann.form;
    ASSERT_NE(first, second) << k.tabs;
    // Each tab presses its pickup address's look-up, the first tab first.
    const auto lookUp = [&](const std::string& form, const char* reference) {
      auto open = ann.post("/UpdateINV",
                           {{"INV:REFERENCE", reference}, {"_lookup_", "INV:FR_DET1"}, {"FormState", form}});
      EXPECT_EQ(open.status, 303) << k.tabs;
      return "/" + open.location;
    };
    const std::string firstList = lookUp(first, "FIRST TAB");
    const std::string secondList = lookUp(second, "SECOND TAB");
    auto list = ann.get(firstList);
    const auto listsFirstAccount = [&](const Browser::Reply& r, const std::string& road) {
      EXPECT_TRUE(contains(r.body, "Acme Depot")) << k.tabs << road;
      EXPECT_FALSE(contains(r.body, "Zed Yard")) << k.tabs << road;
    };
    listsFirstAccount(list, " the first tab's list");
    const std::string sorted = sortLink(list.body);
    ASSERT_FALSE(sorted.empty()) << k.tabs;
    listsFirstAccount(ann.get(sorted), " sorted");
    EXPECT_TRUE(contains(list.body, "href=\"UpdateINV?FormState=" + first + "\">Close")) << k.tabs;
    // The first tab chooses in its list: the first form takes the row.
    ann.form.clear();  // the browser posts the list's form as it stands
    auto chosen = ann.post("/UpdateINV", listChoice(list.body, depot));
    ASSERT_EQ(chosen.status, 303) << k.tabs;
    auto page = ann.get("/" + chosen.location);
    EXPECT_EQ(ann.form, first) << k.tabs << " shows the first tab's form";
    EXPECT_TRUE(contains(page.body, "value=\"FIRST TAB\"")) << k.tabs;
    EXPECT_TRUE(contains(page.body, "value=\"Acme Depot\"")) << k.tabs;
    EXPECT_FALSE(contains(page.body, "SECOND TAB")) << k.tabs;
    // The second tab's list is still its own, and its choice goes into its own form.
    list = ann.get(secondList);
    EXPECT_TRUE(contains(list.body, k.secondCompany)) << k.tabs;
    ann.form.clear();
    chosen = ann.post("/UpdateINV", listChoice(list.body, k.secondAddress));
    ASSERT_EQ(chosen.status, 303) << k.tabs;
    page = ann.get("/" + chosen.location);
    EXPECT_EQ(ann.form, second) << k.tabs << " shows the second tab's form";
    EXPECT_TRUE(contains(page.body, "value=\"SECOND TAB\"")) << k.tabs;
    EXPECT_TRUE(contains(page.body, std::string("value=\"") + k.secondCompany + "\"")) << k.tabs;
    EXPECT_FALSE(contains(page.body, "Acme Depot")) << k.tabs;
    // Saved under the account each was opened for (the first only while that is the
    // session's), each job holds the address chosen in its own tab.
    const auto save = [&](const std::string& form) {
      return ann
          .post("/UpdateINV", {{"INV:JOB_TYPE", "LCL"},
                               {"INV:SERVICE", "STD"},
                               {"INV:TO_LOC", "SOUTH BANK"},
                               {"INV:WEIGHT", "23"},
                               {"FormState", form},
                               {"save_btn", "1"}})
          .status;
    };
    EXPECT_EQ(save(second), 303) << k.tabs;
    ann.get("/GetAccount");
    ASSERT_EQ(ann.post("/GetAccount", {{"CURRENT_CLIENT_CODE", "B10"}, {"save_btn", "1"}}).status, 303);
    EXPECT_EQ(save(first), 303) << k.tabs;
    EXPECT_EQ(one("SELECT GROUP_CONCAT(CONCAT_WS('|', REFERENCE, CLIENT_CODE, FR_DET1, FR_DET2) ORDER BY "
                  "REFERENCE) FROM inv"),
              std::string("FIRST TAB|B10|Acme Depot|5 Dock Rd,SECOND TAB|") + k.secondAccount + "|" +
                  k.secondCompany + "|" + (k.secondAddress == zed ? "7 Far St" : "8 Quay St"))
        << k.tabs;
  }
}

// A number entry holding 10 000 characters is a post of a few kilobytes, well within
// what the site takes: its check and the save both reach the form, which refuses it with
// the field's message and keeps everything as typed. A post larger than the site takes
// is answered with the site's page and a message, saves nothing, and the form goes on.
TEST_F(JobBookingTest, ALongNumberReachesTheFormAndAPostBeyondTheSitesLimitIsToldSo) {
  Browser ann = loggedIn("ACME", "ann");
  const std::string typed(10000, '7');
  const std::string told = "Total Items must be a whole number from 0 to 32767.";
  ann.get("/UpdateINV?Insert_btn=Insert");
  const std::string form = ann.form;
  auto checked =
      ann.part("/updateinv_inv__items_value", {{"event", "1"}, {"Value", typed}, {"FormState", form}});
  EXPECT_EQ(checked.status, 200);
  EXPECT_TRUE(contains(checked.body, told)) << checked.body.substr(0, 2000);
  httplib::Params fields = bookingFields("LONG-NUMBER");
  fields.erase("INV:ITEMS");
  fields.emplace("INV:ITEMS", typed);
  fields.emplace("FormState", form);
  auto refused = ann.post("/UpdateINV", fields);
  EXPECT_EQ(refused.status, 200);
  EXPECT_TRUE(contains(refused.body, told)) << refused.body.substr(0, 2000);
  EXPECT_TRUE(contains(refused.body, "value=\"" + typed + "\""));
  EXPECT_TRUE(contains(refused.body, "value=\"LONG-NUMBER\""));
  EXPECT_TRUE(contains(refused.body, ">Ring the bell</textarea>"));

  // Beyond the limit: the client site without files (1 MB at most), so the post stays small.
  web::SiteSettings site = client_->site();
  site.maxUploadBytes = 0;
  web::PortalServer small(site, portal::clientRoutes());
  ASSERT_TRUE(small.start()) << small.problem();
  Browser there(small.port(), site.cookieName());
  there.cookie = ann.cookie;  // the same session, served by a second server of the site
  there.token = ann.token;
  fields = bookingFields("TOO-MUCH");
  fields.erase("INV:DRIVER_INSTR");
  fields.emplace("INV:DRIVER_INSTR", std::string(static_cast<std::size_t>(site.maxPostBytes()), 'x'));
  fields.emplace("FormState", form);
  auto tooLarge = there.post("/UpdateINV", fields);
  EXPECT_EQ(tooLarge.status, 413);
  EXPECT_TRUE(contains(tooLarge.body, "<html")) << tooLarge.body.substr(0, 2000);
  EXPECT_TRUE(contains(tooLarge.body, "Ann from"));  // the site's own page, its header
  EXPECT_TRUE(contains(tooLarge.body, "nothing of it was saved"));
  EXPECT_TRUE(contains(tooLarge.body, "data-alert="));  // for the page script, over the form
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv"), "0");
  // The session and its form go on: the form saves as typed once the entries are mended.
  fields = bookingFields("MENDED");
  fields.emplace("FormState", form);
  auto saved = there.post("/UpdateINV", fields);
  ASSERT_EQ(saved.status, 303) << saved.body.substr(0, 2000);
  EXPECT_EQ(one("SELECT CONCAT(ITEMS, '|', DRIVER_INSTR) FROM inv WHERE REFERENCE = 'MENDED'"),
            "1|Ring the bell");
}

TEST_F(JobBookingTest, FormsOpenedOverTheirListsSaveInTheDialogAndTheListIsRefreshedInPlace) {
  Browser ann = loggedIn("ACME", "ann");
  const std::string job = book(ann, bookingFields("POP-1"));
  ASSERT_FALSE(job.empty());
  ann.post("/JobSelection", {{"FROM_DATE", ""}, {"TO_DATE", ""}, {"save_btn", "1"}});
  auto list = ann.get("/BrowseINV");
  EXPECT_EQ(attributeOf(list.body, "BrowseINV_update_b", "data-popup-form"), "1");
  EXPECT_EQ(attributeOf(list.body, "BrowseINV_update_b", "data-list"), "browseinv");
  EXPECT_TRUE(contains(list.body, "name=\"Change_btn\""));

  // The job opened for change in a dialog: the form's part alone, its heading the title.
  auto form = ann.get("/UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + job + "&_popup_=1");
  ASSERT_EQ(form.status, 200);
  EXPECT_EQ(form.body.rfind("<div id=\"popup_updateinv_div\" class=\"nt-hidden\">", 0), 0u)
      << form.body.substr(0, 200);
  EXPECT_FALSE(contains(form.body, "<html"));
  EXPECT_FALSE(contains(form.body, "class=\"MainHeading\""));
  EXPECT_EQ(attributeOf(form.body, "updateinv_div", "data-popup-title"), "Job Booking");
  EXPECT_TRUE(contains(form.body, "name=\"_popup_\" value=\"1\""));

  // Saved through the dialog: a marker instead of a page, naming the row to refresh
  // and the job's view to show next.
  auto saved =
      ann.post("/UpdateINV", {{"INV:POD_NAME", "Mary <Jones>"}, {"_popup_", "1"}, {"save_btn", "1"}});
  ASSERT_EQ(saved.status, 200) << saved.location;
  EXPECT_EQ(attributeOf(saved.body, "vok-popup-done", "data-action"), "2");
  EXPECT_EQ(attributeOf(saved.body, "vok-popup-done", "data-key"), job);
  EXPECT_EQ(plain(attributeOf(saved.body, "vok-popup-done", "data-next")),
            "UpdateINV?View_btn=View&amp;INV:JOB_NO=" + job + "&amp;_popup_=1");
  EXPECT_EQ(one("SELECT POD_NAME FROM inv WHERE JOB_NO = ?", {job}), "Mary <Jones>");
  // The row's cells again, each by its id; nothing of it for another client.
  auto row = ann.part("/browseinv_row", {{"INV:JOB_NO", job}});
  EXPECT_TRUE(
      contains(row.body, "<div id=\"browseinv_inv__pod_name_" + job + "_div\">Mary &lt;Jones&gt;</div>"))
      << row.body;
  EXPECT_FALSE(contains(row.body, "<tr"));
  Browser bob = loggedIn("OTHER", "bob");
  bob.get("/JobSelection");  // the logged-in session's token
  bob.post("/JobSelection", {{"FROM_DATE", ""}, {"TO_DATE", ""}, {"save_btn", "1"}});
  EXPECT_EQ(bob.part("/browseinv_row", {{"INV:JOB_NO", job}}).body, "");
  EXPECT_EQ(bob.part("/browseinv_refresh", {}).body.find(job), std::string::npos);
  // The whole list again, in the order the session chose.
  ann.get("/BrowseINV?BrowseINV_sort=-5");
  auto whole = ann.part("/browseinv_refresh", {});
  EXPECT_TRUE(contains(whole.body, "<div id=\"browseinv_div\" class=\"adiv\">"));
  EXPECT_TRUE(contains(whole.body, "BrowseINV_sort=5"));  // the header turns the descending sort

  // A booking in a dialog goes on to show the booked job there.
  ann.get("/UpdateINV?Insert_btn=Insert&_popup_=1");
  auto fields = bookingFields("POP-2");
  fields.emplace("_popup_", "1");
  auto booked = ann.post("/UpdateINV", fields);
  ASSERT_EQ(booked.status, 200);
  const std::string second = attributeOf(booked.body, "vok-popup-done", "data-key");
  EXPECT_EQ(attributeOf(booked.body, "vok-popup-done", "data-action"), "1");
  EXPECT_EQ(one("SELECT REFERENCE FROM inv WHERE JOB_NO = ?", {second}), "POP-2");
  EXPECT_TRUE(contains(ann.part("/browseinv_refresh", {}).body,
                       "data-nt-id=\"" + second + "\" class=\"nt-selected\""));

  // An address added through its dialog: refused and shown again in the dialog, the
  // suburb from its look-up (which goes back into the dialog), then saved.
  ann.get("/BrowsePUDELADDR");
  ann.get("/UpdatePUDELADDR?Insert_btn=Insert&_popup_=1");
  auto refused = ann.post("/UpdatePUDELADDR", {{"PUD:CODE", "HOME"}, {"_popup_", "1"}, {"save_btn", "1"}});
  EXPECT_EQ(refused.status, 200);
  EXPECT_EQ(refused.body.rfind("<div id=\"popup_updatepudeladdr_div\" class=\"nt-hidden\">", 0), 0u);
  EXPECT_TRUE(contains(refused.body, "data-alert=\"Suburb/Town Name Required\""));
  EXPECT_TRUE(contains(refused.body, "formerror"));
  auto lookup =
      ann.post("/UpdatePUDELADDR", {{"_lookup_", "PUD:LOC"}, {"PUD:CODE", "HOME"}, {"_popup_", "1"}});
  EXPECT_EQ(
      plain(lookup.location),
      "SelectLOCFILE?LookupField=PUD:LOC&LookupFrom=UpdatePUDELADDR&FormState=" + ann.form + "&_popup_=1");
  auto chosen = ann.post("/UpdatePUDELADDR", {{"LookupField", "PUD:LOC"},
                                              {"_lookupvalue", std::to_string(locationId("NORTHGATE"))},
                                              {"_popup_", "1"}});
  EXPECT_EQ(chosen.location, "UpdatePUDELADDR?FormState=" + ann.form + "&_popup_=1");
  auto back = ann.get("/" + chosen.location);
  EXPECT_EQ(back.body.rfind("<div id=\"popup_updatepudeladdr_div\" class=\"nt-hidden\">", 0), 0u);
  EXPECT_TRUE(contains(back.body, "value=\"NORTHGATE\""));
  EXPECT_TRUE(contains(back.body, "value=\"HOME\""));
  auto added =
      ann.post("/UpdatePUDELADDR",
               {{"PUD:CODE", "HOME"}, {"PUD:LOC", "NORTHGATE"}, {"_popup_", "1"}, {"save_btn", "1"}});
  ASSERT_EQ(added.status, 200);
  const std::string address = one("SELECT REC_ID FROM pudeladdr WHERE CODE = 'HOME'");
  EXPECT_EQ(attributeOf(added.body, "vok-popup-done", "data-key"), address);
  EXPECT_EQ(attributeOf(added.body, "vok-popup-done", "data-next"), "");  // the dialog closes
  EXPECT_TRUE(contains(ann.part("/browsepudeladdr_refresh", {}).body,
                       "data-nt-id=\"" + address + "\" class=\"nt-selected\""));
  // Deleted from the list with the dialog's marker; a cancel only closes.
  auto deleted =
      ann.post("/UpdatePUDELADDR", {{"Delete_btn", "Delete"}, {"PUD:REC_ID", address}, {"_popup_", "1"}});
  EXPECT_EQ(attributeOf(deleted.body, "vok-popup-done", "data-action"), "3");
  EXPECT_EQ(one("SELECT COUNT(*) FROM pudeladdr"), "0");
  auto cancelled = ann.post("/UpdatePUDELADDR", {{"cancel_btn", "1"}, {"_popup_", "1"}});
  EXPECT_EQ(cancelled.status, 200);
  EXPECT_TRUE(contains(cancelled.body, "id=\"vok-popup-done\""));
}

TEST_F(JobBookingTest, EightClientsBookingAtOnceGetUniqueNumbersAndEveryJobIsPriced) {
  constexpr int kClients = 8;
  constexpr int kJobsEach = 3;
  std::vector<Browser> browsers;
  for (int i = 0; i < kClients; ++i) browsers.push_back(loggedIn("ACME", "ann"));
  std::atomic<int> booked{0};
  std::vector<std::thread> threads;
  startBookings(threads, browsers, kJobsEach, "P", booked);
  for (auto& t : threads) t.join();
  EXPECT_EQ(booked.load(), kClients * kJobsEach);
  EXPECT_EQ(one("SELECT COUNT(DISTINCT JOB_NO) FROM inv"), std::to_string(kClients * kJobsEach));
  EXPECT_EQ(one("SELECT COUNT(*) FROM inv WHERE INV_CHG = 34.10 AND GST_AMT = 3.41"),
            std::to_string(kClients * kJobsEach));
  EXPECT_EQ(one("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'"),
            std::to_string(1000 + kClients * kJobsEach));
  EXPECT_EQ(one("SELECT MAX(JOB_NO) - MIN(JOB_NO) + 1 FROM inv"), std::to_string(kClients * kJobsEach));
}

// The desktop takes job numbers from the same counter while clients book on the web:
// no number is both a web job's and the desktop's, and together they are the counter's
// run without a gap.
TEST_F(JobBookingTest, WebBookingsAndTheDesktopsNumbersAtOnceNeverShareANumber) {
  constexpr int kClients = 4;
  constexpr int kJobsEach = 4;
  constexpr int kDesktopNumbers = 16;
  std::vector<Browser> browsers;
  for (int i = 0; i < kClients; ++i) browsers.push_back(loggedIn("ACME", "ann"));
  std::set<std::string> desktop;
  std::atomic<int> booked{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 0; i < kDesktopNumbers; ++i) desktop.insert(std::to_string(GET_NEXT_NUMBER("INV")));
    db::Connection::forThread().disconnect();
  });
  startBookings(threads, browsers, kJobsEach, "D", booked);
  for (auto& t : threads) t.join();
  const int total = kClients * kJobsEach + kDesktopNumbers;
  EXPECT_EQ(booked.load(), kClients * kJobsEach);
  EXPECT_EQ(desktop.size(), static_cast<std::size_t>(kDesktopNumbers));
  EXPECT_EQ(desktop.count("0"), 0u);
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT JOB_NO FROM inv"));
  std::set<std::string> all = desktop;
  while (st.fetch()) EXPECT_TRUE(all.insert(st.text(1).value_or("")).second) << "shared: " << *st.text(1);
  EXPECT_EQ(all.size(), static_cast<std::size_t>(total));
  EXPECT_EQ(one("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'"),
            std::to_string(1000 + total));
  EXPECT_EQ(
      one("SELECT MIN(JOB_NO) >= 1001 AND MAX(JOB_NO) <= " + std::to_string(1000 + total) + " FROM inv"),
      "1");
}

}  // namespace

namespace {

TEST(WebSessionMerge, TwoRequestsOfOneSessionAtOnceEachKeepWhatTheyChanged) {
  // A field's check posted beside its form's save: both read the session, then each
  // writes; neither may undo the other's values.
  web::WebSession s = web::WebSessionStore::create("client");
  s.values.set("Kept", "0");
  s.values.set("Dropped", "x");
  ASSERT_TRUE(web::WebSessionStore::save(s));
  auto first = web::WebSessionStore::load("client", s.id);
  auto second = web::WebSessionStore::load("client", s.id);
  ASSERT_TRUE(first && second);
  first->values.set("FromDate_SQL", "2026-12-14");
  first->values.remove("Dropped");
  second->values.set("REFERENCE", "PO-1");
  second->values.set("Kept", "2");
  ASSERT_TRUE(web::WebSessionStore::save(*first));
  ASSERT_TRUE(web::WebSessionStore::save(*second));
  auto after = web::WebSessionStore::load("client", s.id);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->values.get("FromDate_SQL"), "2026-12-14");
  EXPECT_EQ(after->values.get("REFERENCE"), "PO-1");
  EXPECT_EQ(after->values.get("Kept"), "2");
  EXPECT_FALSE(after->values.has("Dropped"));
}

}  // namespace
