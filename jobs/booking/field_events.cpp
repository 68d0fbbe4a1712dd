/*
 * Carries out what follows when the operator enters something on the job form, changing the INV
 * record in place with CUSTFILE, PUDELADDR, SERVICE and TIMEZONE as read buffers. The client
 * handlers take CUSTFILE as already holding the entered client; accepting one also reads it again
 * and sets a new job's ready time. Address codes go through one look-up, which leaves its row in
 * PUDELADDR for the fill functions to copy. A refused client or job date is blanked or put back
 * from the opening copy, after a message.
 */
#include "jobs/booking/field_events.h"

#include "dictionary/reads/custfile.h"
#include "dictionary/reads/pudeladdr.h"
#include "dictionary/reads/service.h"
#include "dictionary/reads/timezone.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/booking/job_opening.h"
#include "jobs/despatch/devices/time_offset.h"
#include "platform/base/text_util.h"
#include "platform/table/row_query.h"
#include "platform/table/row_read.h"

namespace vok::booking {

namespace {

// Matches on code and client together and leaves the row in PUDELADDR, where findAddress's callers
// pick it up.
bool readAddress(const std::string& code, const std::string& client) {
  using Address = dict::PUDELADDR_Record;
  return table::Rows<Address>()
      .where(table::eq(&Address::CODE, code) && table::eq(&Address::CLIENT_CODE, client))
      .first(PUDELADDR)
      .found;
}

// Whether the job has driver lines stored; `onFailure` when that cannot be read.
bool storedDriverLines(std::uint32_t jobNo, bool onFailure) {
  // holding-check: allowed (every line carries the job's date, whoever holds the job)
  const table::RowRead lines = table::rowExists(ACCESS_INV_DRIV, dict::INV_DRIV_Record::JOB_NO_KEY, {jobNo});
  // On a failed read each caller chooses the answer: jobDateAccepted passes false, so the new date
  // stands; switchQuote passes true, so the job stays a job.
  return lines.failed ? onFailure : lines.found;
}

// Only tells. The callers undo the code afterwards, since the message takes it from INV.
void refuseInactive() {
  tell(INV.CLIENT_CODE.clip() + " is an inactive client. Please select an active client.", "Warning");
}

}  // namespace

bool findAddress(const std::string& code) {
  if (code.empty()) return false;
  // The common address is read only when the client has none of his own; a second read after a hit
  // would overwrite PUDELADDR.
  return readAddress(code, INV.CLIENT_CODE.clip()) || readAddress(code, "");
}

bool fetchClient(const std::string& code) {
  if (!code.empty() && dict::readRow(CUSTFILE, code)) return true;
  CUSTFILE = {};  // no client: the form shows no earlier job's client name or phone
  return false;
}

Time offsetCurrentTime(int minutes, Time now) { return Time(MyTools.OffsetTime(now.value(), minutes)); }

void setReadyTime(const JobFormState& form) {
  if (form.request != Request::Insert || !INV.TIME_READY.empty() || INV.CLIENT_CODE.empty()) return;
  Time ready = Time::now();
  // The look-up below overwrites CUSTFILE, so the caller's client is kept here and put back once
  // the offset is known. Without a client, branch or time zone row the ready time is the unshifted
  // time now.
  const dict::CUSTFILE_Record kept = CUSTFILE;
  if (fetchClient(upper(left(INV.CLIENT_CODE.clip()))) && !CUSTFILE.BRANCH.empty() &&
      dict::readRow(TIMEZONE, CUSTFILE.BRANCH.clip())) {
    ready = offsetCurrentTime(TIMEZONE.OFFSET);
  }
  CUSTFILE = kept;
  INV.TIME_READY = ready;
  INV.TIME_CREATED = ready;
}

bool clientAccepted(const JobFormState& form) {
  if (!INV.CLIENT_CODE.empty()) INV.BRANCH = CUSTFILE.BRANCH.view();
  // A limit of 0 means stop credit and is the one refusal here; the limit warning below lets the
  // job go on.
  if (CUSTFILE.CREDIT_LIMIT == 0) {
    tell("This account (" + INV.CLIENT_CODE.clip() + ") is on Stop Credit please contact Accounts.",
         "Warning");
    INV.CLIENT_CODE.clear();
    return false;
  }
  // A limit of 999999 is never checked. Otherwise 20 is added to what the client owes: with a
  // limit of 500, owing 480 passes (500 is not above 500) and owing 481 warns.
  if (CUSTFILE.CREDIT_LIMIT != 999999 &&
      CUSTFILE.TOTAL_OS.value() + Decimal(20) > Decimal(static_cast<long long>(CUSTFILE.CREDIT_LIMIT))) {
    tell("This account will exceed Credit Limit. Please check with Accounts before proceeding.", "Warning");
  }
  fetchClient(INV.CLIENT_CODE.clip());
  if (CUSTFILE.COD_CLIENT == "Y" && form.request == Request::Insert) tell("This is COD Client", "Warning");
  setReadyTime(form);
  return true;
}

bool clientEvent(const JobFormState& form) {
  if (INV.CLIENT_CODE.empty()) return true;
  if (form.request == Request::Insert) {
    INV.BRANCH = CUSTFILE.BRANCH.view();
    if (!(CUSTFILE.STATUS == "A")) {
      refuseInactive();
      INV.CLIENT_CODE.clear();
      return false;
    }
    // The class is taken afresh at each event, while the service and pick-up address below are
    // filled only when blank, so what the operator typed is kept.
    INV.JOB_CLASS = CUSTFILE.CLASS.clip() + CUSTFILE.CLASS_2.clip();
    if (INV.SERVICE.empty()) INV.SERVICE = CUSTFILE.DEFAULT_SERVICE.view();
    if (INV.FR_LOC.empty() && CONTROL.DEFAULT_CLIENT_PICK_UP != 0) {
      INV.FR_LOC = CUSTFILE.PU_LOC.view();
      INV.FR_DET1 = CUSTFILE.NAME.clip();  // the field keeps its first 30 characters
      INV.FR_DET2 = CUSTFILE.OP_ADDR1.view();
      INV.FR_DET3 = CUSTFILE.OP_ADDR2.view();
      INV.FR_DET4 = CUSTFILE.OP_ADDR3.view();
    }
    return true;
  }
  // On a change only a different client is checked, so a job whose own client has since become
  // inactive can still be edited.
  if (form.request == Request::Change && !(INV.CLIENT_CODE == form.opening.job.CLIENT_CODE)) {
    INV.BRANCH = CUSTFILE.BRANCH.view();
    if (!(CUSTFILE.STATUS == "A")) {
      refuseInactive();
      INV.CLIENT_CODE = form.opening.job.CLIENT_CODE.view();
      return false;
    }
  }
  return true;
}

bool fillPickupFromCode(const std::string& code) {
  if (!findAddress(code)) return false;
  INV.FR_LOC = PUDELADDR.LOC.view();
  INV.FR_DET1 = PUDELADDR.DET1.view();
  INV.FR_DET2 = PUDELADDR.DET2.view();
  INV.FR_DET3 = PUDELADDR.DET3.view();
  INV.FR_DET4 = PUDELADDR.DET4.view();
  return true;
}

bool fillDeliveryFromCode(const std::string& code) {
  if (!findAddress(code)) return false;
  INV.TO_LOC = PUDELADDR.LOC.view();
  INV.TO_DET1 = PUDELADDR.DET1.view();
  INV.TO_DET2 = PUDELADDR.DET2.view();
  INV.TO_DET3 = PUDELADDR.DET3.view();
  return true;
}

bool movePickupToDelivery() {
  if (!(INV.STATUS.empty() || INV.STATUS == "A")) return false;
  INV.TO_LOC = INV.FR_LOC.view();
  INV.TO_DET1 = INV.FR_DET1.view();
  INV.TO_DET2 = INV.FR_DET2.view();
  INV.TO_DET3 = INV.FR_DET3.view();
  INV.FR_LOC.clear();
  INV.FR_DET1.clear();
  INV.FR_DET2.clear();
  INV.FR_DET3.clear();
  return true;
}

void airfreightAccepted() {
  if (INV.AIRFREIGHT_WEIGHT.value().isZero() || INV.SERVICE.empty()) return;
  if (!dict::readRow(SERVICE, INV.SERVICE.clip()) || SERVICE.CUB_CONV == 0) return;
  // An airfreight weight of 334 gives 334 / 167 = 2.000 cubic; with a CUB_CONV of 250 a blank
  // weight then becomes 500. A weight already entered is left.
  INV.CUBIC = INV.AIRFREIGHT_WEIGHT.value().divide(Decimal(167), 3);
  if (INV.WEIGHT.value().isZero())
    INV.WEIGHT = INV.CUBIC.value() * Decimal(static_cast<long long>(SERVICE.CUB_CONV));
}

void recomputeWaitingTime(const JobFormState& form) {
  INV.WAIT_TIME = sumDurations({INV.WT_AT_DELIVERY, INV.WT_AT_PICKUP, form.legWaiting});
}

void totalWaitingTyped(const JobFormState& form) {
  // A typed total stands only while the pick-up and delivery waits are both blank; otherwise the
  // sum replaces it.
  if (!INV.WT_AT_PICKUP.empty() || !INV.WT_AT_DELIVERY.empty()) recomputeWaitingTime(form);
}

void timeDeliveredAccepted() {
  if (INV.TIME_DELIVERED.empty() || !INV.DATE_DELIVERED.empty()) return;
  // A time not later than the pick-up is taken as past midnight: picked up at 22:00 and delivered
  // at 01:30 gives the day after the job date.
  INV.DATE_DELIVERED = INV.TIME_DELIVERED > INV.TIME_PICKED_UP ? INV.JOB_DATE : INV.JOB_DATE + 1;
}

void jobDateAccepted(const JobFormState& form) {
  if (form.request == Request::Insert || INV.JOB_DATE == form.opening.job.JOB_DATE) return;
  // The lines on the form count as well as those stored (another user may have added one).
  if (!form.driverLines.empty() || storedDriverLines(INV.JOB_NO, false)) {
    tell("Job date cannot be changed after it has been allocated to a driver.", "Warning");
    INV.JOB_DATE = form.opening.job.JOB_DATE;
  }
}

// The caption names what the next press does, not what the job is now.
std::string quoteCaption(const dict::INV_Record& job) {
  return job.STATUS == "Q" ? "Make into a Job" : "Make into a Quote";
}

// Works on blank and "Q" statuses only. The caption is worked out from INV at the end, so after a
// refusal it still fits the unchanged status.
std::string switchQuote() {
  if (INV.STATUS.empty()) {
    if (!INV.TIME_DESPATCHED.empty() || storedDriverLines(INV.JOB_NO, true)) {
      tell("Job has been despatched to driver. Cannot be changed to a quote.", "Warning");
    } else {
      INV.STATUS = "Q";
      tell("Job has been changed into a Quote.", "Information");
    }
  } else if (INV.STATUS == "Q") {
    INV.STATUS.clear();
    INV.JOB_DATE = Date::today();
    INV.TIME_READY = Time::now();
    tell(
        "Quote has been changed into a Job. The date and ready time have been changed to now. If this is not "
        "correct "
        "please adjust manually.",
        "Information");
  } else {
    tell("This option will only alter a job in Operation into a Quote OR a Quote into a job in Operations.",
         "Warning");
  }
  return quoteCaption(INV);
}

}  // namespace vok::booking
