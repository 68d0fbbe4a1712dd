#include "jobs/booking/job_save.h"

#include "dictionary/library/glo.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/booking/client_totals.h"
#include "jobs/booking/driver_lines.h"
#include "jobs/booking/job_channel.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_pricing.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "services/pricing/pricing.h"

namespace vok::booking {

namespace {

db::Param dateParam(Date d) { return db::Param::textOrNull(d.toSql()); }
db::Param timeParam(Time t) { return db::Param::textOrNull(t.toSql()); }

void lastDeliveredLeg(dict::INV_Record& job) {
  const dict::INV_FOJ_Record kept = INV_FOJ;
  if (ACCESS_INV_FOJ.sendSql("SELECT * FROM inv_foj WHERE JOB_NO = ? AND TO_ACTION != 'P'"
                             " ORDER BY TO_DATE DESC, TO_TIME DESC LIMIT 1",
                             {job.JOB_NO}) == 0 &&
      ACCESS_INV_FOJ.nextRow() == 0 && INV_FOJ.TO_DATE > job.DATE_DELIVERED) {
    job.DATE_DELIVERED = INV_FOJ.TO_DATE;
    job.TIME_DELIVERED = INV_FOJ.TO_TIME;
  }
  INV_FOJ = kept;
}

bool requeueDeviceMessage(const dict::INV_Record& job) {
  db::Statement st;
  if (!st.run("SELECT REC_ID FROM mdtxout WHERE MSG_TYPE = 'JOB' AND JOB_NO = ? ORDER BY REC_ID LIMIT 1 FOR "
              "UPDATE",
              {job.JOB_NO}))
    return false;
  if (!st.fetch()) return !st.failed();
  const long long recId = st.integer(1).value_or(0);
  st.closeCursor();
  return runSql("UPDATE mdtxout SET MSG_SENT_FLAG = 'N', JOB_DATE = ?, TIME_READY = ? WHERE REC_ID = ?",
                {dateParam(job.JOB_DATE), timeParam(job.TIME_READY), recId});
}

bool deliveryChanged(const dict::INV_Record& opening, const dict::INV_Record& job) {
  return !job.DATE_DELIVERED.empty() && !job.TIME_DELIVERED.empty() &&
         (job.DATE_DELIVERED != opening.DATE_DELIVERED || job.TIME_DELIVERED != opening.TIME_DELIVERED);
}

// Everything the save writes; false at the first refusal (the caller rolls back).
bool writeJob(JobFormState& form, const AuditResult& audit, long long driverLines, std::string& problem) {
  const dict::INV_Record& opening = form.opening.job;
  const bool isNew = form.request == Request::Insert;
  if (!isBilled(INV) && INV.JOB_DATE != opening.JOB_DATE &&
      !runSql("UPDATE inv_driv SET JOB_DATE = ? WHERE JOB_NO = ?", {dateParam(INV.JOB_DATE), INV.JOB_NO}))
    return false;
  if (driverLines > 0 && !splitJobRevenue(INV.JOB_NO, INV.INV_CHG)) return false;
  if (INV.STATUS == "A" && !moveClientTotals(opening, INV)) return false;
  if (!writeAuditRows(INV.JOB_NO, audit.rows)) return false;
  if (deliveryChanged(opening, INV) && !addDeliveryTrigger(INV.JOB_NO)) return false;
  const int rc = isNew ? ACCESS_INV.tryInsert() : ACCESS_INV.tryUpdate();
  if (rc != 0) {
    problem = ACCESS_INV.errorText();
    return false;
  }
  if (form.deviceChanges != 0 && !requeueDeviceMessage(INV)) return false;
  return true;
}

}  // namespace

void settleJobTimes(dict::INV_Record& job) {
  if (!job.FR_DATE.empty()) job.DATE_PICKED_UP = job.FR_DATE;
  if (!job.FR_TIME.empty()) {
    job.TIME_PICKED_UP = job.FR_TIME;
    if (job.FR_DATE.empty()) {
      job.FR_DATE = job.JOB_DATE;
      job.DATE_PICKED_UP = job.JOB_DATE;
    }
  }
  if (!(job.TO_ACTION == "P")) {
    job.DATE_DELIVERED = job.TO_DATE;
    job.TIME_DELIVERED = job.TO_TIME;
    if (!job.TO_TIME.empty() && job.TO_DATE.empty()) {
      job.TO_DATE = job.JOB_DATE;
      job.DATE_DELIVERED = job.JOB_DATE;
    }
  }
  lastDeliveredLeg(job);
}

bool addDeliveryTrigger(std::uint32_t jobNo) {
  return runSql(
      "INSERT INTO inv_triggers (JOB_NO, ACTION, DATE_CREATED, TIME_CREATED) VALUES (?, 'DELIVERY', ?, ?)",
      {jobNo, dateParam(Date::today()), timeParam(Time::now())});
}

SaveOutcome saveJob(JobFormState& form, const AuditResult& audit, const Decimal& typedCharge,
                    long long driverLines) {
  loadControl();
  if (CONTROL.REFERENCE_REQUIRED == "Y" && INV.REFERENCE.empty()) {
    tell("The Reference field cannot be left empty.", "Warning");
    return SaveOutcome::Stopped;
  }
  if (ACCESS_INV.tryValidateRecord() != 0) {
    tell(ACCESS_INV.errorText(), "Warning");
    return SaveOutcome::Stopped;
  }
  if (form.request == Request::Insert) {
    form.channel = chooseJobChannel();
    INV.CHANNEL_NUM = form.channel;
  }
  settleJobTimes(INV);
  if (!isBilled(INV)) {
    priceJob(typedCharge);
    loadControl();
    services::CALCULATEJOBCOST();
  }
  form.deviceChanges = audit.deviceChanges;

  auto& c = db::Connection::forThread();
  std::string problem;
  bool done = c.begin();
  if (done) done = writeJob(form, audit, driverLines, problem);
  if (done) done = c.commit();
  if (!done) {
    if (problem.empty()) problem = c.lastError().describe();
    if (c.inTransaction()) c.rollback();
    if (form.request == Request::Insert) ACCESS_INV.forgetPosition();
    tell("The job could not be saved; nothing of this save was recorded.|" + problem, "Error");
    return SaveOutcome::Failed;
  }
  form.closeAllowed = true;
  return SaveOutcome::Saved;
}

SaveOutcome okJob(JobFormState& form, const Decimal& typedCharge) {
  const DriverCount drivers = checkJobDrivers(form, false);
  const long long lines = drivers.known ? drivers.lines : -1;
  if (form.request == Request::View) return SaveOutcome::Saved;
  AuditResult audit;
  if (form.request == Request::Change) audit = auditJobChange(form.opening, INV, readLegs(INV.JOB_NO));
  return saveJob(form, audit, typedCharge, lines);
}

}  // namespace vok::booking
