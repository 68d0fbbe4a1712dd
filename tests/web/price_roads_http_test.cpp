// One table of jobs priced through the three roads a job is priced by: the office's
// client charge on a stored job, the client portal's booking form and the booking
// portal's booking form with its extra legs booked through the leg form, both over real
// HTTP against the real database. The roads agree on every job, except where the web's
// pricing is meant to differ, and each such case names the rule it shows. A job with
// what only the office types (hire and waiting time, dimensions) is priced by the
// booking portal as a stored job, as a change of its legs prices it.
//
// Every figure was worked out by hand; the comment above each case shows the sum.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "dictionary/reads/inv.h"
#include "platform/base/error_object.h"
#include "platform/base/picture.h"
#include "platform/db/statement.h"
#include "platform/security/password_hash.h"
#include "platform/web/portal_server.h"
#include "services/pricing/pricing.h"
#include "tests/services/pricing_fixture.h"
#include "tests/web/browser.h"
#include "web/booking/booking_job_form.h"
#include "web/booking/booking_pages.h"
#include "web/portal/portal_pages.h"

using namespace vok;
using test::Browser;
using test::dec;

static auto* const priceRoadsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("priceroads"));

namespace {

constexpr std::int32_t kHour = 360000;  // time fields hold hundredths of a second

void roadSql(const std::string& statement, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(statement, params)) << statement << ": " << c.lastError().describe();
}

std::string roadText(const std::string& query, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  if (!st.run(query, params) || !st.fetch()) return "none";
  return st.text(1).value_or("null");
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The alert a page carries for its script to show, as the user reads it.
std::string alertIn(const std::string& body) {
  static const std::regex re("data-alert=\"([^\"]*)\"");
  std::smatch m;
  if (!std::regex_search(body, m, re)) return "(no alert)";
  std::string text = m[1];
  for (auto [entity, plain] : {std::pair{"&#39;", "'"}, std::pair{"&#x27;", "'"}, std::pair{"&quot;", "\""},
                               std::pair{"&amp;", "&"}})
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, std::strlen(entity), plain);
  return text;
}

std::string inputIn(const std::string& body, const std::string& name) {
  const std::regex re("name=\"" + name + "\"[^>]*value=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(no input)");
}

// A date as the portals' date fields take it.
std::string typedDate(int daysAfterToday) { return formatDate(Date::today() + daysAfterToday, "@D6"); }

// --- The world of every case ------------------------------------------------------------
//
// Suburbs NORTH SIDE (grid 1), SOUTH BANK (2), EAST END (3), ALDER FLAT (4), FAR REACH (5);
// NORTH SIDE-SOUTH BANK 12 km, EAST END-SOUTH BANK 7 km (stored only that way round),
// NORTH SIDE-ALDER FLAT 24 km, EAST END-ALDER FLAT 30 km, SOUTH BANK-FAR REACH 9000 km.
// Client ACME: codes GOLD and SILVER (job discounts 10 and 5 %), a blank third code
// (no discount); rates dated 2024-01-01 before its change date, 30 days from today, and
// 2025-01-01 from then on; no fuel surcharge, no GST, no round-up. Service STD (cubic
// factor 250), offered on the web. The job: STD, NORTH SIDE to SOUTH BANK, 1 item,
// 1.0 kg, dated today.

void resetWorld() {
  test::emptyTables({"RATES", "RATES_WBREAK", "CUSTDISC", "CUSTRATES", "CUSTCUBCONV", "INV_DIM"});
  roadSql(
      "UPDATE custfile SET RATE_CODE = 'GOLD', RATE_CODE2 = 'SILVER', RATE_CODE3 = '', JOB_DISC = 10, "
      "JOB_DISC2 = 5, JOB_DISC3 = 0, RATE_DATE1 = '2024-01-01', RATE_DATE2 = '2025-01-01', "
      "RATE_DATE_CHANGE = ? WHERE CLIENT_CODE = 'ACME'",
      {db::Param((Date::today() + 30).toSql())});
  roadSql("UPDATE control SET ROUND_UP_TO = 0");
}

std::uint32_t lastRate = 0;

std::uint32_t rate(const char* code, const char* from, const char* to, const char* basic,
                   const std::function<void(dict::RATES_Record&)>& fill = {}) {
  const std::uint32_t id = ++lastRate;
  test::putRate(id, [&](auto& r) {
    r.RATE_CODE = code;
    r.FR_LOC = from;
    r.TO_LOC = to;
    r.BASIC_CHG = dec(basic);
    if (fill) fill(r);
  });
  return id;
}

// GOLD basic 20.00, 100 kg free, 25 kg blocks, breaks at 2, 10 and 20 blocks, 4, 3, 2, 1 a block.
void weightRate(const char* usage) {
  rate("GOLD", "", "", "20.00", [&](auto& r) {
    r.WEIGHT_FREE = dec("100.0");
    r.WEIGHT_BLOCK = dec("25.0");
    r.WEIGHT_BRK1 = 2;
    r.WEIGHT_RATE1 = dec("4.0000");
    r.WEIGHT_BRK2 = 10;
    r.WEIGHT_RATE2 = dec("3.0000");
    r.WEIGHT_BRK3 = 20;
    r.WEIGHT_RATE3 = dec("2.0000");
    r.WEIGHT_RATE4 = dec("1.0000");
    r.WEIGHT_BRK_USAGE = usage;
  });
}

// GOLD basic 20.00, item breaks at 2, 4, 6 and 8, 1.00 to 5.00 an item.
void itemRate(const char* usage) {
  rate("GOLD", "", "", "20.00", [&](auto& r) {
    r.ITEM_BRK1 = 2;
    r.ITEM_BRK2 = 4;
    r.ITEM_BRK3 = 6;
    r.ITEM_BRK4 = 8;
    r.ITEM_RATE1 = dec("1.00");
    r.ITEM_RATE2 = dec("2.00");
    r.ITEM_RATE3 = dec("3.00");
    r.ITEM_RATE4 = dec("4.00");
    r.ITEM_RATE5 = dec("5.00");
    r.ITEM_BRK_USAGE = usage;
  });
}

void clientDiscount(const char* service, const char* percent) {
  CUSTDISC = {};
  CUSTDISC.CLIENT_CODE = "ACME";
  CUSTDISC.SERVICE = service;
  CUSTDISC.DISCOUNT = dec(percent);
  PUT(CUSTDISC);
}

void fixedPrice(const char* charge) {
  CUSTRATES = {};
  CUSTRATES.CLIENT_CODE = "ACME";
  CUSTRATES.FR_LOC = "NORTH SIDE";
  CUSTRATES.TO_LOC = "SOUTH BANK";
  CUSTRATES.SERVICE = "STD";
  CUSTRATES.CLIENT_CHARGE = dec(charge);
  PUT(CUSTRATES);
}

struct Job {
  const char* to = "SOUTH BANK";
  int items = 1;
  const char* weight = "1.0";
  const char* cubic = "0.000";
  int days = 0;                        // the job date, days after today
  std::vector<const char*> legs = {};  // extra legs as the leg form books them: a suburb alone
  const char* legService = "";         // the office's legs: the service its leg form types
  // What only the office types.
  std::int32_t hire = 0;
  std::int32_t wait = 0;          // the job's own waiting time
  std::int32_t waitAtPickup = 0;  // and the times the office records at each end
  std::int32_t waitAtDelivery = 0;
  bool longParcel = false;  // a parcel 120 cm long

  bool typedOnTheWeb() const {
    return hire == 0 && wait == 0 && waitAtPickup == 0 && waitAtDelivery == 0 && !longParcel;
  }
};

// What a road leaves in the job: "main leg charge|job charge|job km|legs", the legs as
// "position:charge:km" in position order.
struct Figures {
  const char* legCharge;
  const char* charge = nullptr;  // nullptr: the main leg's
  int km = 12;
  const char* legs = "";
  std::string text() const {
    return std::string(legCharge) + "|" + (charge ? charge : legCharge) + "|" + std::to_string(km) + "|" +
           legs;
  }
};

struct Case {
  const char* name;
  std::function<void()> rows;
  Job job;
  Figures office;
  std::optional<Figures> web = std::nullopt;  // the web's own figures where its rules differ
  const char* differs = "";                   // the web's rule that makes them differ
};

std::vector<Case> cases() {
  return {
      // --- Plain rates and the look-up
      // GOLD anywhere 40.00 - 10 % = 36.00.
      {"a plain rate of the client's code", [] { rate("GOLD", "", "", "40.00"); }, {}, {"36.00"}},
      // GOLD between exactly these suburbs 30.00 wins over GOLD anywhere: 27.00.
      {"the rate between exactly these suburbs first",
       [] {
         rate("GOLD", "", "", "40.00");
         rate("GOLD", "NORTH SIDE", "SOUTH BANK", "30.00");
       },
       {},
       {"27.00"}},
      // SILVER between these suburbs (step 2) before GOLD anywhere (step 10): 50.00 - 5 % = 47.50.
      {"the second code between these suburbs before the first anywhere",
       [] {
         rate("GOLD", "", "", "40.00");
         rate("SILVER", "NORTH SIDE", "SOUTH BANK", "50.00");
       },
       {},
       {"47.50"}},
      // Only a blank-code rate: it equals the blank third code, whose discount is 2.50 %:
      // 100.00 - 2.50 = 97.50.
      {"a blank-code rate takes the blank code's discount",
       [] {
         roadSql("UPDATE custfile SET JOB_DISC3 = 2.5");
         rate("", "", "", "100.00");
       },
       {},
       {"97.50"}},
      // 0-10 km does not fit 12 km; 11-20 km does: 13.00 - 10 % = 11.70.
      {"the kilometre range that fits the leg",
       [] {
         rate("GOLD", "", "", "11.00", [](auto& r) { r.VALID_TO_KM = 10; });
         rate("GOLD", "", "", "13.00", [](auto& r) {
           r.VALID_FROM_KM = 11;
           r.VALID_TO_KM = 20;
         });
       },
       {},
       {"11.70"}},
      // --- Minimum and kilometres
      // 10.00 + 12 x 1.000 = 22.00, below the minimum 25.00: 25.00 - 10 % = 22.50.
      {"the minimum charge",
       [] {
         rate("GOLD", "", "", "10.00", [](auto& r) {
           r.KM_BRK = 100;
           r.KM_RATE1 = dec("1.000");
           r.MIN_CHG = dec("25.00");
         });
       },
       {},
       {"22.50"}},
      // 20.00 + 10 x 1.000 + 2 x 0.500 = 31.00 - 10 % = 27.90.
      {"a kilometre break",
       [] {
         rate("GOLD", "", "", "20.00", [](auto& r) {
           r.KM_BRK = 10;
           r.KM_RATE1 = dec("1.000");
           r.KM_RATE2 = dec("0.500");
         });
       },
       {},
       {"27.90"}},
      // A break of 0: every kilometre at the second rate, 10.00 + 12 x 2.000 = 34.00 - 10 % = 30.60.
      {"a kilometre break of 0",
       [] { rate("GOLD", "", "", "10.00", [](auto& r) { r.KM_RATE2 = dec("2.000"); }); },
       {},
       {"30.60"}},
      // --- Weight and items
      // 160 kg: 60 over the free 100 in 25 kg blocks, 3 blocks; stepped 2 x 4 + 1 x 3 = 11.00;
      // 31.00 - 10 % = 27.90.
      {"weight stepped", [] { weightRate("S"); }, {.weight = "160.0"}, {"27.90"}},
      // 3 blocks in band 2 at 3.00 each: 9.00; 29.00 - 10 % = 26.10.
      {"weight linear", [] { weightRate("L"); }, {.weight = "160.0"}, {"26.10"}},
      // Band 2's rate once: 3.00; 23.00 - 10 % = 20.70.
      {"weight by range", [] { weightRate("R"); }, {.weight = "160.0"}, {"20.70"}},
      // 0.800 m3 at the service's 250 kg a m3 = 200 kg: 4 blocks, 2 x 4 + 2 x 3 = 14.00;
      // 34.00 - 10 % = 30.60.
      {"cubic weight at the service's factor", [] { weightRate("S"); }, {.cubic = "0.800"}, {"30.60"}},
      // 5 items stepped: 2 x 1 + 2 x 2 + 1 x 3 = 9.00; 29.00 - 10 % = 26.10.
      {"items stepped", [] { itemRate("S"); }, {.items = 5}, {"26.10"}},
      // 7 items in band 4: 7 x 4.00 = 28.00; 48.00 - 10 % = 43.20.
      {"items linear", [] { itemRate("L"); }, {.items = 7}, {"43.20"}},
      // 9 items, band 5's rate once: 25.00 - 10 % = 22.50.
      {"items by range", [] { itemRate("R"); }, {.items = 9}, {"22.50"}},
      // --- Discounts and the client's own prices
      // 50.00 - 10 % = 45.00, then the client's 20 % on STD: 36.00.
      {"the client's discount on the service",
       [] {
         rate("GOLD", "", "", "50.00");
         clientDiscount("STD", "20");
       },
       {},
       {"36.00"}},
      // The client's discount is on another service: 45.00.
      {"a discount on another service does not apply",
       [] {
         rate("GOLD", "", "", "50.00");
         clientDiscount("EXP", "20");
       },
       {},
       {"45.00"}},
      // The client's fixed price between these suburbs: 99.99 whatever the rate gives.
      {"the client's fixed price for the leg",
       [] {
         rate("GOLD", "", "", "50.00");
         fixedPrice("99.99");
       },
       {},
       {"99.99"}},
      // A fixed price of 0.00 is no fixed price: the rate's 45.00.
      {"a fixed price of 0.00 is none",
       [] {
         rate("GOLD", "", "", "50.00");
         fixedPrice("0.00");
       },
       {},
       {"45.00"}},
      // The client's code typed "gold" finds the rate GOLD and its discount: 40.00 - 10 % = 36.00.
      {"the client's code in another letter case",
       [] {
         roadSql("UPDATE custfile SET RATE_CODE = 'gold'");
         rate("GOLD", "", "", "40.00");
       },
       {},
       {"36.00"}},
      // "Alder Flat" is ALDER FLAT, 24 km: 20.00 + 24 x 1.000 = 44.00 (a blank code: no discount).
      {"a suburb typed in another letter case",
       [] {
         rate("", "", "", "20.00", [](auto& r) {
           r.KM_BRK = 100;
           r.KM_RATE1 = dec("1.000");
         });
       },
       {.to = "Alder Flat"},
       {"44.00", nullptr, 24}},
      // --- Rate dates
      // A day before the change date: the 2024 rates, 40.00 - 10 % = 36.00.
      {"the rate date before the client's change date",
       [] {
         rate("GOLD", "", "", "40.00");
         rate("GOLD", "", "", "60.00", [](auto& r) { r.RATE_DATE = test::day(2025, 1, 1); });
       },
       {.days = 29},
       {"36.00"}},
      // On the change date: the 2025 rates, 60.00 - 10 % = 54.00.
      {"the rate date from the client's change date",
       [] {
         rate("GOLD", "", "", "40.00");
         rate("GOLD", "", "", "60.00", [](auto& r) { r.RATE_DATE = test::day(2025, 1, 1); });
       },
       {.days = 30},
       {"54.00"}},
      // --- Extra legs
      // 10.00 + 1.000 a km, less 10 %: NORTH SIDE-SOUTH BANK 12 km 19.80, SOUTH BANK-EAST
      // END 7 km 15.30, EAST END-ALDER FLAT 30 km 36.00; 71.10 for 49 km. Every leg is priced
      // on the service stored on it: the office's leg form types the job's, and the booking
      // portal's leg form stores the job's on a client's new leg.
      {"extra legs on the job's service",
       [] {
         rate("GOLD", "", "", "10.00", [](auto& r) {
           r.KM_BRK = 1000;
           r.KM_RATE1 = dec("1.000");
         });
       },
       {.legs = {"EAST END", "ALDER FLAT"}, .legService = "STD"},
       {"19.80", "71.10", 49, "3:15.30:7,4:36.00:30"}},
      // --- The round-up
      // 33.33 (blank code) up to the next 0.05: 33.35; the leg keeps 33.33.
      {"the job total rounded up",
       [] {
         roadSql("UPDATE control SET ROUND_UP_TO = 0.05");
         rate("", "", "", "33.33");
       },
       {},
       {"33.33", "33.35"}},
      // --- What only the office types
      // 10.00 + 1.5 h hire at 30.00 = 55.00 - 10 % = 49.50.
      {"hire time",
       [] { rate("GOLD", "", "", "10.00", [](auto& r) { r.HIRE_RATE = dec("30.00"); }); },
       {.hire = kHour * 3 / 2},
       {"49.50"}},
      // Minimum 50.00, waiting 20.00 an hour after half an hour free, the discount not on
      // the waiting charge. The office counts the waiting recorded at pickup and delivery
      // (1.5 h): 50.00 + 20.00 - 5.00 = 65.00; the web the job's own (2 h): 50.00 + 30.00
      // - 5.00 = 75.00.
      {"waiting time",
       [] {
         rate("GOLD", "", "", "10.00", [](auto& r) {
           r.MIN_CHG = dec("50.00");
           r.WTIME_RATE = dec("20.00");
           r.FREE_WTIME = Time(kHour / 2);
         });
       },
       {.wait = 2 * kHour, .waitAtPickup = kHour / 2, .waitAtDelivery = kHour},
       {"65.00"},
       Figures{"75.00"},
       "only the job's own waiting time"},
      // 0.800 m3; the client's own factor of 100 makes 80 kg, within the free 100 kg: the
      // office 20.00 - 10 % = 18.00; the web takes the service's 250 (200 kg): 30.60.
      {"the client's cubic factor",
       [] {
         weightRate("S");
         CUSTCUBCONV = {};
         CUSTCUBCONV.CLIENT_CODE = "ACME";
         CUSTCUBCONV.SERVICE = "STD";
         CUSTCUBCONV.CUB_CONV = 100;
         PUT(CUSTCUBCONV);
       },
       {.cubic = "0.800"},
       {"18.00"},
       Figures{"30.60"},
       "the client's cubic factor is not read"},
      // 20 kg; break rows 0-12 kg at 1.00 per 5 kg and 12.1-50 kg at 2.00 per 10 kg: the
      // office 12/5 x 1.00 = 2.40 + 1 x 2.00 = 4.40, 24.40 - 10 % = 21.96; the web the rate's
      // own 0.50 a 10 kg block: 2 blocks 1.00, 21.00 - 10 % = 18.90.
      {"weight-break rows",
       [] {
         const std::uint32_t id = rate("GOLD", "", "", "20.00", [](auto& r) {
           r.WEIGHT_BLOCK = dec("10.0");
           r.WEIGHT_BRK1 = 100;
           r.WEIGHT_RATE1 = dec("0.5000");
           r.WEIGHT_BRK_USAGE = "S";
         });
         for (auto [from, to, um, perUm] :
              {std::tuple{"0.0", "12.0", "5.0", "1.0000"}, std::tuple{"12.1", "50.0", "10.0", "2.0000"}}) {
           RATES_WBREAK = {};
           RATES_WBREAK.REC_ID = id;
           RATES_WBREAK.FR_WEIGHT = dec(from);
           RATES_WBREAK.TO_WEIGHT = dec(to);
           RATES_WBREAK.UM = dec(um);
           RATES_WBREAK.WEIGHT_RATE = dec(perUm);
           PUT(RATES_WBREAK);
         }
       },
       {.weight = "20.0"},
       {"21.96"},
       Figures{"18.90"},
       "weight-break rows are not read"},
      // A parcel 120 cm long: the 5-15 km row up to 100 cm does not fit it at the office,
      // which takes the 1-100 km row, 12.00 - 10 % = 10.80; the web reads no length: 11.00
      // - 10 % = 9.90.
      {"a rate's length bound",
       [] {
         rate("GOLD", "NORTH SIDE", "SOUTH BANK", "11.00", [](auto& r) {
           r.VALID_FROM_KM = 5;
           r.VALID_TO_KM = 15;
           r.VALID_TO_LENGTH = 100;
         });
         rate("GOLD", "NORTH SIDE", "SOUTH BANK", "12.00", [](auto& r) {
           r.VALID_FROM_KM = 1;
           r.VALID_TO_KM = 100;
         });
       },
       {.longParcel = true},
       {"10.80"},
       Figures{"9.90"},
       "rate rows' length bounds are not read"},
  };
}

const std::string& passwordHash() {
  static const std::string h = security::hashPassword("Roads-pass-1");
  return h;
}

class PriceRoads : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    web::SiteSettings c = portal::clientSite();
    c.port = 0;
    c.listenAddress = "127.0.0.1";
    c.threads = 4;
    client_ = std::make_unique<web::PortalServer>(c, portal::clientRoutes());
    ASSERT_TRUE(client_->start()) << client_->problem();
    web::SiteSettings b = booking::bookingSite();
    b.port = 0;
    b.listenAddress = "127.0.0.1";
    b.threads = 4;
    booking_ = std::make_unique<web::PortalServer>(b, booking::bookingRoutes());
    ASSERT_TRUE(booking_->start()) << booking_->problem();
  }
  static void TearDownTestSuite() {
    client_.reset();
    booking_.reset();
  }

  void SetUp() override {
    test::emptyTables(
        {"WEBUSER",   "WEBUSERA",    "WEBSESSION", "WEBFORM",  "SECLOGINFAIL",    "INV",        "INV_FOJ",
         "INV_CONT",  "INV_DRIV",    "INV_DIM",    "INV_ADDC", "INV_AUDIT",       "INV_DETAIL", "PUDELADDR",
         "LOCFILE",   "DISTFILE",    "SERVICE",    "RATES",    "RATES_WBREAK",    "CUSTFILE",   "CUSTDISC",
         "CUSTRATES", "CUSTCUBCONV", "CONTROL",    "COUNTERS", "UNUSED_NUM_POOL", "CONFIG",     "BRANCHES"});
    roadSql(
        "INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
        "COMPANY_NAME, "
        "JOB_BOOKING, QUOTES, CONTAINERS, EXTRA_JOB_LEGS) VALUES "
        "(31, 'ACMECO', 'ann', ?, 'C', 'Ann', 'Acme Ltd', 'Y', 'N', 'N', 'Y')",
        {passwordHash()});
    roadSql("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (31, 1, 'ACME')");
    roadSql("INSERT INTO custfile (CLIENT_CODE) VALUES ('ACME')");
    roadSql(
        "INSERT INTO control (REC_NO, DEFAULT_ITEMS_FLAG, DEFAULT_WEIGHT_FLAG, DEFAULT_JOB_TO_CON) "
        "VALUES (1, 'Y', 'Y', 1)");
    roadSql("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED, DESCRIPTION) VALUES ('INV', 100, 'jobs')");
    roadSql(
        "INSERT INTO service (SERVICE, DESCR, DISPLAY_ON_WEB, DISPLAY_POSITION, CUB_CONV) VALUES "
        "('STD', 'Standard', 'Y', 1, 250), ('EXP', 'Express', 'Y', 2, 250)");
    roadSql(
        "INSERT INTO locfile (ID, LOC, GRID_NO) VALUES (1, 'NORTH SIDE', 1), (2, 'SOUTH BANK', 2), "
        "(3, 'EAST END', 3), (4, 'ALDER FLAT', 4), (5, 'FAR REACH', 5)");
    roadSql(
        "INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (1, 2, 12), (3, 2, 7), (1, 4, 24), (3, 4, "
        "30), "
        "(2, 5, 9000), (1, 5, 9000)");
    resetWorld();
  }

  static Browser loggedIn(web::PortalServer& server) {
    Browser b(server.port(), server.site().cookieName());
    b.get("/LoginForm");
    auto r = b.post("/LoginForm", {{"LOGIN_COY", "ACMECO"},
                                   {"LOGIN_ID", "ann"},
                                   {"LOGIN_PASSWORD", "Roads-pass-1"},
                                   {"save_btn", "1"}});
    EXPECT_EQ(r.status, 303) << r.body;
    return b;
  }

  // The figures the job and its legs hold as stored.
  static std::string stored(std::uint32_t job) {
    return roadText("SELECT CONCAT_WS('|', LEG_CHG, INV_CHG, KM) FROM inv WHERE JOB_NO = ?", {job}) + "|" +
           roadText(
               "SELECT COALESCE(GROUP_CONCAT(CONCAT(POSITION, ':', LEG_CHG, ':', LEG_KM) ORDER BY POSITION), "
               "'') "
               "FROM inv_foj WHERE JOB_NO = ?",
               {job});
  }

  // The job of the case as the office holds it, stored under `job`.
  static void storeJob(std::uint32_t job, const Job& j) {
    INV = {};
    INV.JOB_NO = job;
    INV.CLIENT_CODE = "ACME";
    INV.SERVICE = "STD";
    INV.FR_DET1 = "Acme Ltd";
    INV.TO_DET1 = "Beta Pty";
    INV.FR_LOC = "NORTH SIDE";
    INV.TO_LOC = j.to;
    INV.JOB_DATE = Date::today() + j.days;
    INV.ITEMS = static_cast<std::int16_t>(j.items);
    INV.WEIGHT = dec(j.weight);
    INV.CUBIC = dec(j.cubic);
    INV.HIRE_TIME = Time(j.hire);
    INV.WAIT_TIME = Time(j.wait);
    INV.WT_AT_PICKUP = Time(j.waitAtPickup);
    INV.WT_AT_DELIVERY = Time(j.waitAtDelivery);
    PUT(INV);
    int position = 3;
    for (const char* to : j.legs) {
      INV_FOJ = {};
      INV_FOJ.JOB_NO = job;
      INV_FOJ.POSITION = static_cast<std::uint8_t>(position++);
      INV_FOJ.TO_LOC = to;
      INV_FOJ.SERVICE = j.legService;
      INV_FOJ.TO_ACTION = "D";
      PUT(INV_FOJ);
    }
    if (j.longParcel) {
      INV_DIM = {};
      INV_DIM.JOB_NO = job;
      INV_DIM.LENGTH = 120;
      INV_DIM.WIDTH = 30;
      INV_DIM.HEIGHT = 20;
      PUT(INV_DIM);
    }
  }

  // The office: the stored job priced by the client charge.
  static std::string office(std::uint32_t job, const Job& j) {
    storeJob(job, j);
    services::CALCULATECLIENTCHARGE(job, 0, 0);
    return stored(job);
  }

  // The client portal: the job booked through its form.
  static std::string clientPortal(Browser& b, const Job& j) {
    b.get("/UpdateINV?UpdateFile=INV&IDField=INV__JOB_NO&Insert_btn=Insert");
    auto r = b.post("/UpdateINV", {{"INV:JOB_DATE", typedDate(j.days)},
                                   {"INV:TIME_READY", ""},
                                   {"INV:JOB_TYPE", "LCL"},
                                   {"INV:SERVICE", "STD"},
                                   {"INV:REFERENCE", "roads"},
                                   {"INV:FR_DET1", "Acme Ltd"},
                                   {"INV:FR_LOC", "NORTH SIDE"},
                                   {"INV:TO_DET1", "Beta Pty"},
                                   {"INV:TO_LOC", j.to},
                                   {"INV:ITEMS", std::to_string(j.items)},
                                   {"INV:WEIGHT", j.weight},
                                   {"INV:CUBIC", j.cubic},
                                   {"save_btn", "1"}});
    if (r.status != 303) return "refused: " + alertIn(r.body);
    std::string location = r.location;
    for (std::size_t at; (at = location.find("%3A")) != std::string::npos;) location.replace(at, 3, ":");
    const auto at = location.find("INV:JOB_NO=");
    if (at == std::string::npos) return "no job number in " + r.location;
    return stored(static_cast<std::uint32_t>(std::stoul(location.substr(at + 11))));
  }

  // The booking portal: a new booking, its legs through the leg form, then its save.
  static std::string bookingPortal(Browser& b, const Job& j, std::string* confirmation = nullptr) {
    auto opened = b.get("/UpdateINV?Insert_btn=Insert");
    const std::string job = inputIn(opened.body, "INV:JOB_NO");
    if (job.empty() || job.find_first_not_of("0123456789") != std::string::npos) return "no number: " + job;
    const std::string bookingForm = b.form;  // the leg form's pages carry their own
    std::size_t legs = 0;
    for (const char* to : j.legs) {
      // The leg form opened from the booking form's legs list (which carries the form).
      b.get("/UpdateINV_FOJ?Insert_btn=Insert&_popup_=1&LinesOfForm=" + bookingForm);
      auto leg = b.post("/UpdateINV_FOJ", {{"FOJ:TO_DET1", "Stop"},
                                           {"FOJ:TO_LOC", to},
                                           {"FOJ:TO_ACTION", "D"},
                                           {"_popup_", "1"},
                                           {"save_btn", "1"}});
      if (roadText("SELECT COUNT(*) FROM inv_foj WHERE JOB_NO = ?", {job}) != std::to_string(++legs))
        return "leg refused: " + alertIn(leg.body);
    }
    auto saved = b.post("/UpdateINV", {{"FormState", bookingForm},
                                       {"INV:CON_NOTE", ""},
                                       {"INV:JOB_DATE", typedDate(j.days)},
                                       {"INV:TIME_READY", "09:30"},
                                       {"INV:SERVICE", "STD"},
                                       {"INV:REFERENCE", "roads"},
                                       {"INV:ORDER_NO", ""},
                                       {"INV:ITEMS", std::to_string(j.items)},
                                       {"INV:WEIGHT", j.weight},
                                       {"INV:CUBIC", j.cubic},
                                       {"INV:FR_DET1", "Acme Ltd"},
                                       {"INV:TO_DET1", "Beta Pty"},
                                       {"INV:FR_LOC", "NORTH SIDE"},
                                       {"INV:TO_LOC", j.to},
                                       {"INV:DRIVER_INSTR", ""},
                                       {"save_btn", "1"}});
    if (saved.status != 303) return "refused: " + alertIn(saved.body);
    if (confirmation) *confirmation = b.get("/ConfirmJob").body;
    return stored(static_cast<std::uint32_t>(std::stoul(job)));
  }

  static std::unique_ptr<web::PortalServer> client_;
  static std::unique_ptr<web::PortalServer> booking_;
};

std::unique_ptr<web::PortalServer> PriceRoads::client_;
std::unique_ptr<web::PortalServer> PriceRoads::booking_;

TEST_F(PriceRoads, OneTableOfJobsThroughTheOfficeAndBothPortals) {
  Browser client = loggedIn(*client_);
  Browser booking = loggedIn(*booking_);
  std::uint32_t officeJob = 5000;
  std::uint32_t storedJob = 7000;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    resetWorld();
    c.rows();
    const std::string office = PriceRoads::office(++officeJob, c.job);
    EXPECT_EQ(office, c.office.text()) << "the office";
    const std::string web = (c.web ? *c.web : c.office).text();
    if (*c.differs) {
      EXPECT_NE(web, c.office.text()) << "the web differs here: " << c.differs;
    }
    if (!c.job.typedOnTheWeb()) {
      // Typed at the office, priced again by the booking portal as a change of its legs does.
      storeJob(++storedJob, c.job);
      roadSql("UPDATE inv SET INV_CHG = 0, LEG_CHG = 0, KM = 0 WHERE JOB_NO = ?", {storedJob});
      EXPECT_TRUE(booking::repriceBooking(storedJob));
      EXPECT_EQ(stored(storedJob), web) << "the booking portal, a stored job";
      continue;
    }
    EXPECT_EQ(bookingPortal(booking, c.job), web) << "the booking portal";
    if (c.job.legs.empty()) {
      EXPECT_EQ(clientPortal(client, c.job), web) << "the client portal";
    }
  }
}

// A client's new leg goes on the job's service, on a new booking (its legs are added
// before the booking has one: its save gives them its service) and on a saved job alike,
// so the office prices it (and pays its driver) as the web did: it never rides free.
TEST_F(PriceRoads, AClientsNewLegGoesOnTheJobsService) {
  resetWorld();
  rate("GOLD", "", "", "10.00", [](auto& r) {
    r.KM_BRK = 1000;
    r.KM_RATE1 = dec("1.000");
  });
  Browser b = loggedIn(*booking_);
  const std::string web = bookingPortal(b, {.legs = {"EAST END", "ALDER FLAT"}});
  ASSERT_EQ(web, "19.80|71.10|49|3:15.30:7,4:36.00:30");
  const std::string job = roadText("SELECT MAX(JOB_NO) FROM inv");
  const auto jobNo = static_cast<std::uint32_t>(std::stoul(job));
  EXPECT_EQ(roadText("SELECT GROUP_CONCAT(SERVICE ORDER BY POSITION) FROM inv_foj WHERE JOB_NO = ?", {job}),
            "STD,STD");
  services::CALCULATECLIENTCHARGE(jobNo, 0, 0);
  EXPECT_EQ(stored(jobNo), web) << "the office prices the client's legs as the web did";

  // A leg added to the saved job: SOUTH BANK-EAST END-ALDER FLAT-NORTH SIDE, 24 km more at
  // 30.60.
  b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
  b.get("/UpdateINV_FOJ?Insert_btn=Insert&_popup_=1&LinesOfForm=" + b.form);
  auto leg = b.post("/UpdateINV_FOJ", {{"FOJ:TO_DET1", "Stop"},
                                       {"FOJ:TO_LOC", "NORTH SIDE"},
                                       {"FOJ:TO_ACTION", "D"},
                                       {"_popup_", "1"},
                                       {"save_btn", "1"}});
  ASSERT_EQ(roadText("SELECT COUNT(*) FROM inv_foj WHERE JOB_NO = ?", {job}), "3") << alertIn(leg.body);
  EXPECT_EQ(roadText("SELECT GROUP_CONCAT(SERVICE ORDER BY POSITION) FROM inv_foj WHERE JOB_NO = ?", {job}),
            "STD,STD,STD");
  const std::string withLeg = "19.80|101.70|73|3:15.30:7,4:36.00:30,5:30.60:24";
  EXPECT_EQ(stored(jobNo), withLeg);
  services::CALCULATECLIENTCHARGE(jobNo, 0, 0);
  EXPECT_EQ(stored(jobNo), withLeg) << "the office agrees";
}

// A leg the office stored without a service finds no rate on any road: the office's
// pricing, a client's save on the booking portal that changes only the reference, and the
// booking portal's pricing after a line change give the stored job one total, and none of
// them writes the leg a service.
TEST_F(PriceRoads, AnOfficeLegWithoutAServiceHasOnePriceOnEveryRoad) {
  resetWorld();
  rate("GOLD", "", "", "10.00", [](auto& r) {
    r.KM_BRK = 1000;
    r.KM_RATE1 = dec("1.000");
  });
  constexpr std::uint32_t job = 6100;
  const std::string officeTotal = "19.80|19.80|19|3:0.00:7";
  EXPECT_EQ(office(job, {.legs = {"EAST END"}}), officeTotal);
  const auto legService = [] {
    return roadText("SELECT CONCAT('[', SERVICE, ']') FROM inv_foj WHERE JOB_NO = ?", {job});
  };
  EXPECT_EQ(legService(), "[]");

  Browser b = loggedIn(*booking_);
  b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + std::to_string(job));
  auto saved = b.post("/UpdateINV", {{"FormState", b.form},
                                     {"INV:CON_NOTE", ""},
                                     {"INV:JOB_DATE", typedDate(0)},
                                     {"INV:TIME_READY", ""},
                                     {"INV:SERVICE", "STD"},
                                     {"INV:REFERENCE", "PO-77"},
                                     {"INV:ORDER_NO", ""},
                                     {"INV:ITEMS", "1"},
                                     {"INV:WEIGHT", "1.0"},
                                     {"INV:CUBIC", "0.000"},
                                     {"INV:FR_DET1", "Acme Ltd"},
                                     {"INV:TO_DET1", "Beta Pty"},
                                     {"INV:FR_LOC", "NORTH SIDE"},
                                     {"INV:TO_LOC", "SOUTH BANK"},
                                     {"INV:DRIVER_INSTR", ""},
                                     {"save_btn", "1"}});
  ASSERT_EQ(saved.status, 303) << alertIn(saved.body);
  ASSERT_EQ(roadText("SELECT REFERENCE FROM inv WHERE JOB_NO = ?", {job}), "PO-77");
  EXPECT_EQ(stored(job), officeTotal) << "the booking portal's save";
  EXPECT_EQ(legService(), "[]");

  roadSql("UPDATE inv SET INV_CHG = 0, LEG_CHG = 0, KM = 0 WHERE JOB_NO = ?", {job});
  EXPECT_TRUE(booking::repriceBooking(job));
  EXPECT_EQ(stored(job), officeTotal) << "the booking portal's pricing after a line change";
  EXPECT_EQ(legService(), "[]");
}

// A leg booked through the leg form with no rate to price it: the confirmation names it
// rather than show a total that silently leaves it out.
TEST_F(PriceRoads, ALegNoRateCanPriceIsNamedOnTheConfirmation) {
  rate("GOLD", "NORTH SIDE", "SOUTH BANK", "40.00");  // the job's own leg only
  Browser b = loggedIn(*booking_);
  std::string confirmation;
  EXPECT_EQ(bookingPortal(b, {.legs = {"EAST END"}}, &confirmation), "36.00|36.00|19|3:0.00:7");
  EXPECT_TRUE(holds(confirmation, "No price was found for SOUTH BANK to EAST END.")) << confirmation;
  EXPECT_EQ(inputIn(confirmation, "l:InvoiceCharge"), "$36.00");
  // Every leg priced: nothing said.
  rate("GOLD", "", "", "20.00");
  EXPECT_EQ(bookingPortal(b, {.legs = {"EAST END"}}, &confirmation), "36.00|54.00|19|3:18.00:7");
  EXPECT_FALSE(holds(confirmation, "No price was found")) << confirmation;
  EXPECT_EQ(inputIn(confirmation, "l:InvoiceCharge"), "$54.00");
}

// A leg whose charge no leg can hold (10.00 + 9000 km at 20.00, less 10 %: 162009.00) is
// neither counted in the total nor stored as 0.00: the pricing is refused and says why.
TEST_F(PriceRoads, ALegTooDearForItsColumnRefusesThePricingOnEveryRoad) {
  rate("GOLD", "", "", "10.00", [](auto& r) {
    r.KM_BRK = 10000;
    r.KM_RATE1 = dec("20.000");
  });
  // The office is told what to check, a client to have the office price the job.
  const std::string tooDear =
      "The extra leg to FAR REACH (position 3) comes to 162009.00, more than one leg's "
      "charge can hold (99999.99). The job has not been priced; ";
  const std::string officeWhy = tooDear + "please check the rate and the distance of that leg.";
  const std::string why = tooDear + "please ask our office to price it.";
  // The office: a stored job keeps what it had, its leg too.
  storeJob(900, {.legs = {"FAR REACH"}, .legService = "STD"});
  roadSql("UPDATE inv SET INV_CHG = 1.23 WHERE JOB_NO = 900");
  services::CALCULATECLIENTCHARGE(900, 0, 0);
  EXPECT_EQ(stored(900), "0.00|1.23|0|3:0.00:0");
  // The office's job in the buffer: the operator is told, the buffer keeps its figures.
  struct Told : MessageSink {
    std::string text;
    int show(std::string_view, std::string_view t, Icon, unsigned, unsigned) override {
      text = t;
      return 0;
    }
  } told;
  MessageSink* was = ErrorManager::current()->setSink(&told);
  dict::readRow(INV, 900u);
  INV.INV_CHG = dec("4.56");
  services::CALCULATECLIENTCHARGE(0, 0, 0);
  ErrorManager::current()->setSink(was);
  EXPECT_EQ(told.text, officeWhy);
  EXPECT_EQ(INV.INV_CHG.value(), dec("4.56"));
  EXPECT_EQ(stored(900), "0.00|1.23|0|3:0.00:0");
  // The booking portal: the booking with such a leg is not saved, and says why.
  Browser b = loggedIn(*booking_);
  EXPECT_EQ(bookingPortal(b, {.legs = {"FAR REACH"}}), "refused: " + why);
  EXPECT_EQ(roadText("SELECT COUNT(*) FROM inv WHERE JOB_NO <> 900"), "0");
  // A saved booking: the leg form does not keep the leg.
  ASSERT_EQ(bookingPortal(b, {}), "225.00|225.00|12|");
  const std::string job = roadText("SELECT MAX(JOB_NO) FROM inv WHERE JOB_NO <> 900");
  b.get("/UpdateINV?Change_btn=Change&INV:JOB_NO=" + job);
  b.get("/UpdateINV_FOJ?Insert_btn=Insert&_popup_=1&LinesOfForm=" + b.form);
  auto leg = b.post("/UpdateINV_FOJ", {{"FOJ:TO_DET1", "Stop"},
                                       {"FOJ:TO_LOC", "FAR REACH"},
                                       {"FOJ:TO_ACTION", "D"},
                                       {"_popup_", "1"},
                                       {"save_btn", "1"}});
  EXPECT_EQ(alertIn(leg.body), why);
  EXPECT_EQ(stored(static_cast<std::uint32_t>(std::stoul(job))), "225.00|225.00|12|");
  // The client portal: a job whose own leg comes to as much is not booked.
  Browser client = loggedIn(*client_);
  EXPECT_EQ(clientPortal(client, {.to = "FAR REACH"}),
            "refused: The job's own leg from NORTH SIDE to FAR REACH comes to 162009.00, more than one leg's "
            "charge can hold (99999.99). The job has not been priced; please ask our office to price it.");
  EXPECT_EQ(roadText("SELECT COUNT(*) FROM inv WHERE TO_LOC = 'FAR REACH'"), "0");
}

}  // namespace
