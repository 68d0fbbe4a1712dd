// The demonstration company's master files, each row added through its table's access
// object (defaults primed, field rules checked) as the maintenance forms add them.
#include <array>

#include "desktop/demo/demo_company.h"
#include "desktop/demo/demo_data.h"
#include "desktop/demo/demo_steps.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/container_type.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/countries.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivrates.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/pudeladdr.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/rates_wbreak.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/states.h"
#include "dictionary/tables/timezone.h"
#include "platform/db/connection.h"
#include "platform/db/work.h"

namespace vok::demo {

namespace {

// The Sunday on or after `day`.
Date comingSunday(Date day) { return day + (7 - day.dayOfWeek()) % 7; }

Date lastDayOfMonth(Date day) {
  const int year = day.month() == 12 ? day.year() + 1 : day.year();
  const int month = day.month() == 12 ? 1 : day.month() + 1;
  return Date::fromYmd(year, month, 1) - 1;
}

}  // namespace

DemoDates demoDates(Date today, Time now) {
  DemoDates d;
  d.today = today;
  d.now = now;
  d.rates = Date::fromYmd(today.month() >= 7 ? today.year() : today.year() - 1, 7, 1);
  // The levy changes on the first of the month; early in a month the change of the month
  // before still stands, so every job of the last few days falls after it.
  const Date first = Date::fromYmd(today.year(), today.month(), 1);
  d.fuelSwitch = today.day() > 3 ? first : Date::fromYmd((first - 1).year(), (first - 1).month(), 1);
  d.weekEnding = comingSunday(today);
  d.monthEnding = lastDayOfMonth(today);
  return d;
}

Decimal amount(const char* text) { return Decimal::parse(text).value_or(Decimal()); }

bool addRow(table::FileAccess& access, const char* what, std::string& problem) {
  if (access.tryInsert() == 0) return true;
  problem = std::string(what) + ": " + access.errorText();
  return false;
}

bool writeCompany(const DemoDates& dates, std::string& problem) {
  (void)ACCESS_CONTROL.tryPrimeRecord();  // a failed priming shows up as a refused add below
  auto& c = CONTROL;
  c.REC_NO = 1;
  c.COY_NAME = data::kCompany;
  c.COY_ADDR1 = "Unit 4, 18 Bourke Road";
  c.COY_ADDR2 = "ALEXANDRIA NSW 2015";
  c.COY_ADDR3 = "Phone (02) 9555 0100";
  c.PO_ADDR1 = "PO Box 1234";
  c.PO_ADDR2 = "ALEXANDRIA NSW 2015";
  c.ABN = "38 615 207 904";
  c.ACN_NO = "615 207 904";
  c.PAYG_PERCENT = amount("47.00");
  c.GST_PERCENT1 = amount("10.00");
  c.GST_START_DATE1 = Date::fromYmd(2000, 7, 1);
  c.NEXT_PEND_W = dates.weekEnding;
  c.NEXT_PEND_F = dates.weekEnding;
  c.NEXT_PEND_M = dates.monthEnding;
  // The thirteen closed periods before the current ones, as the period ends left them
  // (1 the most recent): weeks and fortnights back from the coming Sunday, month ends
  // back from this month's.
  using R = dict::CONTROL_Record;
  const std::array<std::array<Date R::*, 3>, 13> closed{
      {{&R::AGE_PER1_W, &R::AGE_PER1_F, &R::AGE_PER1_M},
       {&R::AGE_PER2_W, &R::AGE_PER2_F, &R::AGE_PER2_M},
       {&R::AGE_PER3_W, &R::AGE_PER3_F, &R::AGE_PER3_M},
       {&R::AGE_PER4_W, &R::AGE_PER4_F, &R::AGE_PER4_M},
       {&R::AGE_PER5_W, &R::AGE_PER5_F, &R::AGE_PER5_M},
       {&R::AGE_PER6_W, &R::AGE_PER6_F, &R::AGE_PER6_M},
       {&R::AGE_PER7_W, &R::AGE_PER7_F, &R::AGE_PER7_M},
       {&R::AGE_PER8_W, &R::AGE_PER8_F, &R::AGE_PER8_M},
       {&R::AGE_PER9_W, &R::AGE_PER9_F, &R::AGE_PER9_M},
       {&R::AGE_PER10_W, &R::AGE_PER10_F, &R::AGE_PER10_M},
       {&R::AGE_PER11_W, &R::AGE_PER11_F, &R::AGE_PER11_M},
       {&R::AGE_PER12_W, &R::AGE_PER12_F, &R::AGE_PER12_M},
       {&R::AGE_PER13_W, &R::AGE_PER13_F, &R::AGE_PER13_M}}};
  Date monthEnd = dates.monthEnding;
  for (std::size_t n = 1; n <= closed.size(); ++n) {
    const auto& [weekly, fortnightly, monthly] = closed[n - 1];
    c.*weekly = dates.weekEnding - static_cast<int>(7 * n);
    c.*fortnightly = dates.weekEnding - static_cast<int>(14 * n);
    monthEnd = Date::fromYmd(monthEnd.year(), monthEnd.month(), 1) - 1;
    c.*monthly = monthEnd;
  }
  c.DRIV_PEND = dates.weekEnding;
  c.LAST_DRIV_PEND = dates.weekEnding - 7;
  c.UNIT_RATE = amount("0.4200");
  c.CITY_LOC = "SYDNEY";
  c.DRIV_DED1 = "Uniforms";
  c.DRIV_DED2 = "Device hire";
  c.DRIV_DED3 = "Fuel card";
  c.REMIT_DET1 = data::kCompany;
  c.REMIT_DET2 = "BSB 062-000  Account 1047 5521";
  c.REMIT_DET3 = "Please quote your account code";
  c.INV_MSG1 = "Thank you for your business.";
  c.CLIENT_MSG1 = "Payment terms: 30 days from the statement date.";
  c.FUEL_RATE1_BEFORE_SWITCH = amount("11.50");
  c.FUEL_RATE1_AFTER_SWITCH = amount("12.50");
  c.FUEL_RATE2_BEFORE_SWITCH = amount("8.00");
  c.FUEL_RATE2_AFTER_SWITCH = amount("9.00");
  c.FUEL_PERCENT_SWITCH_DATE = dates.fuelSwitch;
  c.FUEL_INTERSTATE_RATE_B = amount("15.00");
  c.FUEL_INTERSTATE_RATE_A = amount("16.00");
  c.ROUND_UP_TO = amount("0.05");
  c.DEFAULT_JOB_DATE = 1;
  c.DEFAULT_CLIENT_PICK_UP = 1;
  c.DEFAULT_JOB_TO_CON = 1;
  c.PRINT_FUEL_LINE_ON_STMNT = "Y";
  c.DEFAULT_ITEMS_FLAG = "Y";
  c.DEFAULT_WEIGHT_FLAG = "N";
  c.REFERENCE_REQUIRED = "N";
  c.PRINT_ADDITIONAL_CHGS = "Y";
  c.FUEL_ON_QUOTED_JOBS = "Y";
  c.TOLL_ON_QUOTED_JOBS = "N";
  if (!addRow(ACCESS_CONTROL, "control record", problem)) return false;

  (void)ACCESS_BRANCHES.tryPrimeRecord();  // a failed priming shows up as a refused add below
  auto& b = BRANCHES;
  b.BRANCH = data::kBranch;
  b.STATE = data::kState;
  b.COY_NAME = data::kCompany;
  b.COY_ADDR1 = c.COY_ADDR1.view();
  b.COY_ADDR2 = c.COY_ADDR2.view();
  b.COY_ADDR3 = c.COY_ADDR3.view();
  b.PO_ADDR1 = c.PO_ADDR1.view();
  b.PO_ADDR2 = c.PO_ADDR2.view();
  b.ABN = c.ABN.view();
  b.REMIT_DET1 = c.REMIT_DET1.view();
  b.REMIT_DET2 = c.REMIT_DET2.view();
  b.REMIT_DET3 = c.REMIT_DET3.view();
  b.INV_MSG1 = c.INV_MSG1.view();
  b.CLIENT_MSG1 = c.CLIENT_MSG1.view();
  // Pricing takes the fuel rates of the job's branch: the same as the company's.
  b.FUEL_RATE1_BEFORE_SWITCH = c.FUEL_RATE1_BEFORE_SWITCH;
  b.FUEL_RATE1_AFTER_SWITCH = c.FUEL_RATE1_AFTER_SWITCH;
  b.FUEL_RATE2_BEFORE_SWITCH = c.FUEL_RATE2_BEFORE_SWITCH;
  b.FUEL_RATE2_AFTER_SWITCH = c.FUEL_RATE2_AFTER_SWITCH;
  b.FUEL_PERCENT_SWITCH_DATE = c.FUEL_PERCENT_SWITCH_DATE;
  b.FUEL_INTERSTATE_RATE_B = c.FUEL_INTERSTATE_RATE_B;
  b.FUEL_INTERSTATE_RATE_A = c.FUEL_INTERSTATE_RATE_A;
  if (!addRow(ACCESS_BRANCHES, "branch", problem)) return false;

  (void)ACCESS_TIMEZONE.tryPrimeRecord();  // a failed priming shows up as a refused add below
  TIMEZONE.BRANCH = data::kBranch;
  TIMEZONE.OFFSET = 0;
  if (!addRow(ACCESS_TIMEZONE, "time zone", problem)) return false;

  // Job numbers start where a company's own series would.
  (void)ACCESS_COUNTERS.tryPrimeRecord();  // a failed priming shows up as a refused add below
  COUNTERS.COUNTER_NAME = "INV";
  COUNTERS.LAST_NUM_USED = 100000;
  COUNTERS.DESCRIPTION = "Job numbers";
  return addRow(ACCESS_COUNTERS, "job counter", problem);
}

bool writePlaces(std::string& problem) {
  for (const char* state : {"ACT", "NSW", "NT", "QLD", "SA", "TAS", "VIC", "WA"}) {
    (void)ACCESS_STATES.tryPrimeRecord();  // a failed priming shows up as a refused add below
    STATES.STATE = state;
    if (!addRow(ACCESS_STATES, "state", problem)) return false;
  }
  (void)ACCESS_COUNTRIES.tryPrimeRecord();  // a failed priming shows up as a refused add below
  COUNTRIES.COUNTRY = "AUSTRALIA";
  COUNTRIES.COUNTRY_CODE = "AU";
  if (!addRow(ACCESS_COUNTRIES, "country", problem)) return false;

  for (const auto& s : data::kSuburbs) {
    (void)ACCESS_LOCFILE.tryPrimeRecord();  // a failed priming shows up as a refused add below
    LOCFILE.LOC = s.name;
    LOCFILE.STATE = data::kState;
    LOCFILE.PCODE = s.postcode;
    LOCFILE.COUNTRY = "AUSTRALIA";
    LOCFILE.GRID_NO = s.grid;
    LOCFILE.ZONE = s.zone;
    LOCFILE.SHORT_LIST = "Y";
    if (!addRow(ACCESS_LOCFILE, "suburb", problem)) return false;
  }
  // A kilometre row and its reverse are kept alike, as the kilometre form keeps them.
  db::Work work;
  for (const auto& d : data::kDistances) {
    for (const bool reverse : {false, true}) {
      if (!work.ok()) break;
      (void)ACCESS_DISTFILE.tryPrimeRecord();  // a failed priming shows up as a refused add below
      DISTFILE.FR_GRID_NO = reverse ? d.to : d.from;
      DISTFILE.TO_GRID_NO = reverse ? d.from : d.to;
      DISTFILE.KM = d.km;
      if (!addRow(ACCESS_DISTFILE, "kilometre grid", problem)) work.refuse("Error", problem);
    }
  }
  const db::Outcome written = work.finish();
  if (!written && problem.empty()) problem = "kilometre grid: " + written.message;
  return bool(written);
}

bool writeServicesAndRates(const DemoDates& dates, std::string& problem) {
  for (const auto& s : data::kServices) {
    (void)ACCESS_SERVICE.tryPrimeRecord();  // a failed priming shows up as a refused add below
    auto& r = SERVICE;
    r.SERVICE = s.code;
    r.DESCR = s.description;
    r.CUB_CONV = 250;  // the road freight standard: 250 kg to the cubic metre
    r.MAX_WEIGHT = s.maxWeight;
    r.AWARD_CLASS = s.awardClass;
    r.DRIV_FREE_T = Time::fromHms(0, 10, 0);
    r.CHANNEL_NUM1 = s.channel;
    r.CHANNEL_WEIGHT1 = static_cast<std::int16_t>(s.maxWeight);
    r.CHANNEL_NUM2 = s.channel;
    r.CHANNEL_WEIGHT2 = static_cast<std::int16_t>(s.maxWeight);
    r.CHANNEL_NUM3 = s.channel;
    r.TIME_TO_PICKUP = s.minutesToPickup * Time::kPerMinute;
    r.TIME_TO_DELIVER = s.minutesToDeliver * Time::kPerMinute;
    r.TIME_BEFORE_FAIL_ALERT = Time::fromHms(0, 15, 0);
    r.INTERSTATE_SERVICE = "N";
    r.CHARGE_TOLL = "N";
    r.DISPLAY_ON_WEB = "Y";
    r.DISPLAY_POSITION = s.webPosition;
    if (!addRow(ACCESS_SERVICE, "service", problem)) return false;
  }

  (void)ACCESS_RATEDATES.tryPrimeRecord();  // a failed priming shows up as a refused add below
  RATEDATES.RATE_DATE = dates.rates;
  RATEDATES.NOTES = "Annual price review";
  if (!addRow(ACCESS_RATEDATES, "rate date", problem)) return false;

  for (const auto& rate : data::kRates) {
    (void)ACCESS_RATES.tryPrimeRecord();  // a failed priming shows up as a refused add below
    auto& r = RATES;
    r.RATE_DATE = dates.rates;
    r.SERVICE = rate.service;
    r.RATE_CODE = rate.rateCode;
    r.MIN_CHG = amount(rate.minimum);
    r.BASIC_CHG = amount(rate.basic);
    r.KM_RATE1 = amount(rate.kmRate1);
    r.KM_BRK = rate.kmBreak;
    r.KM_RATE2 = amount(rate.kmRate2);
    r.FREE_WTIME = Time::fromHms(0, rate.freeWaitMinutes, 0);
    r.WTIME_RATE = amount(rate.waitPerHour);
    r.WTIME_DISC = "N";
    r.HIRE_RATE = amount(rate.hirePerHour);
    r.WEIGHT_FREE = amount(rate.weightFree);
    r.WEIGHT_BLOCK = amount(rate.weightBlock);
    r.WEIGHT_RATE1 = amount(rate.weightRates[0]);
    r.WEIGHT_BRK1 = rate.weightBreaks[0];
    r.WEIGHT_RATE2 = amount(rate.weightRates[1]);
    r.WEIGHT_BRK2 = rate.weightBreaks[1];
    r.WEIGHT_RATE3 = amount(rate.weightRates[2]);
    r.WEIGHT_BRK3 = rate.weightBreaks[2];
    r.WEIGHT_RATE4 = amount(rate.weightRates[3]);
    r.WEIGHT_BRK_USAGE = "S";
    r.ITEM_BRK_USAGE = "S";  // no item charges
    r.LAST_REVIEW = dates.rates;
    r.NEXT_REVIEW = Date::fromYmd(dates.rates.year() + 1, 7, 1);
    if (!addRow(ACCESS_RATES, "client rate", problem)) return false;
    if (std::string_view(rate.service) != data::kWeightBreakService) continue;
    const std::uint32_t rateId = RATES.REC_ID;
    for (const auto& band : data::kWeightBreaks) {
      (void)ACCESS_RATES_WBREAK.tryPrimeRecord();  // a failed priming shows up as a refused add below
      RATES_WBREAK.REC_ID = rateId;
      RATES_WBREAK.FR_WEIGHT = amount(band.from);
      RATES_WBREAK.TO_WEIGHT = amount(band.to);
      RATES_WBREAK.UM = amount(band.unit);
      RATES_WBREAK.WEIGHT_RATE = amount(band.rate);
      if (!addRow(ACCESS_RATES_WBREAK, "weight break", problem)) return false;
    }
  }

  for (const auto& cost : data::kDriverRates) {
    (void)ACCESS_DRIVRATES.tryPrimeRecord();  // a failed priming shows up as a refused add below
    auto& r = DRIVRATES;
    r.RATE_DATE = dates.rates;
    r.SERVICE = cost.service;
    r.DRIVER_CODE = 0;  // every driver
    r.MIN_COST = amount(cost.minimum);
    r.BASIC_COST = amount(cost.basic);
    r.KM_COST1 = amount(cost.kmCost1);
    r.KM_BRK = cost.kmBreak;
    r.KM_COST2 = amount(cost.kmCost2);
    r.WEIGHT_FREE = amount(cost.weightFree);
    r.WEIGHT_BLOCK = amount(cost.weightBlock);
    // One rate for every block: linear with no breaks.
    r.WEIGHT_COST1 = amount(cost.weightCost);
    r.WEIGHT_COST2 = amount(cost.weightCost);
    r.WEIGHT_COST3 = amount(cost.weightCost);
    r.WEIGHT_COST4 = amount(cost.weightCost);
    r.WEIGHT_BRK_USAGE = "L";
    r.ITEM_BRK_USAGE = "S";
    r.LAST_REVIEW = dates.rates;
    if (!addRow(ACCESS_DRIVRATES, "driver rate", problem)) return false;
  }
  return true;
}

bool writeClients(const DemoDates& dates, std::string& problem) {
  for (const auto& client : data::kClients) {
    (void)ACCESS_CUSTFILE.tryPrimeRecord();  // a failed priming shows up as a refused add below
    auto& c = CUSTFILE;
    c.CLIENT_CODE = client.code;
    c.BRANCH = data::kBranch;
    c.STATE = data::kState;
    c.STATUS = "A";
    c.CLASS = client.klass;
    c.NAME = client.name;
    c.ADDR1 = client.address;
    c.ADDR2 = std::string(client.suburb) + " " + data::kState;
    c.PCODE = client.postcode;
    c.OP_ADDR1 = client.address;
    c.OP_ADDR2 = std::string(client.suburb) + " " + data::kState;
    c.OP_PCODE = client.postcode;
    c.PU_LOC = client.suburb;
    c.DEFAULT_SERVICE = client.defaultService;
    c.PHONE = client.phone;
    c.CONTACT1 = client.contact;
    c.ABN = client.abn;
    c.CREATED = dates.rates;
    c.CREATED_BY = kDemoOperator;
    c.BILLING_PER = client.billing;
    c.WAREHOUSE_CLIENT = std::string_view(client.code) == data::kWarehouseClient ? "Y" : "N";
    c.TERMS = 30;
    c.CREDIT_LIMIT = client.creditLimit;
    c.FREQ_OF_BOOKINGS = 7;
    c.RATE_CODE = client.rateCode;
    c.RATE_DATE1 = dates.rates;
    c.RATE_DATE2 = dates.rates;
    c.REF_LEN = 10;
    c.CHARGE_TOLL = "N";
    c.FUEL_SURCHARGE_FLAG = client.fuelFlag;
    c.EMAIL_INVOICE = "Y";
    c.EMAIL_INVOICE_TO_ADDRESS = client.email;
    c.EMAIL_INVOICE_TO_NAME = client.contact;
    c.MISC = client.note;
    c.DOC_DIRECTORY = std::string(data::kDocumentRoot) + "\\" + client.code;
    if (!addRow(ACCESS_CUSTFILE, "client", problem)) return false;
  }
  for (const auto& entry : data::kAddressBook) {
    (void)ACCESS_PUDELADDR.tryPrimeRecord();  // a failed priming shows up as a refused add below
    auto& a = PUDELADDR;
    a.CLIENT_CODE = entry.client;
    a.CODE = entry.code;
    a.LOC = entry.suburb;
    a.DET1 = entry.lines[0];
    a.DET2 = entry.lines[1];
    a.DET3 = entry.lines[2];
    a.DET4 = entry.lines[3];
    if (!addRow(ACCESS_PUDELADDR, "address book entry", problem)) return false;
  }
  return true;
}

bool writeContainerTypes(std::string& problem) {
  for (const char* type : data::kContainerTypes) {
    (void)ACCESS_CONTAINER_TYPE.tryPrimeRecord();
    CONTAINER_TYPE.TYPE = type;
    if (!addRow(ACCESS_CONTAINER_TYPE, "container type", problem)) return false;
  }
  return true;
}

bool writeDrivers(const DemoDates& dates, std::string& problem) {
  for (const auto& driver : data::kDrivers) {
    (void)ACCESS_DRIVFILE.tryPrimeRecord();  // a failed priming shows up as a refused add below
    auto& d = DRIVFILE;
    d.DRIVER_CODE = driver.code;
    d.BRANCH = data::kBranch;
    d.NAME = driver.name;
    d.TRADE_NAME = driver.tradeName;
    d.MOBILE_PHONE = driver.mobile;
    d.PAY_CODE = "C";  // contractors on commission
    d.COMM_RATE = amount(driver.commission);
    d.ABN = driver.abn;
    d.GST_REGISTERED = 1;
    d.RCTI = 1;
    d.LICENCE_CLAS = driver.licenceClass;
    d.VEH_REG_NO = driver.registration;
    d.VEH_DESCR = driver.vehicle;
    d.VEH_TYPE = driver.vehicleType;
    d.VEH_MAX_WEIGHT = driver.vehicleMaxWeight;
    d.MDT_FLAG = "N";
    d.CHANNEL_NO = driver.channel;
    d.START_DATE = Date::fromYmd(2021, 2, 1) + driver.code * 40;
    d.RATE_DATE1 = dates.rates;
    d.RATE_DATE2 = dates.rates;
    if (!addRow(ACCESS_DRIVFILE, "driver", problem)) return false;
  }
  return true;
}

}  // namespace vok::demo
