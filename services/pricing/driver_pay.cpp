// One driver's award-based pay for a job, leg by leg.
#include <string>

#include "dictionary/reads/service.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custpayx.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/service.h"
#include "services/pricing/pricing.h"
#include "services/pricing/sql_rows.h"

namespace vok::services {

namespace {

// Both constants are in hundredths of a second: 60 × 60 × 100 and 5 × 60 × 100.
constexpr std::int64_t kPerHour = 360000;
constexpr std::int64_t kFiveMinutes = 30000;

// Unlike the cost leg, time is hire and waiting together, and weight is the actual weight without
// cubic conversion.
struct PayLeg {
  std::string service;
  std::int64_t time = 0;  // hundredths of a second
  vok::Decimal weight;
  std::string fromLoc;
  std::string toLoc;
  vok::Decimal legCharge;
  std::int64_t legKm = 0;
};

// A row applies strictly above overKg and the first match wins, so the tables must run from heavy
// to light. In the standard table 60 kg earns 24 units, but exactly 50 kg falls to the next row
// and earns 20.
struct UnitBand {
  int overKg;
  std::int64_t units;
  std::int64_t kmFactor;
};

// Units of the standard award by weight; the last two rows are the up-to-25 kg cases.
constexpr UnitBand kStandardBands[] = {{4000, 190, 3}, {2000, 140, 3}, {1500, 140, 2}, {1000, 80, 2},
                                       {500, 70, 2},   {250, 65, 2},   {125, 36, 2},   {100, 32, 2},
                                       {75, 28, 2},    {50, 24, 2},    {25, 20, 2}};
// VIP legs above 250 kg are sent to the standard bands, so the first row here serves 125 to 250
// kg.
constexpr UnitBand kVipBands[] = {{125, 50, 4}, {100, 46, 4}, {75, 42, 4}, {50, 38, 4}, {25, 34, 4}};

// Both ends must be the city; a leg with one end elsewhere earns the country units.
bool inCity(const PayLeg& leg) {
  return sameName(leg.fromLoc, CONTROL.CITY_LOC.view()) && sameName(leg.toLoc, CONTROL.CITY_LOC.view());
}

// Units by the weight bands, with the city and country units for 25 kg and less.
std::int64_t bandUnits(std::span<const UnitBand> bands, const PayLeg& leg, std::int64_t city,
                       std::int64_t country, std::int64_t& kmFactor) {
  for (const UnitBand& b : bands) {
    if (leg.weight > vok::Decimal(b.overKg)) {
      kmFactor = b.kmFactor;
      return b.units;
    }
  }
  // kmFactor is not touched here, so the value the caller set beforehand stays in force.
  return inCity(leg) ? city : country;
}

std::int64_t distanceAndWaitingUnits(std::int64_t units, std::int64_t kmFactor, const PayLeg& leg) {
  units += leg.legKm * kmFactor;
  // A leg of 1 km is paid as 2: with a factor of 2 it earns 4 units.
  if (leg.legKm == 1) units += kmFactor;
  // SERVICE must still hold the row CalcLegPay read for this leg. Twelve minutes over the free
  // time are 72000 hundredths, and 72000 × 7 / 30000 gives 16 units; dividing first would lose the
  // part periods.
  const std::int64_t freeTime = SERVICE.DRIV_FREE_T.value();
  // 7 units for every 5 minutes over the free time, pro rata, truncated.
  if (leg.time > freeTime) units += (leg.time - freeTime) * 7 / kFiveMinutes;
  return units;
}

// The first rule that applies decides: the service's fixed amount, its hourly rate, commission,
// then award units. The leg is taken by value because its weight may be raised below.
vok::Decimal CalcLegPay(PayLeg leg) {
  const bool serviceFound = vok::dict::readRow(SERVICE, leg.service).found;
  // Clearing the record keeps the previous leg's service from pricing this one; the leg then ends
  // as commission at the driver's own rate.
  if (!serviceFound) SERVICE = vok::dict::SERVICE_Record{};
  // The service's commission replaces the driver's for this leg only.
  const vok::Decimal commRate =
      SERVICE.COMM_PAY_PER.value().isZero() ? DRIVFILE.COMM_RATE.value() : SERVICE.COMM_PAY_PER.value();
  const auto commission = [&] { return (leg.legCharge * commRate).divide(vok::Decimal(100), 6); };

  if (SERVICE.DRIV_NETT.value() > vok::Decimal(0)) return SERVICE.DRIV_NETT;
  const std::string awardClass = SERVICE.AWARD_CLASS.clip();
  if (awardClass == "HH" && !SERVICE.DRIV_HH_RATE.value().isZero()) {
    return (vok::Decimal(leg.time) * SERVICE.DRIV_HH_RATE.value()).divide(vok::Decimal(kPerHour), 6);
  }
  if (DRIVFILE.PAY_CODE == "C" || !serviceFound) return commission();

  // A class that matches no branch below leaves pay and units at 0, so the leg earns nothing.
  vok::Decimal pay;
  std::int64_t units = 0;
  const vok::Decimal heavy(250);
  if (awardClass == "***") {
    pay = commission();
  } else if (awardClass == "STD" || awardClass == "TT" || awardClass == "TTX" ||
             (awardClass == "VIP" && leg.weight > heavy)) {
    // Lifting lighter legs to 251 kg puts them in the over-250 band, at least 65 units, and for
    // TTX also meets the weight test of the percentage further down.
    if ((awardClass == "TT" || awardClass == "TTX") && leg.weight < vok::Decimal(251))
      leg.weight = vok::Decimal(251);
    std::int64_t kmFactor = 2;
    units = bandUnits(kStandardBands, leg, 16, 14, kmFactor);
    units = distanceAndWaitingUnits(units, kmFactor, leg);
  } else if (awardClass == "VIP") {
    std::int64_t kmFactor = 4;
    units = bandUnits(kVipBands, leg, 32, 28, kmFactor);
    units = distanceAndWaitingUnits(units, kmFactor, leg);
  } else if (awardClass == "EH") {
    // Distance earns nothing in this class. A vehicle of 3000 has a base of 104, and one hour
    // gives 52 + 104 = 156 units.
    const std::int32_t vehicle = DRIVFILE.VEH_MAX_WEIGHT;
    const std::int64_t base = vehicle > 4000 ? 110 : vehicle > 2000 ? 104 : vehicle > 1000 ? 98 : 94;
    // whole part of (units / 2 + units × time / one hour)
    units = (base * (kPerHour / 2) + base * leg.time) / kPerHour;
  }

  const vok::Decimal unitPay = vok::Decimal(units) * CONTROL.UNIT_RATE.value();
  pay += unitPay;
  // The percentage is paid on top of the unit pay: 50.00 at 20 percent becomes 60.00.
  if ((awardClass == "VIP" || awardClass == "TTX") && leg.weight > heavy &&
      DRIVFILE.TT_VIP_PER.value() > vok::Decimal(0)) {
    pay += (unitPay * DRIVFILE.TT_VIP_PER.value()).divide(vok::Decimal(100), 6);
  }
  return pay;
}

}  // namespace

// Returns the pay and stores nothing. The caller must have INV, DRIVFILE and CONTROL loaded, and
// the job priced with its extra legs written back, since their LEG_CHG and LEG_KM are read from
// the stored rows.
double CALCULATEDRIVERPAY() {
  double total = 0;
  PayLeg leg;
  leg.service = INV.SERVICE.clip();
  leg.time = INV.HIRE_TIME.value() + INV.WAIT_TIME.value();
  leg.weight = INV.WEIGHT;
  leg.fromLoc = INV.FR_LOC.clip();
  leg.toLoc = INV.TO_LOC.clip();
  leg.legCharge = INV.LEG_CHG;
  leg.legKm = INV.LEG_KM;
  total += CalcLegPay(leg).toDouble();

  // Extra legs in position order, each starting where the previous one ended.
  const auto legs = readAll(ACCESS_INV_FOJ, INV_FOJ,
                            "SELECT * FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION", {INV.JOB_NO});
  for (const auto& foj : legs) {
    leg.service = foj.SERVICE.clip();
    leg.time = foj.HIRE_TIME.value() + foj.WAIT_TIME.value();
    leg.weight = foj.WEIGHT;
    leg.fromLoc = leg.toLoc;
    leg.toLoc = foj.TO_LOC.clip();
    leg.legCharge = foj.LEG_CHG;
    leg.legKm = foj.LEG_KM;
    total += CalcLegPay(leg).toDouble();
  }

  // A row for the client and the job's service replaces the whole total, extra legs included: 10
  // percent of a 200.00 job charge plus 5.00 pays 25.00.
  if (readFirst(ACCESS_CUSTPAYX, "SELECT * FROM custpayx WHERE CLIENT_CODE = ? AND SERVICE = ?",
                {INV.CLIENT_CODE.clip(), INV.SERVICE.clip()})) {
    total = ((INV.INV_CHG.value() * CUSTPAYX.PERCENTAGE_RATE.value()).divide(vok::Decimal(100), 6) +
             CUSTPAYX.DOLLAR_AMT.value())
                .toDouble();
  }
  return total;
}

}  // namespace vok::services
