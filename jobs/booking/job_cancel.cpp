#include "jobs/booking/job_cancel.h"

#include "dictionary/library/glo.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/tables/inv_can.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/rules/job_cancellation.h"
#include "jobs/rules/job_roads.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "services/settings/counters.h"

namespace vok::booking {

CancelOutcome cancelStoredJob(const ReasonPrompt& askReason) {
  if (!INV.STATUS.empty()) {
    tell("This record cannot be deleted. Only \"Jobs in Operations\" can be deleted.", "Information");
    return CancelOutcome::Refused;
  }
  table::Rows<dict::INV_DRIV_Record> lines;
  lines.where(table::eq(&dict::INV_DRIV_Record::JOB_NO, INV.JOB_NO));
  const auto count = lines.count();
  if (!count) {
    const auto& e = lines.error();
    tell("Failed to check if drivers are allocated to this job." + std::to_string(e.nativeCode) + " " +
             e.message,
         "Warning");
    return CancelOutcome::Refused;
  }
  if (*count >= 1) {
    tell("You must remove Driver from this job before it can be cancelled.", "Warning");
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

  const db::Outcome cancelled = db::runWork([&reason](db::Work& work) {
    // The job as stored now, held: billed or moved to accounts meanwhile, it stays.
    dict::INV_Record stored;
    bool readFailed = false;
    const jobrules::Verdict verdict = jobrules::checkLocked(jobrules::Road::JobForm, jobrules::Action::Delete,
                                                            INV.JOB_NO, stored, &readFailed);
    if (!work.step(!readFailed)) return;
    if (!verdict) {
      work.refuse("Information", std::string(verdict.message));
      return;
    }
    std::string unfitNow;
    if (!work.step(jobrules::writeCancellation(INV, GLO.LOGIN_ID.view(), reason, unfitNow))) return;
    if (!work.step(jobrules::removeCancelledJobsRows(INV.JOB_NO))) return;
    RELATE_INV.open();
    work.step(RELATE_INV.deleteRecord() == 0);
    RELATE_INV.close();
  });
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
