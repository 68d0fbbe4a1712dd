#include "jobs/booking/job_cancel.h"

#include <optional>

#include "dictionary/library/glo.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/tables/inv_can.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/rules/job_cancellation.h"
#include "jobs/rules/job_holders.h"
#include "jobs/rules/job_roads.h"
#include "jobs/rules/last_holder.h"
#include "platform/db/connection.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "services/settings/counters.h"

namespace vok::booking {

namespace {

constexpr const char* kRemoveDriversText = "You must remove Driver from this job before it can be cancelled.";
constexpr const char* kDriverCheckText = "Failed to check if drivers are allocated to this job.";

}  // namespace

CancelOutcome cancelStoredJob(const ReasonPrompt& askReason) {
  if (!INV.STATUS.empty()) {
    tell("This record cannot be deleted. Only \"Jobs in Operations\" can be deleted.", "Information");
    return CancelOutcome::Refused;
  }
  // A driver who holds the job keeps it (job_holders.h); a line of one who does not goes
  // with the cancellation.
  const std::optional<bool> held = jobrules::anyDriverHoldsJob(jobrules::Road::JobForm, INV.JOB_NO);
  if (!held) {
    const auto& e = db::Connection::forThread().lastError();
    tell(kDriverCheckText + std::to_string(e.nativeCode) + " " + e.message, "Warning");
    return CancelOutcome::Refused;
  }
  if (*held) {
    tell(kRemoveDriversText, "Warning");
    return CancelOutcome::Refused;
  }
  std::string unfit;
  if (!jobrules::copyJobToCancelled(INV, unfit)) {
    tell(jobrules::unfitText(INV.JOB_NO, unfit), "Warning");
    return CancelOutcome::Failed;
  }
  const std::string reason = askReason ? askReason() : std::string();
  if (reason.find_first_not_of(' ') == std::string::npos) {  // blanks are no reason
    tell("Job was not cancelled.", "Notification");
    return CancelOutcome::NotCancelled;
  }

  // What the operator is told, as before the reason was asked, when the job as stored now
  // has a driver or a value the cancelled jobs cannot hold: it is kept as it is.
  db::Outcome refusal;
  CancelOutcome refusedAs = CancelOutcome::Refused;
  const std::uint32_t jobNo = INV.JOB_NO;
  const db::Outcome cancelled = db::runWork([&](db::Work& work) {
    refusal = {};
    refusedAs = CancelOutcome::Refused;
    // The job as stored now, held: billed or moved to accounts meanwhile, it stays. The
    // copy is made of this row, not of what the form read when it opened (another
    // operator may have saved the job since), and its drivers are counted under its lock
    // (a driver given to it while the reason was typed keeps it).
    dict::INV_Record stored;
    bool readFailed = false;
    const jobrules::Verdict verdict =
        jobrules::checkLocked(jobrules::Road::JobForm, jobrules::Action::Delete, jobNo, stored, &readFailed);
    if (!work.step(!readFailed)) return;
    if (!verdict) {
      work.refuse("Information", std::string(verdict.message));
      return;
    }
    // A driver who holds the job keeps it from being cancelled; the lines of drivers who do
    // not (handed over from, or only sent a message, left on a job given back) go with it
    // (removeCancelledJobsRows).
    const std::optional<bool> drivers = jobrules::anyDriverHoldsJob(jobrules::Road::JobForm, jobNo);
    if (!work.step(drivers.has_value(), "Warning", kDriverCheckText)) return;
    if (*drivers) {
      refusal = db::Outcome::refused("Warning", kRemoveDriversText);
      work.refuse(refusal.caption, refusal.message);
      return;
    }
    // A paid line is the record of that payment: it stays, and so does its job.
    const auto paid = jobrules::paidLinesOf(jobrules::Road::JobForm, jobNo);
    if (!work.step(paid.has_value(), "Warning", kDriverCheckText)) return;
    if (!paid->empty()) {
      refusal = db::Outcome::refused("Warning", "Driver " + std::to_string(paid->front()) +
                                                    " has been paid for this job: it cannot be cancelled.");
      work.refuse(refusal.caption, refusal.message);
      return;
    }
    std::string unfitNow;
    if (!jobrules::writeCancellation(stored, GLO.LOGIN_ID.view(), reason, unfitNow)) {
      if (unfitNow.empty()) {
        work.step(false);
      } else {
        refusal = db::Outcome::refused("Warning", jobrules::unfitText(jobNo, unfitNow));
        refusedAs = CancelOutcome::Failed;
        work.refuse(refusal.caption, refusal.message);
      }
      return;
    }
    if (!work.step(jobrules::removeCancelledJobsRows(jobNo))) return;
    RELATE_INV.open();
    work.step(RELATE_INV.deleteRecord() == 0);
    RELATE_INV.close();
  });
  if (!cancelled && !refusal.caption.empty()) {
    tell(refusal.message, refusal.caption);
    return refusedAs;
  }
  if (!cancelled) {
    tell("The job could not be cancelled; it has been kept as it was.|" + cancelled.message, "Error");
    return CancelOutcome::Failed;
  }
  tell("Job has been cancelled.", "Notification");
  return CancelOutcome::Cancelled;
}

db::Outcome giveUpNewJob(std::uint32_t jobNo) {
  if (jobNo == 0) return db::Outcome::ok();
  const db::Outcome given = db::runWork([jobNo](db::Work& work) {
    // A number whose job is stored is no new job's: nothing of it is touched.
    const auto stored = table::Rows<dict::INV_Record>()
                            .where(table::eq(&dict::INV_Record::JOB_NO, jobNo))
                            .forUpdate()
                            .count();
    if (!work.step(stored.has_value())) return;
    if (*stored != 0) {
      work.refuse("Warning", "Job " + std::to_string(jobNo) + " is stored; its number stays in use.");
      return;
    }
    // Whatever its forms wrote under the number already goes, its driver lines and carrier
    // records too: the number may be given out again.
    work.step(jobrules::removeNewJobsRows(jobNo));
  });
  if (given) SET_UNUSED_NUMBER("INV", jobNo);
  return given;
}

}  // namespace vok::booking
