// The client charge of a job: its legs, then toll, extra charges, fuel surcharge and GST.
#include "dictionary/reads/branches.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/reads/service.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/config.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_dim.h"
#include "dictionary/tables/service.h"
#include "platform/base/error_object.h"
#include "platform/db/connection.h"
#include "platform/db/work.h"
#include "services/pricing/charge_run.h"
#include "services/pricing/job_reads.h"
#include "services/pricing/joined_rows.h"
#include "services/pricing/pricing.h"
#include "services/pricing/sql_rows.h"
#include "services/settings/company_row.h"

namespace vok::services {

namespace {

vok::Decimal percentOf(const vok::Decimal& amount, const vok::Decimal& percent) {
  return (amount * percent).divide(vok::Decimal(100), 10);
}

std::int16_t longestDimension(std::uint32_t jobNo) {
  std::int16_t longest = 0;
  for (const auto& d : readAll(ACCESS_INV_DIM, INV_DIM, "SELECT * FROM inv_dim WHERE JOB_NO = ?", {jobNo})) {
    longest = std::max({longest, d.HEIGHT, d.LENGTH, d.WIDTH});
  }
  return longest;
}

// The branch's fuel and toll rates stand in for the company's (in the buffer only).
void applyBranchRates(const JobContext* context) {
  if (INV.BRANCH.empty()) return;
  if (context) {
    if (!context->branch) return;
    BRANCHES = *context->branch;
  } else if (!vok::dict::readRow(BRANCHES, INV.BRANCH.clip()).found) {
    return;
  }
  CONTROL.FUEL_RATE1_BEFORE_SWITCH = BRANCHES.FUEL_RATE1_BEFORE_SWITCH;
  CONTROL.FUEL_RATE1_AFTER_SWITCH = BRANCHES.FUEL_RATE1_AFTER_SWITCH;
  CONTROL.FUEL_RATE2_BEFORE_SWITCH = BRANCHES.FUEL_RATE2_BEFORE_SWITCH;
  CONTROL.FUEL_RATE2_AFTER_SWITCH = BRANCHES.FUEL_RATE2_AFTER_SWITCH;
  CONTROL.FUEL_INTERSTATE_RATE_A = BRANCHES.FUEL_INTERSTATE_RATE_A;
  CONTROL.FUEL_INTERSTATE_RATE_B = BRANCHES.FUEL_INTERSTATE_RATE_B;
  CONTROL.FUEL_PERCENT_SWITCH_DATE = BRANCHES.FUEL_PERCENT_SWITCH_DATE;
  CONTROL.TOLL_RATE = BRANCHES.TOLL_RATE;
}

// The fuel-surcharge percentage of the job, or nothing when it bears none.
std::optional<vok::Decimal> fuelPercent() {
  const vok::Decimal jobPercent = INV.FUEL_SURCHARGE_PER;
  if (!jobPercent.isZero()) {
    if (jobPercent > vok::Decimal::fromUnits(1, 2)) return jobPercent;
    return std::nullopt;  // 0.01 or less exempts the job
  }
  const bool before = INV.JOB_DATE < CONTROL.FUEL_PERCENT_SWITCH_DATE;
  if (SERVICE.INTERSTATE_SERVICE == "Y")
    return before ? CONTROL.FUEL_INTERSTATE_RATE_B : CONTROL.FUEL_INTERSTATE_RATE_A;
  const std::string flag = CUSTFILE.FUEL_SURCHARGE_FLAG.clip();
  if (flag == "1") return before ? CONTROL.FUEL_RATE1_BEFORE_SWITCH : CONTROL.FUEL_RATE1_AFTER_SWITCH;
  if (flag == "2") return before ? CONTROL.FUEL_RATE2_BEFORE_SWITCH : CONTROL.FUEL_RATE2_AFTER_SWITCH;
  if (flag == "C") return before ? CUSTFILE.FUEL_PERCENT_BEFORE_SWITCH : CUSTFILE.FUEL_PERCENT_AFTER_SWITCH;
  return std::nullopt;
}

void addToll(double& fuelBase) {
  INV.TOLL_CHG = 0;
  if (CUSTFILE.CHARGE_TOLL == "Y" && SERVICE.CHARGE_TOLL == "Y")
    INV.TOLL_CHG = percentOf(INV.INV_CHG, CONTROL.TOLL_RATE);
  if (INV.QUOTED_JOB == "Y" && !(CONTROL.TOLL_ON_QUOTED_JOBS == "Y")) INV.TOLL_CHG = 0;
  INV.INV_CHG = INV.INV_CHG.value() + INV.TOLL_CHG.value();
  fuelBase += INV.TOLL_CHG.value().toDouble();
}

// Returns the extra charges that bear fuel surcharge.
vok::Decimal addExtraCharges(const ChargeRun& run) {
  INV.ADDITIONAL_CHGS = 0;
  vok::Decimal fuelExtras;
  std::vector<dict::INV_ADDC_Record> charges;
  if (run.extraCharges) {
    charges = *run.extraCharges;
    if (!charges.empty()) INV_ADDC = charges.back();  // as reading them leaves the buffer
  } else {
    charges = readAll(ACCESS_INV_ADDC, INV_ADDC, "SELECT * FROM inv_addc WHERE JOB_NO = ?", {INV.JOB_NO});
  }
  for (const auto& c : charges) {
    INV.INV_CHG = INV.INV_CHG.value() + c.CHARGE_AMT.value();
    INV.ADDITIONAL_CHGS = INV.ADDITIONAL_CHGS.value() + c.CHARGE_AMT.value();
    if (c.FUEL_SURCHARGE_FLAG == "Y") fuelExtras += c.CHARGE_AMT.value();
  }
  return fuelExtras;
}

void addFuelSurcharge(double fuelBase, const vok::Decimal& fuelExtras) {
  INV.FUEL_SURCHARGE_AMT = 0;
  if (const auto percent = fuelPercent()) {
    INV.FUEL_SURCHARGE_AMT = (fuelBase + fuelExtras.toDouble()) * percent->toDouble() / 100.0;
  }
  if (INV.QUOTED_JOB == "Y" && !(CONTROL.FUEL_ON_QUOTED_JOBS == "Y")) INV.FUEL_SURCHARGE_AMT = 0;
  INV.INV_CHG = INV.INV_CHG.value() + INV.FUEL_SURCHARGE_AMT.value();
}

void setGst() {
  INV.GST_AMT = 0;
  if (!CONTROL.GST_START_DATE2.empty() && INV.JOB_DATE >= CONTROL.GST_START_DATE2) {
    INV.GST_AMT = percentOf(INV.INV_CHG, CONTROL.GST_PERCENT2);
  } else if (!CONTROL.GST_START_DATE1.empty() && INV.JOB_DATE >= CONTROL.GST_START_DATE1) {
    INV.GST_AMT = percentOf(INV.INV_CHG, CONTROL.GST_PERCENT1);
  }
}

bool writeJob(std::uint32_t jobNo) {
  return runKept(
             "UPDATE inv SET INV_CHG = ?, GST_AMT = ?, FUEL_SURCHARGE_AMT = ?, ADDITIONAL_CHGS = ?, "
             "WAITING_TIME_CHG = ?,"
             " KM = ?, LEG_KM = ?, LEG_CHG = ?, TOLL_CHG = ? WHERE JOB_NO = ?",
             {INV.INV_CHG.toSql(), INV.GST_AMT.toSql(), INV.FUEL_SURCHARGE_AMT.toSql(),
              INV.ADDITIONAL_CHGS.toSql(), INV.WAITING_TIME_CHG.toSql(), INV.KM, INV.LEG_KM,
              INV.LEG_CHG.toSql(), INV.TOLL_CHG.toSql(), jobNo}) != nullptr;
}

// The legs first, each leg the database refuses left as it was (as when priced in the
// buffer), then the job's amounts: only a refused job row fails the write-back. (One
// statement over both tables costs the server more than the two.)
bool writeBack(std::uint32_t jobNo, const std::vector<dict::INV_FOJ_Record>& legs) {
  writeLegs(legs);
  return writeJob(jobNo);
}

// The company, the client, the edition and the job's dimensions: from one statement
// that reads them with the job's service and branch, or each by its own when it fails.
ChargeRun startRun(const JobContext* context, bool& siteEdition) {
  ChargeRun run;
  if (!context) {
    (void)readCompanyRow();                                      // none: the cleared record
    (void)vok::dict::readRow(CUSTFILE, INV.CLIENT_CODE.clip());  // none: the cleared record
    run.longestDimension = longestDimension(INV.JOB_NO);
    siteEdition = isSiteEdition();
    return run;
  }
  if (context->control) CONTROL = *context->control;
  if (context->client) CUSTFILE = *context->client;
  run.longestDimension = context->longestDimension;
  siteEdition = false;
  if (context->edition) {
    CONFIG = *context->edition;
    siteEdition = namesSiteEdition(CONFIG);
  }
  return run;
}

// The job's service; when it is missing, neither interstate fuel rates nor toll apply.
void loadJobService(const JobContext* context) {
  const bool found =
      context ? context->service.has_value() : vok::dict::readRow(SERVICE, INV.SERVICE.clip()).found;
  if (context && found) SERVICE = *context->service;
  if (!found) {
    SERVICE.INTERSTATE_SERVICE.clear();
    SERVICE.CHARGE_TOLL.clear();
  }
}

// Prices the job in the buffer; returns its extra legs as priced, for the caller to write.
// A refused pricing leaves the job's figures as they were and says why in `refusal`.
std::vector<dict::INV_FOJ_Record> priceBuffer(double quotedCharge, std::string& refusal) {
  JobContext read;
  const JobContext* context = readJobContext(read) ? &read : nullptr;
  bool siteEdition = false;
  ChargeRun run = startRun(context, siteEdition);
  PriceJobLegs(run, siteEdition);
  if (!run.refusal.empty()) {
    refusal = std::move(run.refusal);
    return {};
  }

  // From here on the fuel surcharge is computed on the quoted charge (or the legs' total).
  double fuelBase = quotedCharge;
  if (INV.QUOTED_JOB == "Y") {
    INV.INV_CHG = quotedCharge;
  } else {
    fuelBase = INV.INV_CHG.value().toDouble();
  }

  loadJobService(context);
  applyBranchRates(context);
  addToll(fuelBase);
  const vok::Decimal fuelExtras = addExtraCharges(run);
  addFuelSurcharge(fuelBase, fuelExtras);
  setGst();
  return std::move(run.pricedLegs);
}

}  // namespace

std::string tryCalculateClientCharge(double quotedCharge) {
  std::string refusal;
  const auto legs = priceBuffer(quotedCharge, refusal);
  if (refusal.empty()) writeLegs(legs);
  return refusal;
}

void CALCULATECLIENTCHARGE(std::uint32_t jobNo, double /*cost*/, double quotedCharge) {
  std::string refusal;
  if (jobNo == 0) {
    // The operator is told; the job keeps the figures it had.
    if (refusal = tryCalculateClientCharge(quotedCharge); !refusal.empty())
      ErrorManager::current()->sink().show("Job Charge", refusal, Icon::Error, Button::Ok, Button::Ok);
    return;
  }
  // The row stays locked from its read to its write-back. A transaction the caller has
  // open is joined, not ended.
  db::Work work;  // a savepoint when the caller has a transaction open
  if (!work.ok()) return;
  if (work.step(readFirst(ACCESS_INV, "SELECT * FROM inv WHERE JOB_NO = ? FOR UPDATE", {jobNo}))) {
    const auto legs = priceBuffer(quotedCharge, refusal);
    if (refusal.empty())
      (void)work.step(writeBack(jobNo, legs));
    else
      (void)work.refuse("Job Charge", refusal);
  }
  // Not done: undone by finish(). A refused commit leaves the stored job as it was; the
  // error object holds the reason for the caller.
  (void)work.finish();
}

}  // namespace vok::services
