#include "web/portal/web_pricing.h"

#include <array>
#include <optional>
#include <string>

#include "dictionary/reads/custfile.h"
#include "dictionary/reads/service.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/rates.h"
#include "platform/db/connection.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "services/pricing/band_charge.h"
#include "services/pricing/pricing.h"
#include "services/settings/company_row.h"

namespace vok::portal {

namespace {

using vok::Decimal;

constexpr std::int64_t kPerHour = 360000;

// Sends the statement on the table and reads its first row into the buffer.
bool readFirst(table::FileAccess& access, std::string_view sql, const std::vector<db::Param>& params) {
  return access.sendSql(sql, params) == 0 && access.nextRow() == 0;
}

template <class Record>
std::vector<Record> readAll(table::FileAccess& access, Record& buffer, std::string_view sql,
                            const std::vector<db::Param>& params) {
  std::vector<Record> rows;
  if (access.sendSql(sql, params) != 0) return rows;
  while (access.nextRow() == 0) rows.push_back(buffer);
  return rows;
}

// Equal texts as the database compares them: letter case and trailing blanks aside.
bool sameText(std::string_view a, std::string_view b) {
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

struct Leg {
  Date rateDate;
  std::string service;
  std::string fromLoc;
  std::string toLoc;
  Dec<7, 1> weight;  // chargeable
  std::int64_t items = 0;
  std::int32_t waitTime = 0;
  std::int32_t hireTime = 0;
  std::int16_t km = 0;
  Dec<5, 2> discountPercent;
  Dec<7, 2> charge;
};

// The larger of the weight and the cubic weight at the service's conversion.
Dec<7, 1> chargeableWeight(const std::string& service, const Decimal& weight, const Decimal& cubic,
                           std::optional<std::int16_t> knownFactor = std::nullopt) {
  std::int16_t factor = 0;
  if (knownFactor)
    factor = *knownFactor;
  else if (dict::readRow(SERVICE, service).found)
    factor = SERVICE.CUB_CONV;
  Dec<7, 1> chargeable = cubic * Decimal(factor);
  if (weight > chargeable.value()) chargeable = weight;
  return chargeable;
}

void legDistance(Leg& leg) {
  std::uint32_t fromGrid = 0;
  std::uint32_t toGrid = 0;
  for (const auto& row : readAll(ACCESS_LOCFILE, LOCFILE, "SELECT * FROM locfile WHERE LOC = ? OR LOC = ?",
                                 {leg.fromLoc, leg.toLoc})) {
    if (row.LOC.clip() == leg.fromLoc) fromGrid = row.GRID_NO;
    if (row.LOC.clip() == leg.toLoc) toGrid = row.GRID_NO;
  }
  leg.km = 0;
  if (fromGrid == 0 || toGrid == 0) return;
  const char* sql = "SELECT * FROM distfile WHERE FR_GRID_NO = ? AND TO_GRID_NO = ?";
  if (readFirst(ACCESS_DISTFILE, sql, {fromGrid, toGrid}) ||
      readFirst(ACCESS_DISTFILE, sql, {toGrid, fromGrid}))
    leg.km = DISTFILE.KM;
}

// The client's rate for the leg: its three codes between exactly these places, then
// from the place, to the place and anywhere, then the same without a code.
void legRate(Leg& leg) {
  struct Step {
    int code;  // 0..2 the client's codes, 3 blank
    bool from;
    bool to;
  };
  static constexpr std::array<Step, 16> kSteps{{{0, true, true},
                                                {1, true, true},
                                                {2, true, true},
                                                {0, true, false},
                                                {1, true, false},
                                                {2, true, false},
                                                {0, false, true},
                                                {1, false, true},
                                                {2, false, true},
                                                {0, false, false},
                                                {1, false, false},
                                                {2, false, false},
                                                {3, true, true},
                                                {3, true, false},
                                                {3, false, true},
                                                {3, false, false}}};
  const std::array<std::string, 3> codes{CUSTFILE.RATE_CODE.clip(), CUSTFILE.RATE_CODE2.clip(),
                                         CUSTFILE.RATE_CODE3.clip()};
  // Every candidate row in one read; the steps then take the first that fits, in their
  // order and, within a step, in the rows' order.
  const auto rows =
      readAll(ACCESS_RATES, RATES,
              "SELECT * FROM rates WHERE RATE_DATE = ? AND SERVICE = ? AND RATE_CODE IN (?, ?, ?, '')"
              " AND FR_LOC IN (?, '') AND TO_LOC IN (?, '') ORDER BY VALID_TO_KM, REC_ID",
              {leg.rateDate.toSql(), leg.service, codes[0], codes[1], codes[2], leg.fromLoc, leg.toLoc});
  bool found = false;
  for (const Step& step : kSteps) {
    const std::string code = step.code == 3 ? std::string() : codes[static_cast<std::size_t>(step.code)];
    if ((step.code == 1 || step.code == 2) && code.empty()) continue;
    const std::string from = step.from ? leg.fromLoc : std::string();
    const std::string to = step.to ? leg.toLoc : std::string();
    for (const auto& row : rows) {
      // The database compares without letter case or trailing blanks; so does this.
      if (!sameText(row.RATE_CODE.view(), code) || !sameText(row.FR_LOC.view(), from) ||
          !sameText(row.TO_LOC.view(), to))
        continue;
      if ((row.VALID_FROM_KM == 0 && row.VALID_TO_KM == 0) ||
          (row.VALID_FROM_KM <= leg.km && leg.km <= row.VALID_TO_KM)) {
        RATES = row;
        found = true;
        break;
      }
    }
    if (found) break;
  }
  leg.discountPercent = 0;
  if (!found) {
    RATES = dict::RATES_Record{};
    return;
  }
  if (RATES.RATE_CODE == CUSTFILE.RATE_CODE)
    leg.discountPercent = CUSTFILE.JOB_DISC;
  else if (RATES.RATE_CODE == CUSTFILE.RATE_CODE2)
    leg.discountPercent = CUSTFILE.JOB_DISC2;
  else if (RATES.RATE_CODE == CUSTFILE.RATE_CODE3)
    leg.discountPercent = CUSTFILE.JOB_DISC3;
}

Decimal perHour(std::int64_t hundredths, const Decimal& rate) {
  return (Decimal(hundredths) * rate).divide(Decimal(kPerHour), 10);
}

void legCharge(Leg& leg) {
  Dec<7, 2>& charge = leg.charge;
  charge = RATES.BASIC_CHG.value() + perHour(leg.hireTime, RATES.HIRE_RATE);
  const Decimal km(leg.km);
  if (RATES.KM_BRK < leg.km)
    charge = charge.value() + Decimal(RATES.KM_BRK) * RATES.KM_RATE1.value() +
             (km - Decimal(RATES.KM_BRK)) * RATES.KM_RATE2.value();
  else
    charge = charge.value() + km * RATES.KM_RATE1.value();

  const Decimal block = RATES.WEIGHT_BLOCK.value().isZero() ? Decimal(1) : RATES.WEIGHT_BLOCK.value();
  const std::int64_t blocks = services::weightBlocks(leg.weight, RATES.WEIGHT_FREE, block);
  const std::array<std::int64_t, 3> weightBreaks{RATES.WEIGHT_BRK1, RATES.WEIGHT_BRK2, RATES.WEIGHT_BRK3};
  const std::array<Decimal, 4> weightRates{RATES.WEIGHT_RATE1, RATES.WEIGHT_RATE2, RATES.WEIGHT_RATE3,
                                           RATES.WEIGHT_RATE4};
  charge = charge.value() +
           services::bandCharge(RATES.WEIGHT_BRK_USAGE.view()[0], blocks, weightBreaks, weightRates);
  const std::array<std::int64_t, 4> itemBreaks{RATES.ITEM_BRK1, RATES.ITEM_BRK2, RATES.ITEM_BRK3,
                                               RATES.ITEM_BRK4};
  const std::array<Decimal, 5> itemRates{RATES.ITEM_RATE1, RATES.ITEM_RATE2, RATES.ITEM_RATE3,
                                         RATES.ITEM_RATE4, RATES.ITEM_RATE5};
  charge =
      charge.value() + services::bandCharge(RATES.ITEM_BRK_USAGE.view()[0], leg.items, itemBreaks, itemRates);

  if (charge.value() < RATES.MIN_CHG.value()) charge = RATES.MIN_CHG;

  Dec<7, 2> waiting;
  if (leg.waitTime > RATES.FREE_WTIME.value()) {
    waiting = perHour(leg.waitTime - RATES.FREE_WTIME.value(), RATES.WTIME_RATE);
    charge = charge.value() + waiting.value();
  }
  if (!leg.discountPercent.value().isZero()) {
    const Decimal base = RATES.WTIME_DISC == "Y" ? charge.value() : charge.value() - waiting.value();
    const Dec<7, 2> discount = (base * leg.discountPercent.value()).divide(Decimal(100), 10);
    charge = charge.value() - discount.value();
  }
  // The client's discount on the service and its fixed charge between the two places,
  // in one read (NULL where the client has none); the fixed charge wins.
  const std::string client = INV.CLIENT_CODE.clip();
  auto& own = db::threadStatement(
      "SELECT (SELECT DISCOUNT FROM custdisc WHERE CLIENT_CODE = ? AND SERVICE = ? LIMIT 1) AS DISCOUNT, "
      "(SELECT CLIENT_CHARGE FROM custrates WHERE CLIENT_CODE = ? AND FR_LOC = ? AND TO_LOC = ? AND SERVICE "
      "= ? LIMIT 1) AS CLIENT_CHARGE");
  std::optional<Decimal> discount;
  std::optional<Decimal> fixedCharge;
  if (own.execute({client, leg.service, client, leg.fromLoc, leg.toLoc, leg.service}) && own.fetch()) {
    if (const auto d = db::textOf(own, "DISCOUNT")) discount = Decimal::parse(*d);
    if (const auto c = db::textOf(own, "CLIENT_CHARGE")) fixedCharge = Decimal::parse(*c);
  }
  own.closeCursor();
  if (discount) charge = ((Decimal(100) - *discount) * charge.value()).divide(Decimal(100), 10);
  if (fixedCharge) charge = *fixedCharge;
}

void priceLeg(Leg& leg) {
  legDistance(leg);
  legRate(leg);
  legCharge(leg);
}

// `amount` raised to the next multiple of `unit`, in exact decimals.
Decimal roundUp(const Decimal& amount, const Decimal& unit) {
  if (unit.isZero()) return amount;
  const int places = std::max(amount.places(), unit.places());
  const Int128 a = amount.rescaled(places).units();
  const Int128 u = unit.rescaled(places).units();
  const Int128 remainder = a % u;
  if (remainder == 0) return amount;
  return Decimal::fromUnits(a - remainder + u, places);
}

Decimal percentOf(const Decimal& amount, const Decimal& percent) {
  return (amount * percent).divide(Decimal(100), 10);
}

}  // namespace

void CalculateWebJobCharge(std::optional<std::int16_t> serviceCubicFactor) {
  (void)readCompanyRow();  // none: the cleared record, never an earlier request's
  (void)dict::readRow(CUSTFILE, INV.CLIENT_CODE.clip());  // none: cleared, never an earlier client
  INV.KM = 0;
  INV.LEG_KM = 0;
  INV.INV_CHG = 0;
  INV.LEG_CHG = 0;

  Leg leg;
  leg.rateDate = INV.JOB_DATE < CUSTFILE.RATE_DATE_CHANGE ? CUSTFILE.RATE_DATE1 : CUSTFILE.RATE_DATE2;
  leg.service = INV.SERVICE.clip();
  leg.weight = chargeableWeight(leg.service, INV.WEIGHT, INV.CUBIC, serviceCubicFactor);
  leg.items = INV.ITEMS;
  leg.waitTime = INV.WAIT_TIME.value();
  leg.hireTime = INV.HIRE_TIME.value();
  leg.fromLoc = INV.FR_LOC.clip();
  leg.toLoc = INV.TO_LOC.clip();
  priceLeg(leg);
  INV.LEG_KM = leg.km;
  INV.KM = leg.km;
  INV.LEG_CHG = leg.charge;
  Decimal total = leg.charge;

  if (INV.JOB_NO >= 1) {
    // Each extra leg runs from where the one before it ended, in their order.
    for (const auto& row :
         readAll(ACCESS_INV_FOJ, INV_FOJ, "SELECT * FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION",
                 {INV.JOB_NO})) {
      leg.fromLoc = leg.toLoc;
      leg.toLoc = row.TO_LOC.clip();
      leg.service = row.SERVICE.clip();
      leg.items = row.ITEMS;
      leg.waitTime = row.WAIT_TIME.value();
      leg.hireTime = row.HIRE_TIME.value();
      leg.weight = chargeableWeight(leg.service, row.WEIGHT, row.CUBIC);
      priceLeg(leg);
      total += leg.charge.value();
      INV.KM = static_cast<std::int16_t>(INV.KM + leg.km);
      // A leg whose row cannot be written is still counted in the job's total.
      (void)db::Connection::forThread().execute(
          "UPDATE inv_foj SET LEG_CHG = ?, LEG_KM = ? WHERE JOB_NO = ? AND POSITION = ?",
          {leg.charge.toSql(), leg.km, INV.JOB_NO, static_cast<unsigned>(row.POSITION)});
    }
  }
  INV.INV_CHG = roundUp(total, CONTROL.ROUND_UP_TO);
}

void priceWebJob(std::optional<std::int16_t> serviceCubicFactor) {
  CalculateWebJobCharge(serviceCubicFactor);
  INV.FUEL_SURCHARGE_AMT = 0;
  const std::string flag = CUSTFILE.FUEL_SURCHARGE_FLAG.clip();
  const bool before = INV.JOB_DATE < CONTROL.FUEL_PERCENT_SWITCH_DATE;
  if (flag == "1")
    INV.FUEL_SURCHARGE_AMT = percentOf(INV.INV_CHG, before ? CONTROL.FUEL_RATE1_BEFORE_SWITCH.value()
                                                           : CONTROL.FUEL_RATE1_AFTER_SWITCH.value());
  else if (flag == "2")
    INV.FUEL_SURCHARGE_AMT = percentOf(INV.INV_CHG, before ? CONTROL.FUEL_RATE2_BEFORE_SWITCH.value()
                                                           : CONTROL.FUEL_RATE2_AFTER_SWITCH.value());
  INV.INV_CHG = INV.INV_CHG.value() + INV.FUEL_SURCHARGE_AMT.value();
  INV.GST_AMT = 0;
  if (!CONTROL.GST_START_DATE2.empty() && INV.JOB_DATE >= CONTROL.GST_START_DATE2)
    INV.GST_AMT = percentOf(INV.INV_CHG, CONTROL.GST_PERCENT2);
  else if (!CONTROL.GST_START_DATE1.empty() && INV.JOB_DATE >= CONTROL.GST_START_DATE1)
    INV.GST_AMT = percentOf(INV.INV_CHG, CONTROL.GST_PERCENT1);
  // A job not yet booked has no driver lines to cost (nothing to read for them).
  if (INV.JOB_NO == 0)
    services::costJobOverLines({});
  else
    services::CALCULATEJOBCOST();
}

}  // namespace vok::portal
