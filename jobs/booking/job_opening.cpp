/*
 * Prepares a job for the form and derives the texts and amounts shown with it. A new job is primed
 * in INV with its number and defaults; the opening copy then records the job, legs and driver
 * lines as the baseline for later comparisons. The remaining functions work on the job they are
 * given, or count its containers.
 */
#include "jobs/booking/job_opening.h"

#include "dictionary/library/glo.h"
#include "dictionary/reads/inv_cont.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/booking/booking_sql.h"
#include "platform/base/picture.h"
#include "platform/table/row_query.h"
#include "services/settings/company_row.h"
#include "services/settings/counters.h"

namespace vok::booking {

void takeOpeningCopy(JobFormState& form) { takeOpeningCopy(form, INV); }

// INV may already carry opening adjustments such as mirrored times; asRead must be the row from
// before them, or the save would compare against values that were never stored.
void takeOpeningCopy(JobFormState& form, const dict::INV_Record& asRead) {
  form.opening.job = INV;
  form.opening.asRead = asRead;
  // A new job has no stored driver lines to read, so its baseline is empty.
  form.opening.driverLines =
      form.request == Request::Insert ? std::vector<dict::INV_DRIV_Record>{} : readDriverLines(INV.JOB_NO);
  form.driverLines.clear();
  // The index ties each working line to its opening line, so opening.driverLines must keep its
  // order while the form is open.
  for (std::size_t i = 0; i < form.opening.driverLines.size(); ++i)
    form.driverLines.push_back({form.opening.driverLines[i], static_cast<int>(i)});
  form.holdsDriverLines =
      (form.request == Request::Insert || form.request == Request::Change) && !isBilled(INV);
  form.opening.legs = readLegs(INV.JOB_NO);
  form.opening.legWaiting = legWaitingSum(form.opening.legs);
  form.legWaiting = form.opening.legWaiting;
}

bool primeNewJob(JobFormState& form) {
  // Defaults only: INV takes its number from the counter below, so priming cannot fail.
  (void)ACCESS_INV.tryPrimeRecord();
  INV.JOB_NO = GET_NEXT_NUMBER("INV");
  // Stops before the remaining defaults are set; the caller must not go on with a job numbered 0.
  if (INV.JOB_NO == 0) return false;
  (void)readCompanyRow();
  // The CONTROL defaults are usable only after the company row has been read above.
  if (CONTROL.DEFAULT_JOB_TO_CON != 0) INV.CON_NOTE = std::to_string(INV.JOB_NO);
  if (CONTROL.DEFAULT_JOB_DATE != 0) INV.JOB_DATE = Date::today();
  if (CONTROL.DEFAULT_ITEMS_FLAG == "Y") INV.ITEMS = 1;
  if (CONTROL.DEFAULT_WEIGHT_FLAG == "Y") INV.WEIGHT = 1;
  INV.QUOTED_JOB.clear();
  INV.STATUS.clear();
  INV.BOOKED_VIA.clear();
  INV.BOOKED_BY = GLO.LOGIN_ID.view();
  INV.DATE_CREATED = Date::today();
  INV.TIME_CREATED = Time::now();
  INV.TO_ACTION = "D";
  INV.JOB_SOURCE = "Local";
  INV.JOB_TYPE = "OTH";
  CUSTFILE.MISC.clear();
  form.channel = 0;
  return true;
}

void mirrorJobTimes(dict::INV_Record& job) {
  if (!job.DATE_PICKED_UP.empty()) {
    job.FR_DATE = job.DATE_PICKED_UP;
    job.FR_TIME = job.TIME_PICKED_UP;
  }
  // A time without a date takes the job date: with JOB_DATE 3 May and a pickup at 09:30, both
  // FR_DATE and DATE_PICKED_UP become 3 May.
  if (!job.TIME_PICKED_UP.empty()) {
    job.FR_TIME = job.TIME_PICKED_UP;
    job.FR_DATE = job.DATE_PICKED_UP;
    if (job.DATE_PICKED_UP.empty()) {
      job.FR_DATE = job.JOB_DATE;
      job.DATE_PICKED_UP = job.JOB_DATE;
    }
  }
  // Unlike the pickup, a delivery time is mirrored only while TO_TIME is blank, so an entered time
  // is kept; jobs with action "P" are left out.
  if (!(job.TO_ACTION == "P") && !job.TIME_DELIVERED.empty() && job.TO_TIME.empty()) {
    job.TO_TIME = job.TIME_DELIVERED;
    job.TO_DATE = job.DATE_DELIVERED;
    if (job.DATE_DELIVERED.empty()) {
      job.TO_DATE = job.JOB_DATE;
      job.DATE_DELIVERED = job.JOB_DATE;
    }
  }
}

std::string jobStatusText(const dict::INV_Record& job) {
  if (job.STATUS.empty()) return "Operations";
  if (job.STATUS == "A") return "Accounts";
  return formatDate(job.DATE_BILLED, "@d5-");
}

std::string containersCaption(std::optional<long long> count) {
  // A count that could not be read gets the same plain caption as zero.
  if (!count || *count == 0) return "Containers";
  if (*count == 1) return "1 Container";
  return std::to_string(*count) + " Containers";
}

std::optional<long long> jobContainerCount(std::uint32_t jobNo) {
  return table::Rows<dict::INV_CONT_Record>().where(table::eq(&dict::INV_CONT_Record::JOB_NO, jobNo)).count();
}

// A charge of 120 with fuel 10, toll 5 and additional charges 5 gives 100; GST_AMT plays no part
// here, but clientCharge adds it.
Decimal chargeExFuel(const dict::INV_Record& job) {
  return job.INV_CHG.value() - job.FUEL_SURCHARGE_AMT.value() - job.TOLL_CHG.value() -
         job.ADDITIONAL_CHGS.value();
}

Decimal clientCharge(const dict::INV_Record& job) { return job.INV_CHG.value() + job.GST_AMT.value(); }

}  // namespace vok::booking
