// Whole jobs priced through the client charge, one table of cases: every step of the
// rate fall-back, every weight-break kind, item breaks, distance, waiting and hire time,
// discounts, fixed prices, extra legs, toll, extra charges, fuel switch dates, GST dates,
// the site-edition multiplier, the round-up and quoted jobs.
//
// Every figure was worked out by hand from the pricing rules; the comment above each
// case shows the sum. Each job is priced as a stored job (read, priced and written back)
// and then again as a job in the buffer, and both must give the same figures.
#include <functional>
#include <vector>

#include "platform/db/statement.h"
#include "services/pricing/pricing.h"
#include "tests/services/pricing_fixture.h"

using namespace vok;
using namespace vok::services;
using vok::test::day;
using vok::test::dec;

static auto* const pricedJobsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("pricedjobs"));

namespace {

// Time fields are used as the raw hundredths they hold: one hour is 360000.
constexpr std::int32_t kHour = 360000;

struct ExtraLeg {
  std::uint8_t position;
  const char* service;
  const char* to;
  std::int16_t items = 0;
  const char* weight = "0.0";
  const char* cubic = "0.000";
  std::int32_t wait = 0;
  std::int32_t hire = 0;
};

struct LegFigures {
  std::uint8_t position;
  const char* charge;
  int km;
};

struct Expected {
  const char* charge;                 // INV_CHG
  const char* legCharge = nullptr;    // LEG_CHG of the main leg; nullptr: the same as the charge
  int km = 12;                        // KM, all legs
  int legKm = 12;                     // LEG_KM, the main leg
  const char* waiting = "0.00";       // WAITING_TIME_CHG
  const char* toll = "0.00";          // TOLL_CHG
  const char* extras = "0.00";        // ADDITIONAL_CHGS
  const char* fuel = "0.00";          // FUEL_SURCHARGE_AMT
  const char* gst = "0.00";           // GST_AMT
  std::vector<LegFigures> legs = {};  // the extra legs as stored, in position order
};

struct JobCase {
  const char* name;
  std::function<void()> setup;  // rows of the case; may change the CONTROL, CUSTFILE and INV buffers
  Expected expected;
  std::vector<ExtraLeg> legs = {};
  double quoted = 0;  // the quoted charge passed to the client charge
};

// --- Rows the cases put in -------------------------------------------------------------

std::uint32_t lastRateId = 0;

// A rate of service STD dated 2024-01-01 for any code and any locations, as `fill` changes it.
std::uint32_t rate(auto&& fill) {
  const std::uint32_t id = ++lastRateId;
  test::putRate(id, fill);
  return id;
}

// A rate for one code and location pattern (blank: any), with the given basic charge.
std::uint32_t rateFor(const char* code, const char* from, const char* to, const char* basic, auto&& fill) {
  return rate([&](auto& r) {
    r.RATE_CODE = code;
    r.FR_LOC = from;
    r.TO_LOC = to;
    r.BASIC_CHG = dec(basic);
    fill(r);
  });
}
std::uint32_t rateFor(const char* code, const char* from, const char* to, const char* basic) {
  return rateFor(code, from, to, basic, [](auto&) {});
}

void weightBreak(std::uint32_t rateId, const char* from, const char* to, const char* um, const char* perUm) {
  RATES_WBREAK = {};
  RATES_WBREAK.REC_ID = rateId;
  RATES_WBREAK.FR_WEIGHT = dec(from);
  RATES_WBREAK.TO_WEIGHT = dec(to);
  RATES_WBREAK.UM = dec(um);
  RATES_WBREAK.WEIGHT_RATE = dec(perUm);
  PUT(RATES_WBREAK);
}

void clientDiscount(const char* service, const char* percent) {
  CUSTDISC = {};
  CUSTDISC.CLIENT_CODE = "ACME";
  CUSTDISC.SERVICE = service;
  CUSTDISC.DISCOUNT = dec(percent);
  PUT(CUSTDISC);
}

void fixedPrice(const char* from, const char* to, const char* service, const char* charge) {
  CUSTRATES = {};
  CUSTRATES.CLIENT_CODE = "ACME";
  CUSTRATES.FR_LOC = from;
  CUSTRATES.TO_LOC = to;
  CUSTRATES.SERVICE = service;
  CUSTRATES.CLIENT_CHARGE = dec(charge);
  PUT(CUSTRATES);
}

void cubicFactor(const char* service, std::int16_t factor) {
  CUSTCUBCONV = {};
  CUSTCUBCONV.CLIENT_CODE = "ACME";
  CUSTCUBCONV.SERVICE = service;
  CUSTCUBCONV.CUB_CONV = factor;
  PUT(CUSTCUBCONV);
}

void extraCharge(std::uint16_t line, const char* amount, const char* fuelFlag) {
  INV_ADDC = {};
  INV_ADDC.JOB_NO = INV.JOB_NO;
  INV_ADDC.LINE_NO = line;
  INV_ADDC.CHARGE_AMT = dec(amount);
  INV_ADDC.FUEL_SURCHARGE_FLAG = fuelFlag;
  PUT(INV_ADDC);
}

void driverLines(int count) {
  for (int driver = 1; driver <= count; ++driver) {
    INV_DRIV = {};
    INV_DRIV.JOB_NO = INV.JOB_NO;
    INV_DRIV.DRIVER_CODE = static_cast<std::int16_t>(driver);
    PUT(INV_DRIV);
  }
}

void siteEdition() {
  CONFIG = {};
  CONFIG.PARAMETERNAME = "System Version";
  CONFIG.PARAMETERVALUE = "ZENTA";
  PUT(CONFIG);
}

void service(const char* code, auto&& fill) { test::putService(code, fill); }

void setColumn(const char* table, const char* column, db::Param value) {
  ASSERT_TRUE(db::Connection::forThread().execute(std::string("UPDATE ") + table + " SET " + column + " = ?",
                                                  {std::move(value)}));
}

// The weight rate of the weight cases: 100 kg free, 25 kg blocks, breaks at 2, 10 and 20
// blocks with 4, 3, 2 and 1 a block.
void weightRate(const char* usage, const char* block = "25.0") {
  rate([&](auto& r) {
    r.BASIC_CHG = dec("20.00");
    r.WEIGHT_FREE = dec("100.0");
    r.WEIGHT_BLOCK = dec(block);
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

// The weight-break case rate: basic 20.00, own rates 0.50 a 10 kg block (nothing free),
// break rows 0-12 kg at 1.00 per 5 kg and 12.1-50 kg at 2.00 per 10 kg.
void breakRate(const char* usage) {
  const std::uint32_t id = rate([&](auto& r) {
    r.BASIC_CHG = dec("20.00");
    r.WEIGHT_BLOCK = dec("10.0");
    r.WEIGHT_BRK1 = 100;
    r.WEIGHT_RATE1 = dec("0.5000");
    r.WEIGHT_BRK_USAGE = usage;
  });
  weightBreak(id, "0.0", "12.0", "5.0", "1.0000");
  weightBreak(id, "12.1", "50.0", "10.0", "2.0000");
}

// The item case rate: basic 20.00, breaks at 2, 4, 6 and 8 items, 1 to 5 an item.
void itemRate(const char* usage) {
  rate([&](auto& r) {
    r.BASIC_CHG = dec("20.00");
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

// The time case rate: basic 10.00, minimum 50.00, hire 30.00 an hour, waiting 20.00 an
// hour after half an hour free.
void timeRate(const char* code, const char* waitDiscount = "") {
  rateFor(code, "", "", "10.00", [&](auto& r) {
    r.MIN_CHG = dec("50.00");
    r.HIRE_RATE = dec("30.00");
    r.WTIME_RATE = dec("20.00");
    r.FREE_WTIME = Time(kHour / 2);
    r.WTIME_DISC = waitDiscount;
  });
}

// The leg case rates: STD basic 10.00 and 1.00 a km; EXP basic 5.00, 2.00 a km, 1.50 an
// item, hire 30.00 an hour, waiting 20.00 an hour after half an hour free.
void legRates() {
  rateFor("", "", "", "10.00", [](auto& r) {
    r.KM_BRK = 1000;
    r.KM_RATE1 = dec("1.000");
  });
  rateFor("", "", "", "5.00", [](auto& r) {
    r.SERVICE = "EXP";
    r.KM_BRK = 1000;
    r.KM_RATE1 = dec("2.000");
    r.ITEM_BRK_USAGE = "L";
    r.ITEM_BRK1 = 100;
    r.ITEM_RATE1 = dec("1.50");
    r.HIRE_RATE = dec("30.00");
    r.WTIME_RATE = dec("20.00");
    r.FREE_WTIME = Time(kHour / 2);
  });
  service("EXP", [](auto&) {});
}

const std::vector<ExtraLeg> kThreeLegs = {
    {.position = 20, .service = "STD", .to = "Delta"},
    {.position = 10, .service = "EXP", .to = "Charlie", .items = 4, .wait = kHour * 3 / 2, .hire = kHour},
    {.position = 30, .service = "STD", .to = "Alpha"},
};

// Fuel surcharge percentages of the fuel cases, switching on 2024-07-01.
void fuelRates() {
  CONTROL.FUEL_PERCENT_SWITCH_DATE = day(2024, 7, 1);
  CONTROL.FUEL_RATE1_BEFORE_SWITCH = dec("5.00");
  CONTROL.FUEL_RATE1_AFTER_SWITCH = dec("6.00");
  CONTROL.FUEL_RATE2_BEFORE_SWITCH = dec("7.00");
  CONTROL.FUEL_RATE2_AFTER_SWITCH = dec("8.00");
  CONTROL.FUEL_INTERSTATE_RATE_B = dec("3.00");
  CONTROL.FUEL_INTERSTATE_RATE_A = dec("4.00");
  CUSTFILE.FUEL_PERCENT_BEFORE_SWITCH = dec("9.00");
  CUSTFILE.FUEL_PERCENT_AFTER_SWITCH = dec("10.00");
  rateFor("", "", "", "100.00");
}

void gstRates() {
  CONTROL.GST_PERCENT1 = dec("10.00");
  CONTROL.GST_START_DATE1 = day(2024, 1, 1);
  CONTROL.GST_PERCENT2 = dec("15.00");
  CONTROL.GST_START_DATE2 = day(2024, 7, 1);
  rateFor("", "", "", "100.00");
}

// A quoted job of 80.00 whose legs price at 100.00, with toll 2 % and fuel 10 %.
void quotedJob(const char* tollOnQuoted, const char* fuelOnQuoted) {
  rateFor("", "", "", "100.00");
  CONTROL.TOLL_RATE = dec("2.00");
  CONTROL.TOLL_ON_QUOTED_JOBS = tollOnQuoted;
  CONTROL.FUEL_ON_QUOTED_JOBS = fuelOnQuoted;
  CUSTFILE.CHARGE_TOLL = "Y";
  setColumn("service", "CHARGE_TOLL", "Y");
  INV.QUOTED_JOB = "Y";
  INV.FUEL_SURCHARGE_PER = dec("10.00");
}

// --- The cases -------------------------------------------------------------------------
//
// The world of every case: locations Alpha (grid 1), Bravo (2), Charlie (3), Delta (4);
// distances 1-2 12 km, 3-2 7 km (stored only that way round), 3-4 30 km, none between 4
// and 1. Client ACME with rate codes GOLD, SILVER, BRONZE (job discounts 10.00, 5.00 and
// 2.50 %), rate date 2024-01-01 before 2024-09-01 and 2024-09-01 from then on. Service
// STD. The job: ACME, STD, Alpha to Bravo (12 km), dated 2024-03-01, nothing else set.
// A blank-code rate is none of the client's codes, so it carries no job discount.

std::vector<JobCase> cases() {
  return {
      // --- The rate look-up beyond the plain fall-back order
      // Codes 2 and 3 blank: GOLD Alpha-any (step 4) is reached before the blank code
      // between exactly these places (step 13): 40.00 - 10 % = 36.00.
      {"first code only: its wider patterns before the blank code",
       [] {
         CUSTFILE.RATE_CODE2 = "";
         CUSTFILE.RATE_CODE3 = "";
         rateFor("", "Alpha", "Bravo", "130.00");
         rateFor("GOLD", "Alpha", "", "40.00");
       },
       {.charge = "36.00"}},
      // Only a blank-code rate (step 16); the blank code equals the blank second code, so
      // the second discount applies: 100.00 - 5 % = 95.00.
      {"blank-code rate takes the discount of a blank second code",
       [] {
         CUSTFILE.RATE_CODE2 = "";
         CUSTFILE.RATE_CODE3 = "";
         rateFor("", "", "", "100.00");
       },
       {.charge = "95.00"}},
      // No codes: step 1 asks for the blank code between these places and finds 50.00;
      // blank equals the blank first code: 50.00 - 10 % = 45.00.
      {"client without codes: the blank code from step 1 on",
       [] {
         CUSTFILE.RATE_CODE = "";
         CUSTFILE.RATE_CODE2 = "";
         CUSTFILE.RATE_CODE3 = "";
         rateFor("", "Alpha", "Bravo", "50.00");
         rateFor("", "", "", "160.00");
       },
       {.charge = "45.00"}},
      // GOLD Alpha-Bravo valid 20-50 km does not fit 12 km; GOLD Alpha-any (step 4):
      // 40.00 - 10 % = 36.00.
      {"a row that fits no leg passes on to the next step",
       [] {
         rateFor("GOLD", "Alpha", "Bravo", "11.00", [](auto& r) {
           r.VALID_FROM_KM = 20;
           r.VALID_TO_KM = 50;
         });
         rateFor("GOLD", "Alpha", "", "40.00");
       },
       {.charge = "36.00"}},
      // Both GOLD Alpha-Bravo rows fit 12 km; the one up to 15 km sorts before the one up
      // to 100 km: 11.00 - 10 % = 9.90.
      {"the smallest upper bound wins within a step",
       [] {
         rateFor("GOLD", "Alpha", "Bravo", "11.00", [](auto& r) {
           r.VALID_FROM_KM = 5;
           r.VALID_TO_KM = 15;
         });
         rateFor("GOLD", "Alpha", "Bravo", "12.00", [](auto& r) {
           r.VALID_FROM_KM = 1;
           r.VALID_TO_KM = 100;
         });
       },
       {.charge = "9.90"}},
      // The job's dimensions are 30x120x40 and 110x20x20: longest 120 > 100, so the
      // 5-15 km row up to 100 cm does not fit; the 1-100 km row does: 12.00 - 10 % = 10.80.
      {"the length bound against the job's longest dimension",
       [] {
         rateFor("GOLD", "Alpha", "Bravo", "11.00", [](auto& r) {
           r.VALID_FROM_KM = 5;
           r.VALID_TO_KM = 15;
           r.VALID_TO_LENGTH = 100;
         });
         rateFor("GOLD", "Alpha", "Bravo", "12.00", [](auto& r) {
           r.VALID_FROM_KM = 1;
           r.VALID_TO_KM = 100;
         });
         for (auto [h, l, w] : {std::tuple{30, 120, 40}, std::tuple{110, 20, 20}}) {
           INV_DIM = {};
           INV_DIM.JOB_NO = INV.JOB_NO;
           INV_DIM.HEIGHT = static_cast<std::int16_t>(h);
           INV_DIM.LENGTH = static_cast<std::int16_t>(l);
           INV_DIM.WIDTH = static_cast<std::int16_t>(w);
           PUT(INV_DIM);
         }
       },
       {.charge = "10.80"}},
      // From 5 km with no upper bound never fits; the unbounded row of the same step: 16.00.
      {"an upper bound of 0 with a lower bound never fits",
       [] {
         rateFor("", "", "", "11.00", [](auto& r) { r.VALID_FROM_KM = 5; });
         rateFor("", "", "", "16.00");
       },
       {.charge = "16.00"}},
      // 0-10 km at 1.00 and 11-100 km at 2.00: main 12 km 2.00, leg 10 Bravo-Charlie 7 km
      // 1.00, leg 20 Charlie-Delta 30 km 2.00; total 5.00, 12 + 7 + 30 = 49 km.
      {"each leg's own distance picks its bounded row",
       [] {
         rateFor("", "", "", "1.00", [](auto& r) { r.VALID_TO_KM = 10; });
         rateFor("", "", "", "2.00", [](auto& r) {
           r.VALID_FROM_KM = 11;
           r.VALID_TO_KM = 100;
         });
       },
       {.charge = "5.00", .legCharge = "2.00", .km = 49, .legs = {{10, "1.00", 7}, {20, "2.00", 30}}},
       {{.position = 20, .service = "STD", .to = "Delta"},
        {.position = 10, .service = "STD", .to = "Charlie"}}},
      // 2024-08-31 is before the client's change date: the 2024-01-01 rates, 40.00.
      {"rate date before the client's change date",
       [] {
         rateFor("", "", "", "40.00");
         rateFor("", "", "", "45.00", [](auto& r) { r.RATE_DATE = day(2024, 9, 1); });
         INV.JOB_DATE = day(2024, 8, 31);
       },
       {.charge = "40.00"}},
      // On the change date: the 2024-09-01 rates, 45.00.
      {"rate date from the client's change date",
       [] {
         rateFor("", "", "", "40.00");
         rateFor("", "", "", "45.00", [](auto& r) { r.RATE_DATE = day(2024, 9, 1); });
         INV.JOB_DATE = day(2024, 9, 1);
       },
       {.charge = "45.00"}},

      // --- Weight: 20.00 basic, 100 kg free, 25 kg blocks (weightRate)
      // 60 / 25 = 2.4: 3 blocks; stepped 2 x 4 + 1 x 3 = 11.00; 31.00.
      {"weight stepped within the second band",
       [] {
         weightRate("S");
         INV.WEIGHT = dec("160.0");
       },
       {.charge = "31.00"}},
      // 600 / 25 = 24 blocks: 2 x 4 + 8 x 3 + 10 x 2 + 4 x 1 = 56.00; 76.00.
      {"weight stepped through every band",
       [] {
         weightRate("S");
         INV.WEIGHT = dec("700.0");
       },
       {.charge = "76.00"}},
      // 100 / 25 = 4 blocks exactly, no part block: 2 x 4 + 2 x 3 = 14.00; 34.00.
      {"weight on a block boundary",
       [] {
         weightRate("S");
         INV.WEIGHT = dec("200.0");
       },
       {.charge = "34.00"}},
      // 300 / 25 = 12 blocks, third band: 12 x 2 = 24.00; 44.00.
      {"weight linear: every block at its band's rate",
       [] {
         weightRate("L");
         INV.WEIGHT = dec("400.0");
       },
       {.charge = "44.00"}},
      // 0.1 kg over the free weight is one block: 1 x 4 = 4.00; 24.00.
      {"weight linear just over the free weight",
       [] {
         weightRate("L");
         INV.WEIGHT = dec("100.1");
       },
       {.charge = "24.00"}},
      // Not over the free weight: 0 blocks, range still adds the first rate: 24.00.
      {"weight range with no blocks",
       [] {
         weightRate("R");
         INV.WEIGHT = dec("100.0");
       },
       {.charge = "24.00"}},
      // 200 / 25 = 8 blocks, second band: flat 3.00; 23.00.
      {"weight range",
       [] {
         weightRate("R");
         INV.WEIGHT = dec("300.0");
       },
       {.charge = "23.00"}},
      // Another usage code adds nothing: 20.00.
      {"weight with an unknown usage",
       [] {
         weightRate("X");
         INV.WEIGHT = dec("300.0");
       },
       {.charge = "20.00"}},
      // A 0 block counts as 1 kg: 2.5 kg over, 3 blocks: 2 x 4 + 1 x 3 = 11.00; 31.00.
      {"weight block of 0 is 1 kg",
       [] {
         weightRate("S", "0.0");
         INV.WEIGHT = dec("102.5");
       },
       {.charge = "31.00"}},
      // Cubic weight 0.600 x 250 (client factor) = 150.0 kg over 50.0: 2 blocks, 8.00; 28.00.
      {"cubic weight by the client's factor",
       [] {
         weightRate("S");
         cubicFactor("STD", 250);
         INV.WEIGHT = dec("50.0");
         INV.CUBIC = dec("0.600");
       },
       {.charge = "28.00"}},
      // Client factor 0: the service's 200; 0.600 x 200 = 120.0 kg: 1 block, 4.00; 24.00.
      {"cubic weight by the service's factor when the client's is 0",
       [] {
         weightRate("S");
         cubicFactor("STD", 0);
         setColumn("service", "CUB_CONV", 200);
         INV.WEIGHT = dec("50.0");
         INV.CUBIC = dec("0.600");
       },
       {.charge = "24.00"}},
      // 0.400 x 250 = 100.0 kg is below the weight 130.0: 30 kg, 2 blocks, 8.00; 28.00.
      {"the weight stands when above the cubic weight",
       [] {
         weightRate("S");
         cubicFactor("STD", 250);
         INV.WEIGHT = dec("130.0");
         INV.CUBIC = dec("0.400");
       },
       {.charge = "28.00"}},

      // --- Weight-break rows (breakRate)
      // 7 kg in the first band: 7 / 5 = 1.4, 2 units x 1.00 = 2.00; 22.00.
      {"breaks stepped within the first band",
       [] {
         breakRate("S");
         INV.WEIGHT = dec("7.0");
       },
       {.charge = "22.00"}},
      // First band passed pro rata: 12 / 5 x 1.00 = 2.40; then 8 kg: 1 unit x 2.00; 4.40;
      // 24.40.
      {"breaks stepped into the second band",
       [] {
         breakRate("S");
         INV.WEIGHT = dec("20.0");
       },
       {.charge = "24.40"}},
      // Both bands in full: 2.40 + (50 - 12) / 10 x 2.00 = 10.00, nothing above; 30.00.
      {"breaks stepped above the last band",
       [] {
         breakRate("S");
         INV.WEIGHT = dec("60.0");
       },
       {.charge = "30.00"}},
      // First band: 8 / 5 = 1.6, 2 units x 1.00; 22.00.
      {"breaks linear in the first band",
       [] {
         breakRate("L");
         INV.WEIGHT = dec("8.0");
       },
       {.charge = "22.00"}},
      // Second band: 30 / 10 = 3 units x 2.00 = 6.00; 26.00.
      {"breaks linear in the second band",
       [] {
         breakRate("L");
         INV.WEIGHT = dec("30.0");
       },
       {.charge = "26.00"}},
      // Above the last band no break charge: the rate's own, 60 / 10 = 6 blocks x 0.50 =
      // 3.00; 23.00.
      {"breaks linear above the last band fall to the rate's own",
       [] {
         breakRate("L");
         INV.WEIGHT = dec("60.0");
       },
       {.charge = "23.00"}},
      // Second band's flat 2.00; 22.00.
      {"breaks range",
       [] {
         breakRate("R");
         INV.WEIGHT = dec("30.0");
       },
       {.charge = "22.00"}},
      // Above the last band: the rate's own range, first rate 0.50; 20.50.
      {"breaks range above the last band fall to the rate's own",
       [] {
         breakRate("R");
         INV.WEIGHT = dec("60.0");
       },
       {.charge = "20.50"}},

      // --- Items (itemRate)
      // 2 x 1 + 1 x 2 = 4.00; 24.00.
      {"items stepped",
       [] {
         itemRate("S");
         INV.ITEMS = 3;
       },
       {.charge = "24.00"}},
      // 2 x 1 + 2 x 2 + 2 x 3 + 2 x 4 + 2 x 5 = 30.00; 50.00.
      {"items stepped through every band",
       [] {
         itemRate("S");
         INV.ITEMS = 10;
       },
       {.charge = "50.00"}},
      // 5 items in the third band: 5 x 3 = 15.00; 35.00.
      {"items linear",
       [] {
         itemRate("L");
         INV.ITEMS = 5;
       },
       {.charge = "35.00"}},
      // No items: linear adds nothing; 20.00.
      {"items linear with none",
       [] {
         itemRate("L");
         INV.ITEMS = 0;
       },
       {.charge = "20.00"}},
      // No items: range still adds the first rate 1.00; 21.00.
      {"items range with none",
       [] {
         itemRate("R");
         INV.ITEMS = 0;
       },
       {.charge = "21.00"}},
      // 9 items above the fourth break: flat 5.00; 25.00.
      {"items range above the last break",
       [] {
         itemRate("R");
         INV.ITEMS = 9;
       },
       {.charge = "25.00"}},

      // --- Distance
      // Charlie-Delta 30 km, break at 10: 20.00 + 10 x 1.00 + 20 x 0.50 = 40.00.
      {"kilometres past the break",
       [] {
         rateFor("", "", "", "20.00", [](auto& r) {
           r.KM_BRK = 10;
           r.KM_RATE1 = dec("1.000");
           r.KM_RATE2 = dec("0.500");
         });
         INV.FR_LOC = "Charlie";
         INV.TO_LOC = "Delta";
       },
       {.charge = "40.00", .km = 30, .legKm = 30}},
      // Break 0: every km at the second rate: 20.00 + 12 x 0.50 = 26.00.
      {"kilometres with a break of 0",
       [] {
         rateFor("", "", "", "20.00", [](auto& r) {
           r.KM_RATE1 = dec("1.000");
           r.KM_RATE2 = dec("0.500");
         });
       },
       {.charge = "26.00"}},
      // Bravo-Charlie is stored only as 3-2: 7 km; 20.00 + 7 x 1.00 = 27.00.
      {"distance stored the other way round",
       [] {
         rateFor("", "", "", "20.00", [](auto& r) {
           r.KM_BRK = 1000;
           r.KM_RATE1 = dec("1.000");
         });
         INV.FR_LOC = "Bravo";
         INV.TO_LOC = "Charlie";
       },
       {.charge = "27.00", .km = 7, .legKm = 7}},
      // No distance between Alpha and Delta either way: 0 km; 20.00.
      {"no distance row",
       [] {
         rateFor("", "", "", "20.00", [](auto& r) {
           r.KM_BRK = 1000;
           r.KM_RATE1 = dec("1.000");
         });
         INV.TO_LOC = "Delta";
       },
       {.charge = "20.00", .km = 0, .legKm = 0}},

      // --- Minimum, hire and waiting time (timeRate)
      // 10.00 raised to the minimum: 50.00.
      {"minimum charge", [] { timeRate(""); }, {.charge = "50.00"}},
      // 2 hours' hire: 10.00 + 2 x 30.00 = 70.00, above the minimum.
      {"hire time",
       [] {
         timeRate("");
         INV.HIRE_TIME = Time(2 * kHour);
       },
       {.charge = "70.00"}},
      // Waiting 0.25 h at pick-up + 0.25 h at delivery = the free half hour: nothing; 50.00.
      {"waiting time equal to the free time",
       [] {
         timeRate("");
         INV.WT_AT_PICKUP = Time(kHour / 4);
         INV.WT_AT_DELIVERY = Time(kHour / 4);
       },
       {.charge = "50.00"}},
      // 0.75 h + 0.75 h = 1.5 h, 1 h over the free time: 20.00 after the minimum; 70.00.
      {"waiting time after the minimum",
       [] {
         timeRate("");
         INV.WT_AT_PICKUP = Time(kHour * 3 / 4);
         INV.WT_AT_DELIVERY = Time(kHour * 3 / 4);
       },
       {.charge = "70.00", .waiting = "20.00"}},
      // GOLD rate (step 10): 70.00, of which 20.00 waiting; 10 % of the 50.00 without
      // waiting is 5.00; 65.00.
      {"rate-code discount leaves the waiting time out",
       [] {
         timeRate("GOLD");
         INV.WT_AT_PICKUP = Time(kHour * 3 / 4);
         INV.WT_AT_DELIVERY = Time(kHour * 3 / 4);
       },
       {.charge = "65.00", .waiting = "20.00"}},
      // The same with the waiting-time discount flag: 10 % of 70.00 = 7.00; 63.00.
      {"rate-code discount on the waiting time too",
       [] {
         timeRate("GOLD", "Y");
         INV.WT_AT_PICKUP = Time(kHour * 3 / 4);
         INV.WT_AT_DELIVERY = Time(kHour * 3 / 4);
       },
       {.charge = "63.00", .waiting = "20.00"}},
      // The minimum 50.00 comes before the discount: 50.00 - 10 % = 45.00.
      {"a discounted leg ends below the minimum", [] { timeRate("GOLD"); }, {.charge = "45.00"}},

      // --- Client discounts and fixed prices
      // Service discount 25 %: 75 x 80.00 / 100 = 60.00.
      {"client's service discount",
       [] {
         rateFor("", "", "", "80.00");
         clientDiscount("STD", "25.00");
       },
       {.charge = "60.00"}},
      // GOLD 80.00 - 10 % = 72.00, then 75 % of it: 54.00.
      {"rate-code discount, then the service discount",
       [] {
         rateFor("GOLD", "", "", "80.00");
         clientDiscount("STD", "25.00");
       },
       {.charge = "54.00"}},
      // The discount of another service does not apply: 80.00.
      {"another service's discount",
       [] {
         rateFor("", "", "", "80.00");
         clientDiscount("EXP", "25.00");
       },
       {.charge = "80.00"}},
      // The fixed price replaces the computed 60.00: 99.00.
      {"fixed price replaces everything",
       [] {
         rateFor("", "", "", "80.00");
         clientDiscount("STD", "25.00");
         fixedPrice("Alpha", "Bravo", "STD", "99.00");
       },
       {.charge = "99.00"}},
      // A fixed price of 0 is none: 80.00.
      {"fixed price of 0 is no fixed price",
       [] {
         rateFor("", "", "", "80.00");
         fixedPrice("Alpha", "Bravo", "STD", "0.00");
       },
       {.charge = "80.00"}},
      // No rate at all: 0.00, then the fixed price 99.00.
      {"fixed price without a rate",
       [] { fixedPrice("Alpha", "Bravo", "STD", "99.00"); },
       {.charge = "99.00"}},
      // No rate and no fixed price: 0.00.
      {"no rate", [] {}, {.charge = "0.00"}},

      // --- Extra legs (legRates)
      // Main Alpha-Bravo STD: 10 + 12 = 22.00. In position order: leg 10 Bravo-Charlie
      // EXP 7 km: 5 + 1 h hire 30 + 7 x 2 + 4 items x 1.50 = 55.00, plus 1 h waiting over
      // the free half hour 20.00 = 75.00; leg 20 Charlie-Delta STD 30 km: 40.00; leg 30
      // Delta-Alpha: no distance, 10.00. Total 147.00, 49 km, waiting 20.00.
      {"extra legs in position order with their own inputs",
       [] { legRates(); },
       {.charge = "147.00",
        .legCharge = "22.00",
        .km = 49,
        .waiting = "20.00",
        .legs = {{10, "75.00", 7}, {20, "40.00", 30}, {30, "10.00", 0}}},
       kThreeLegs},
      // As above; leg 10 less the EXP discount 20 %: 60.00; leg 20 at the fixed price
      // Charlie-Delta 33.00. Total 22 + 60 + 33 + 10 = 125.00.
      {"extra legs with a service discount and a fixed price",
       [] {
         legRates();
         clientDiscount("EXP", "20.00");
         fixedPrice("Charlie", "Delta", "STD", "33.00");
       },
       {.charge = "125.00",
        .legCharge = "22.00",
        .km = 49,
        .waiting = "20.00",
        .legs = {{10, "60.00", 7}, {20, "33.00", 30}, {30, "10.00", 0}}},
       kThreeLegs},
      // Main Alpha-Bravo STD: 22.00. Leg 10 Bravo-Charlie has no service of its own: no
      // rate is of a blank service, so it is 0.00 (7 km), as the driver's pay takes it,
      // not priced on the job's STD. Total 22.00, 19 km.
      {"an extra leg without a service finds no rate",
       [] { legRates(); },
       {.charge = "22.00", .legCharge = "22.00", .km = 19, .legs = {{10, "0.00", 7}}},
       {{.position = 10, .service = "", .to = "Charlie"}}},
      // Main STD 10.00. Leg 10 EXP: 0.500 m3 x 250 (the client's EXP factor) = 125.0 kg
      // over 10.0; 25 kg over the 100 free: 1 block x 2.00 + 5.00 = 7.00. Total 17.00,
      // 12 + 7 = 19 km.
      {"an extra leg's cubic weight by its own service's factor",
       [] {
         rateFor("", "", "", "10.00");
         rateFor("", "", "", "5.00", [](auto& r) {
           r.SERVICE = "EXP";
           r.WEIGHT_FREE = dec("100.0");
           r.WEIGHT_BLOCK = dec("25.0");
           r.WEIGHT_BRK_USAGE = "L";
           r.WEIGHT_BRK1 = 100;
           r.WEIGHT_RATE1 = dec("2.0000");
         });
         service("EXP", [](auto&) {});
         cubicFactor("EXP", 250);
         cubicFactor("STD", 999);
       },
       {.charge = "17.00", .legCharge = "10.00", .km = 19, .legs = {{10, "7.00", 7}}},
       {{.position = 10, .service = "EXP", .to = "Charlie", .weight = "10.0", .cubic = "0.500"}}},

      // --- Toll, extra charges, fuel and GST (a 100.00 rate)
      // Toll 2 % of 100.00 = 2.00; extras 10.00 (fuel) + 5.00 = 15.00; fuel 10 % of
      // (100 + 2 + 10) = 11.20; 128.20; GST 10 % of it: 12.82.
      {"toll, extra charges, fuel surcharge and GST",
       [] {
         rateFor("", "", "", "100.00");
         CONTROL.TOLL_RATE = dec("2.00");
         CONTROL.GST_PERCENT1 = dec("10.00");
         CONTROL.GST_START_DATE1 = day(2024, 1, 1);
         CUSTFILE.CHARGE_TOLL = "Y";
         setColumn("service", "CHARGE_TOLL", "Y");
         extraCharge(1, "10.00", "Y");
         extraCharge(2, "5.00", "");
         INV.FUEL_SURCHARGE_PER = dec("10.00");
       },
       {.charge = "128.20",
        .legCharge = "100.00",
        .toll = "2.00",
        .extras = "15.00",
        .fuel = "11.20",
        .gst = "12.82"}},
      // The service does not charge toll: none; 100.00.
      {"no toll when the service does not charge it",
       [] {
         rateFor("", "", "", "100.00");
         CONTROL.TOLL_RATE = dec("2.00");
         CUSTFILE.CHARGE_TOLL = "Y";
       },
       {.charge = "100.00"}},
      // Flag 1, the day before the switch: 5 %; 105.00.
      {"fuel rate 1 before the switch date",
       [] {
         fuelRates();
         CUSTFILE.FUEL_SURCHARGE_FLAG = "1";
         INV.JOB_DATE = day(2024, 6, 30);
       },
       {.charge = "105.00", .legCharge = "100.00", .fuel = "5.00"}},
      // On the switch date: after, 6 %; 106.00.
      {"fuel rate 1 on the switch date",
       [] {
         fuelRates();
         CUSTFILE.FUEL_SURCHARGE_FLAG = "1";
         INV.JOB_DATE = day(2024, 7, 1);
       },
       {.charge = "106.00", .legCharge = "100.00", .fuel = "6.00"}},
      // Interstate service before the switch: 3 % whatever the client's flag; 103.00.
      {"interstate fuel rate before the switch date",
       [] {
         fuelRates();
         rateFor("", "", "", "100.00", [](auto& r) { r.SERVICE = "IST"; });
         service("IST", [](auto& s) { s.INTERSTATE_SERVICE = "Y"; });
         CUSTFILE.FUEL_SURCHARGE_FLAG = "1";
         INV.SERVICE = "IST";
         INV.JOB_DATE = day(2024, 6, 30);
       },
       {.charge = "103.00", .legCharge = "100.00", .fuel = "3.00"}},
      // Interstate on the switch date: 4 %; 104.00.
      {"interstate fuel rate on the switch date",
       [] {
         fuelRates();
         rateFor("", "", "", "100.00", [](auto& r) { r.SERVICE = "IST"; });
         service("IST", [](auto& s) { s.INTERSTATE_SERVICE = "Y"; });
         INV.SERVICE = "IST";
         INV.JOB_DATE = day(2024, 7, 1);
       },
       {.charge = "104.00", .legCharge = "100.00", .fuel = "4.00"}},
      // Flag 2 after the switch: 8 %; 108.00.
      {"fuel rate 2 after the switch date",
       [] {
         fuelRates();
         CUSTFILE.FUEL_SURCHARGE_FLAG = "2";
         INV.JOB_DATE = day(2024, 8, 1);
       },
       {.charge = "108.00", .legCharge = "100.00", .fuel = "8.00"}},
      // Flag C before the switch: the client's own 9 %; 109.00.
      {"client's own fuel rate before the switch date",
       [] {
         fuelRates();
         CUSTFILE.FUEL_SURCHARGE_FLAG = "C";
         INV.JOB_DATE = day(2024, 6, 30);
       },
       {.charge = "109.00", .legCharge = "100.00", .fuel = "9.00"}},
      // A job percentage of 0.01 exempts the job: 100.00.
      {"job fuel percentage of 0.01 exempts",
       [] {
         fuelRates();
         CUSTFILE.FUEL_SURCHARGE_FLAG = "1";
         INV.FUEL_SURCHARGE_PER = dec("0.01");
       },
       {.charge = "100.00"}},
      // 0.02 % of 100.00 = 0.02; 100.02.
      {"job fuel percentage of 0.02 applies",
       [] {
         fuelRates();
         CUSTFILE.FUEL_SURCHARGE_FLAG = "1";
         INV.FUEL_SURCHARGE_PER = dec("0.02");
       },
       {.charge = "100.02", .legCharge = "100.00", .fuel = "0.02"}},
      // Branch SYD: toll 0 (not the company's 2 %) and rate 1 after its switch 5 % (not 6 %);
      // 105.00.
      {"branch rates stand in for the company's",
       [] {
         fuelRates();
         CONTROL.TOLL_RATE = dec("2.00");
         CUSTFILE.CHARGE_TOLL = "Y";
         CUSTFILE.FUEL_SURCHARGE_FLAG = "1";
         setColumn("service", "CHARGE_TOLL", "Y");
         BRANCHES = {};
         BRANCHES.BRANCH = "SYD";
         BRANCHES.FUEL_RATE1_AFTER_SWITCH = dec("5.00");
         BRANCHES.FUEL_PERCENT_SWITCH_DATE = day(2024, 7, 1);
         PUT(BRANCHES);
         INV.BRANCH = "SYD";
         INV.JOB_DATE = day(2024, 7, 1);
       },
       {.charge = "105.00", .legCharge = "100.00", .fuel = "5.00"}},
      // GST 10 % from 2024-01-01, 15 % from 2024-07-01; 2024-06-30: 10.00.
      {"first GST rate",
       [] {
         gstRates();
         INV.JOB_DATE = day(2024, 6, 30);
       },
       {.charge = "100.00", .gst = "10.00"}},
      // On the second start date: 15.00.
      {"second GST rate from its start date",
       [] {
         gstRates();
         INV.JOB_DATE = day(2024, 7, 1);
       },
       {.charge = "100.00", .gst = "15.00"}},
      // Before both start dates: none (the rate date is still 2024-01-01).
      {"no GST before its start date",
       [] {
         gstRates();
         INV.JOB_DATE = day(2023, 12, 31);
       },
       {.charge = "100.00", .gst = "0.00"}},

      // --- Site edition and round-up
      // Site edition, three driver lines: 3 x 33.40 = 100.20, rounded up to 5.00: 105.00;
      // the leg keeps 33.40.
      {"site edition multiplies by the driver lines before the round-up",
       [] {
         siteEdition();
         driverLines(3);
         rateFor("", "", "", "33.40");
         CONTROL.ROUND_UP_TO = dec("5.00");
       },
       {.charge = "105.00", .legCharge = "33.40"}},
      // Standard edition, the same lines: 33.40 rounded up to 35.00.
      {"standard edition has no multiplier",
       [] {
         driverLines(3);
         rateFor("", "", "", "33.40");
         CONTROL.ROUND_UP_TO = dec("5.00");
       },
       {.charge = "35.00", .legCharge = "33.40"}},
      // Site edition, one driver line: no multiplier; 35.00.
      {"site edition with one driver line",
       [] {
         siteEdition();
         driverLines(1);
         rateFor("", "", "", "33.40");
         CONTROL.ROUND_UP_TO = dec("5.00");
       },
       {.charge = "35.00", .legCharge = "33.40"}},
      // Two lines: 2 x 40.00 = 80.00; toll 2 % of the multiplied charge 1.60; 81.60.
      {"site edition toll on the multiplied charge",
       [] {
         siteEdition();
         driverLines(2);
         rateFor("", "", "", "40.00");
         CONTROL.TOLL_RATE = dec("2.00");
         CUSTFILE.CHARGE_TOLL = "Y";
         setColumn("service", "CHARGE_TOLL", "Y");
       },
       {.charge = "81.60", .legCharge = "40.00", .toll = "1.60"}},
      // 105.00 is on the unit already and stays.
      {"round-up leaves a multiple alone",
       [] {
         rateFor("", "", "", "105.00");
         CONTROL.ROUND_UP_TO = dec("5.00");
       },
       {.charge = "105.00"}},
      // 19.99 up to the next 0.50: 20.00.
      {"round-up to half units",
       [] {
         rateFor("", "", "", "19.99");
         CONTROL.ROUND_UP_TO = dec("0.50");
       },
       {.charge = "20.00", .legCharge = "19.99"}},

      // --- Quoted jobs (quotedJob: 80.00 quoted, legs 100.00, toll 2 %, fuel 10 %)
      // Neither toll nor fuel on quoted jobs: 80.00.
      {"quoted job without toll or fuel",
       [] { quotedJob("", ""); },
       {.charge = "80.00", .legCharge = "100.00"},
       {},
       80.0},
      // Toll 2 % of the quote: 1.60; 81.60.
      {"quoted job with toll",
       [] { quotedJob("Y", ""); },
       {.charge = "81.60", .legCharge = "100.00", .toll = "1.60"},
       {},
       80.0},
      // Fuel 10 % of the quote: 8.00; 88.00.
      {"quoted job with fuel",
       [] { quotedJob("", "Y"); },
       {.charge = "88.00", .legCharge = "100.00", .fuel = "8.00"},
       {},
       80.0},
      // Toll 1.60; fuel 10 % of 81.60 = 8.16; 89.76.
      {"quoted job with toll and fuel",
       [] { quotedJob("Y", "Y"); },
       {.charge = "89.76", .legCharge = "100.00", .toll = "1.60", .fuel = "8.16"},
       {},
       80.0},
      // Toll 1.60; extra 10.00 bearing fuel; fuel 10 % of (81.60 + 10.00) = 9.16;
      // 80 + 1.60 + 10 + 9.16 = 100.76.
      {"quoted job with an extra charge bearing fuel",
       [] {
         quotedJob("Y", "Y");
         extraCharge(1, "10.00", "Y");
       },
       {.charge = "100.76", .legCharge = "100.00", .toll = "1.60", .extras = "10.00", .fuel = "9.16"},
       {},
       80.0},
  };
}

class PricedJobs : public test::PricingTest {
 protected:
  // Empties the tables and puts in the world every case starts from.
  void startWorld(std::uint32_t jobNo) {
    test::PricingTest::SetUp();
    test::emptyTables({"INV_ADDC", "INV_DIM", "BRANCHES", "RATES_WBREAK", "CUSTDISC", "CUSTRATES"});
    lastRateId = 0;
    test::putLocation("Alpha", 1);
    test::putLocation("Bravo", 2);
    test::putLocation("Charlie", 3);
    test::putLocation("Delta", 4);
    test::putDistance(1, 2, 12);
    test::putDistance(3, 2, 7);
    test::putDistance(3, 4, 30);
    test::putService("STD", [](auto&) {});
    CONTROL = {};
    CONTROL.REC_NO = 1;
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = "ACME";
    CUSTFILE.RATE_CODE = "GOLD";
    CUSTFILE.RATE_CODE2 = "SILVER";
    CUSTFILE.RATE_CODE3 = "BRONZE";
    CUSTFILE.JOB_DISC = dec("10.00");
    CUSTFILE.JOB_DISC2 = dec("5.00");
    CUSTFILE.JOB_DISC3 = dec("2.50");
    CUSTFILE.RATE_DATE1 = day(2024, 1, 1);
    CUSTFILE.RATE_DATE_CHANGE = day(2024, 9, 1);
    CUSTFILE.RATE_DATE2 = day(2024, 9, 1);
    INV = {};
    INV.JOB_NO = jobNo;
    INV.CLIENT_CODE = "ACME";
    INV.SERVICE = "STD";
    INV.FR_LOC = "Alpha";
    INV.TO_LOC = "Bravo";
    INV.JOB_DATE = day(2024, 3, 1);
  }

  void storeJob(const JobCase& c) {
    PUT(CONTROL);
    PUT(CUSTFILE);
    for (const auto& leg : c.legs) {
      INV_FOJ = {};
      INV_FOJ.JOB_NO = INV.JOB_NO;
      INV_FOJ.POSITION = leg.position;
      INV_FOJ.SERVICE = leg.service;
      INV_FOJ.TO_LOC = leg.to;
      INV_FOJ.ITEMS = leg.items;
      INV_FOJ.WEIGHT = dec(leg.weight);
      INV_FOJ.CUBIC = dec(leg.cubic);
      INV_FOJ.WAIT_TIME = Time(leg.wait);
      INV_FOJ.HIRE_TIME = Time(leg.hire);
      PUT(INV_FOJ);
    }
    PUT(INV);
  }

  static void expectBuffer(const Expected& e) {
    EXPECT_EQ(INV.INV_CHG.value(), dec(e.charge)) << "INV_CHG";
    EXPECT_EQ(INV.LEG_CHG.value(), dec(e.legCharge ? e.legCharge : e.charge)) << "LEG_CHG";
    EXPECT_EQ(INV.KM, e.km) << "KM";
    EXPECT_EQ(INV.LEG_KM, e.legKm) << "LEG_KM";
    EXPECT_EQ(INV.WAITING_TIME_CHG.value(), dec(e.waiting)) << "WAITING_TIME_CHG";
    EXPECT_EQ(INV.TOLL_CHG.value(), dec(e.toll)) << "TOLL_CHG";
    EXPECT_EQ(INV.ADDITIONAL_CHGS.value(), dec(e.extras)) << "ADDITIONAL_CHGS";
    EXPECT_EQ(INV.FUEL_SURCHARGE_AMT.value(), dec(e.fuel)) << "FUEL_SURCHARGE_AMT";
    EXPECT_EQ(INV.GST_AMT.value(), dec(e.gst)) << "GST_AMT";
  }

  static void expectStored(std::uint32_t jobNo, const Expected& e) {
    db::Statement st;
    ASSERT_TRUE(
        st.run("SELECT INV_CHG, LEG_CHG, KM, LEG_KM, WAITING_TIME_CHG, TOLL_CHG, ADDITIONAL_CHGS,"
               " FUEL_SURCHARGE_AMT, GST_AMT FROM inv WHERE JOB_NO = ?",
               {jobNo}));
    ASSERT_TRUE(st.fetch());
    const auto amount = [&](int column) { return dec(st.text(column).value_or("NULL").c_str()); };
    EXPECT_EQ(amount(1), dec(e.charge)) << "stored INV_CHG";
    EXPECT_EQ(amount(2), dec(e.legCharge ? e.legCharge : e.charge)) << "stored LEG_CHG";
    EXPECT_EQ(st.integer(3), e.km) << "stored KM";
    EXPECT_EQ(st.integer(4), e.legKm) << "stored LEG_KM";
    EXPECT_EQ(amount(5), dec(e.waiting)) << "stored WAITING_TIME_CHG";
    EXPECT_EQ(amount(6), dec(e.toll)) << "stored TOLL_CHG";
    EXPECT_EQ(amount(7), dec(e.extras)) << "stored ADDITIONAL_CHGS";
    EXPECT_EQ(amount(8), dec(e.fuel)) << "stored FUEL_SURCHARGE_AMT";
    EXPECT_EQ(amount(9), dec(e.gst)) << "stored GST_AMT";

    db::Statement legs;
    ASSERT_TRUE(legs.run("SELECT POSITION, LEG_CHG, LEG_KM FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION",
                         {jobNo}));
    for (const auto& leg : e.legs) {
      ASSERT_TRUE(legs.fetch()) << "leg " << int(leg.position);
      EXPECT_EQ(legs.integer(1), leg.position);
      EXPECT_EQ(dec(legs.text(2).value_or("NULL").c_str()), dec(leg.charge)) << "leg " << int(leg.position);
      EXPECT_EQ(legs.integer(3), leg.km) << "leg " << int(leg.position);
    }
    EXPECT_FALSE(legs.fetch()) << "no other legs";
  }

  void price(const JobCase& c, std::uint32_t jobNo) {
    SCOPED_TRACE(c.name);
    startWorld(jobNo);
    c.setup();
    storeJob(c);
    if (HasFatalFailure()) return;

    INV = {};
    CALCULATECLIENTCHARGE(jobNo, 0, c.quoted);
    EXPECT_FALSE(db::Connection::forThread().inTransaction());
    {
      SCOPED_TRACE("stored job");
      expectBuffer(c.expected);
      expectStored(jobNo, c.expected);
    }
    // The priced job as a form holds it: the same figures again.
    CALCULATECLIENTCHARGE(0, 0, c.quoted);
    SCOPED_TRACE("job in the buffer");
    expectBuffer(c.expected);
  }
};

TEST_F(PricedJobs, EveryCaseAsStoredJobAndInTheBuffer) {
  std::uint32_t jobNo = 2000;
  for (const auto& c : cases()) price(c, ++jobNo);
}

// The sixteen steps of the rate look-up. For step n there are rows for steps n to 16,
// each with a basic charge of 10.00 x its step, so the figure shows which step won; the
// discount is the one of the accepted row's code (GOLD 10 %, SILVER 5 %, BRONZE 2.5 %,
// blank none).
TEST_F(PricedJobs, EveryStepOfTheRateFallBack) {
  struct Step {
    const char* code;
    const char* from;
    const char* to;
  };
  const Step steps[16] = {
      {"GOLD", "Alpha", "Bravo"},
      {"SILVER", "Alpha", "Bravo"},
      {"BRONZE", "Alpha", "Bravo"},
      {"GOLD", "Alpha", ""},
      {"SILVER", "Alpha", ""},
      {"BRONZE", "Alpha", ""},
      {"GOLD", "", "Bravo"},
      {"SILVER", "", "Bravo"},
      {"BRONZE", "", "Bravo"},
      {"GOLD", "", ""},
      {"SILVER", "", ""},
      {"BRONZE", "", ""},
      {"", "Alpha", "Bravo"},
      {"", "Alpha", ""},
      {"", "", "Bravo"},
      {"", "", ""},
  };
  const char* expected[17] = {
      nullptr,
      "9.00",    // 1: 10.00 - 10 % = 9.00
      "19.00",   // 2: 20.00 - 5 % = 19.00
      "29.25",   // 3: 30.00 - 2.5 % (0.75) = 29.25
      "36.00",   // 4: 40.00 - 10 % = 36.00
      "47.50",   // 5: 50.00 - 5 % = 47.50
      "58.50",   // 6: 60.00 - 2.5 % (1.50) = 58.50
      "63.00",   // 7: 70.00 - 10 % = 63.00
      "76.00",   // 8: 80.00 - 5 % = 76.00
      "87.75",   // 9: 90.00 - 2.5 % (2.25) = 87.75
      "90.00",   // 10: 100.00 - 10 % = 90.00
      "104.50",  // 11: 110.00 - 5 % = 104.50
      "117.00",  // 12: 120.00 - 2.5 % (3.00) = 117.00
      "130.00",  // 13: blank code, no discount
      "140.00",  // 14
      "150.00",  // 15
      "160.00",  // 16
  };
  std::uint32_t jobNo = 3000;
  for (int first = 1; first <= 16; ++first) {
    JobCase c{"fall-back step",
              [&] {
                for (int s = first; s <= 16; ++s) {
                  const Step& st = steps[s - 1];
                  rateFor(st.code, st.from, st.to, (std::to_string(10 * s) + ".00").c_str());
                }
              },
              {.charge = expected[first]}};
    SCOPED_TRACE("rows from step " + std::to_string(first));
    price(c, ++jobNo);
  }
}

}  // namespace

namespace {

// Pricing a stored job takes the same few statements whatever its number of legs: one
// more for writing the extra legs, whatever their number.
TEST_F(PricedJobs, RoundTripsDoNotGrowWithTheLegs) {
  auto& connection = db::Connection::forThread();
  const auto tripsFor = [&](std::uint32_t jobNo, const std::vector<ExtraLeg>& legs) {
    const JobCase c{"round trips", [] { legRates(); }, {.charge = "0.00"}, legs};
    startWorld(jobNo);
    c.setup();
    storeJob(c);
    const auto before = connection.statementCount();
    CALCULATECLIENTCHARGE(jobNo, 0, 0);
    return connection.statementCount() - before;
  };
  const auto mainLegOnly = tripsFor(4001, {});
  const auto twoLegs = tripsFor(4002, {kThreeLegs[0]});
  const auto fourLegs = tripsFor(4003, kThreeLegs);
  EXPECT_EQ(INV.INV_CHG.value(), dec("147.00")) << "the job priced as in the table";
  EXPECT_LE(mainLegOnly, 6u);
  EXPECT_EQ(twoLegs, mainLegOnly + 1);
  EXPECT_EQ(fourLegs, twoLegs);
}

// When the rows of the job's look-ups cannot be read at once, each look-up sends its own
// statement, and a look-up that fails leaves out only what it would have supplied.
TEST_F(PricedJobs, LookUpsReadForThemselvesWhenTheJobsRowsCannotBeRead) {
  auto& connection = db::Connection::forThread();
  const JobCase c{"look-ups on their own",
                  [] {
                    legRates();
                    fixedPrice("Charlie", "Delta", "STD", "33.00");
                  },
                  {.charge = "140.00",
                   .legCharge = "22.00",
                   .km = 49,
                   .waiting = "20.00",
                   .legs = {{10, "75.00", 7}, {20, "33.00", 30}, {30, "10.00", 0}}},
                  kThreeLegs};
  startWorld(4101);
  c.setup();
  storeJob(c);
  // Main 22.00, legs 75.00, 33.00 (fixed) and 10.00: 140.00, as in the table. Without the
  // client's discounts the joint read fails; each leg's own discount read fails too, so
  // no discount applies (there would be none anyway).
  ASSERT_TRUE(connection.execute("RENAME TABLE custdisc TO custdisc_away"))
      << connection.lastError().describe();
  const auto before = connection.statementCount();
  INV = {};
  CALCULATECLIENTCHARGE(4101, 0, 0);
  const auto trips = connection.statementCount() - before;
  ASSERT_TRUE(connection.execute("RENAME TABLE custdisc_away TO custdisc"))
      << connection.lastError().describe();
  EXPECT_GT(trips, 12u) << "the look-ups sent their own statements";
  expectBuffer(c.expected);
  expectStored(4101, c.expected);
}

}  // namespace
