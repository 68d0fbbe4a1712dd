#include "jobs/booking/job_save.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_foj.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/booking/client_totals.h"
#include "jobs/booking/driver_lines.h"
#include "jobs/booking/job_channel.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_pricing.h"
#include "jobs/rules/job_events.h"
#include "jobs/rules/job_holders.h"
#include "jobs/rules/job_roads.h"
#include "jobs/rules/last_holder.h"
#include "jobs/rules/revenue_split.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_changes.h"
#include "services/pricing/pricing.h"
#include "services/settings/company_row.h"
#include "services/settings/work_mark.h"

namespace vok::booking {

using table::FieldList;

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

// The changed job goes again to a driver who holds it, on his current job row: never on a
// row of a driver taken off or handed over from, or on one outdated by his newer rows.
bool requeueDeviceMessage(const dict::INV_Record& job) {
  const std::optional<std::uint32_t> row = jobrules::jobRowToSendAgain(jobrules::Road::JobForm, job.JOB_NO);
  if (!row) return false;
  if (*row == 0) return true;
  const long long recId = *row;
  return runSql("UPDATE mdtxout SET MSG_SENT_FLAG = 'N', JOB_DATE = ?, TIME_READY = ? WHERE REC_ID = ?",
                {dateParam(job.JOB_DATE), timeParam(job.TIME_READY), recId});
}

bool deliveryChanged(const dict::INV_Record& opening, const dict::INV_Record& job) {
  return jobrules::deliveryStampChanged(opening, job);
}

// A stamp (date, time) the save writes that the form did not open with.
bool stampRecorded(Date openedDate, Time openedTime, Date date, Time time) {
  return (!date.empty() || !time.empty()) && (date != openedDate || time != openedTime);
}

// The pick-up and delivery this operator records by hand (a delivery also over one a
// device recorded), asked of the job rules on the job as it is to be stored: a quote has
// neither. Empty when the save may write them.
std::string_view progressRefusal(const JobFormState& form, const dict::INV_Record& job) {
  const dict::INV_Record& opened = form.opening.job;
  const bool held = std::any_of(form.driverLines.begin(), form.driverLines.end(),
                                [](const HeldDriverLine& h) { return jobrules::lineHolds(h.line); });
  const jobrules::Stage stage = jobrules::stageOf(job, held);
  const auto ask = [&](jobrules::Action action) {
    return jobrules::check(jobrules::Road::JobForm, action, stage).message;
  };
  if (stampRecorded(opened.DATE_PICKED_UP, opened.TIME_PICKED_UP, job.DATE_PICKED_UP, job.TIME_PICKED_UP))
    if (const std::string_view no = ask(jobrules::Action::PickUp); !no.empty()) return no;
  if (stampRecorded(opened.DATE_DELIVERED, opened.TIME_DELIVERED, job.DATE_DELIVERED, job.TIME_DELIVERED))
    if (const std::string_view no = ask(jobrules::Action::Deliver); !no.empty()) return no;
  return {};
}

enum class Step { Done, Changed, Failed };

// The one driver's truck goes onto every shipment line of the job.
bool carrySingleTruck(std::uint32_t jobNo) {
  db::Statement st;
  if (!st.run("SELECT TRUCK_REG FROM inv_driv WHERE JOB_NO = ?", {jobNo})) return false;
  if (!st.fetch()) return !st.failed();
  const std::string truck = clip(db::textOf(st, "TRUCK_REG").value_or(""));
  st.closeCursor();
  return runSql("UPDATE inv_detail SET TRUCK_REG = ? WHERE JOB_NO = ?", {truck, jobNo});
}

// The columns this operator changed: the form's job against the row as the form read it.
// The cost is left out: the save works it out itself from the lines it finds.
FieldList operatorChanges(const JobFormState& form) {
  FieldList fields = changedFields(dict::INV_meta, &form.opening.asRead, &INV);
  std::erase_if(fields, [](const table::FieldMeta* f) { return std::string_view(f->name) == "INV_COST"; });
  return fields;
}

// The driver lines' part of the save on `job` (as it will be saved): the lines the
// operator changed on the form, the job date carried into the lines, the count read
// under the job's lock, the revenue split over exactly those lines, the despatch times
// and the cost that follow them. Audit rows for despatch times the save changes go to
// `audit`.
Step settleDriverLines(db::Work& work, JobFormState& form, dict::INV_Record& job,
                       const dict::INV_Record& before, std::vector<AuditRow>& audit) {
  if (isBilled(job)) return Step::Done;
  if (form.request != Request::Insert && job.JOB_DATE != before.JOB_DATE &&
      !runSql("UPDATE inv_driv SET JOB_DATE = ? WHERE JOB_NO = ?", {dateParam(job.JOB_DATE), job.JOB_NO}))
    return Step::Failed;
  if (form.holdsDriverLines) {
    switch (writeHeldDriverLines(form, job)) {
      case HeldLinesWrite::Done:
        break;
      case HeldLinesWrite::Conflict:
        return Step::Changed;
      case HeldLinesWrite::Failed:
        return Step::Failed;
    }
  }
  const auto lines = numberOf("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?", {job.JOB_NO});
  if (!lines) return Step::Failed;
  // The despatch follows the drivers who hold the job (job_holders.h), not every line.
  const auto holders = jobrules::holdersOf(jobrules::Road::JobForm, job.JOB_NO);
  if (!holders) return Step::Failed;
  const auto held = static_cast<long long>(holders->size());
  const dict::INV_Record unsettled = job;
  // The operator took the line of the job's last holder off: the lines left go or stay as
  // its stage says (last_holder.h), as on every other road.
  const auto& opened = form.opening.driverLines;
  const bool heldBefore = std::any_of(opened.begin(), opened.end(),
                                      [](const dict::INV_DRIV_Record& l) { return jobrules::lineHolds(l); });
  if (form.holdsDriverLines && heldBefore && held == 0) {
    jobrules::LastHolderGone gone;
    bool holdersLeft = false;
    if (!jobrules::lastHolderGoes(work, jobrules::Road::JobForm, unsettled, -1, "Delete Driver from Job",
                                  GLO.LOGIN_ID.view(), gone, holdersLeft))
      return Step::Failed;
    if (!gone.removed.empty()) tell(gone.said, "Information");
  }
  settleDespatch(job, held);
  // The site edition despatches on today's date too.
  if (form.siteEdition && held > 0 && job.DATE_DESPATCHED.empty() && !job.TIME_DESPATCHED.empty())
    job.DATE_DESPATCHED = Date::today();
  if (form.request == Request::Change) {
    const auto rows =
        (form.siteEdition ? auditSiteJobFields(unsettled, job) : auditJobFields(unsettled, job)).rows;
    audit.insert(audit.end(), rows.begin(), rows.end());
  }
  if (*lines > 0 && !jobrules::splitJobRevenue(job.JOB_NO, job.INV_CHG)) return Step::Failed;
  if (form.siteEdition && *lines == 1 && !carrySingleTruck(job.JOB_NO)) return Step::Failed;
  INV = job;
  (void)readCompanyRow();
  if (form.siteEdition)
    services::CALCULATEDRIVERCOST(job.INV_COST.value().toDouble());
  else
    services::CALCULATEJOBCOST();
  job = INV;
  return Step::Done;
}

// Everything the save writes, inside its transaction; Failed at the first refusal
// (`problem` may say why), Changed when another user changed what this save writes.
Step writeJob(db::Work& work, JobFormState& form, const AuditResult& audit, std::string& problem) {
  const bool isNew = form.request == Request::Insert;
  dict::INV_Record job = INV;
  dict::INV_Record stored{};
  if (!isNew) {
    switch (lockJobRow(INV.JOB_NO, stored)) {
      case JobRead::Found:
        break;
      case JobRead::Missing:
        problem = "The job is no longer in the database.";
        return Step::Failed;
      case JobRead::Failed:
        return Step::Failed;
    }
    // A job on an invoice is owed through that invoice's statement, which the billing took
    // off the client's current balance: its charges stay as billed (the form offers no OK
    // for it), also when the invoice run billed it while this form was open.
    if (const jobrules::Verdict v =
            jobrules::check(jobrules::Road::JobForm, jobrules::Action::Change, stored);
        !v) {
      problem = v.message;
      return Step::Failed;
    }
    const FieldList changes = operatorChanges(form);
    if (!stillAsRead(changes, &form.opening.asRead, &stored, &INV)) return Step::Changed;
    job = stored;
    copyFields(changes, &INV, &job);
  }
  const dict::INV_Record& before = isNew ? form.opening.job : stored;
  if (const std::string_view no = progressRefusal(form, job); !no.empty()) {
    problem = no;
    return Step::Failed;
  }
  std::vector<AuditRow> auditRows = audit.rows;
  if (const Step s = settleDriverLines(work, form, job, before, auditRows); s != Step::Done) return s;
  if (!moveClientTotals(isNew ? dict::INV_Record{} : stored, job)) return Step::Failed;
  if (!writeAuditRows(job.JOB_NO, auditRows)) return Step::Failed;
  if (form.siteEdition) {
    // The milestones this operator changed on a stored job.
    if (form.request == Request::Change &&
        !jobrules::writeJobEvents(job.JOB_NO, siteJobEvents(form.opening.job, job)))
      return Step::Failed;
  } else if (deliveryChanged(form.opening.job, job) && (isNew || deliveryChanged(stored, job)) &&
             !addDeliveryTrigger(job.JOB_NO)) {
    // A delivery this operator recorded or changed; one another user stored meanwhile is theirs.
    return Step::Failed;
  }
  INV = job;
  if (isNew) {
    if (ACCESS_INV.tryInsert() != 0) {
      // A refusal of the database is told by the work; one of the access layer (a text
      // that is not UTF-8) in its own words.
      if (!ACCESS_INV.dbError().failed()) problem = ACCESS_INV.errorText();
      return Step::Failed;
    }
  } else {
    if (!updateColumns(dict::INV_meta, changedFields(dict::INV_meta, &stored, &job), &job, "JOB_NO = ?",
                       {job.JOB_NO}))
      return Step::Failed;
    ACCESS_INV.rememberPosition();
  }
  if (form.deviceChanges != 0 && !requeueDeviceMessage(job)) return Step::Failed;
  return Step::Done;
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
  return jobrules::writeJobEvent(jobNo, jobrules::kDeliveryEvent);
}

bool reloadJob(JobFormState& form) {
  INV = {};
  INV.JOB_NO = form.opening.job.JOB_NO;
  if (ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) != 0) return false;
  const dict::INV_Record asRead = INV;
  mirrorJobTimes(INV);
  takeOpeningCopy(form, asRead);
  form.deviceChanges = 0;
  return true;
}

SaveOutcome saveJob(JobFormState& form, const AuditResult& audit, const Decimal& typedCharge) {
  (void)readCompanyRow();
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
  if (!form.siteEdition) settleJobTimes(INV);
  // A job its pricing refuses would be stored with the figures it had: nothing is saved.
  if (!isBilled(INV))
    if (const std::string refusal = pricingRefusal(typedCharge); !refusal.empty()) {
      tell(refusal + "|The job has not been saved.", "Job Charge");
      return SaveOutcome::Stopped;
    }
  form.deviceChanges = audit.deviceChanges;

  // The form's own values, should the save be refused and the operator try again (or the
  // server undo it as a deadlock victim and the save run again).
  const dict::INV_Record typed = INV;
  Step step = Step::Failed;
  // Should the answer to the COMMIT be lost with the connection, the mark tells whether
  // the server saved the job.
  services::WorkMark mark;
  const db::Outcome saved = db::runWork([&](db::Work& work) {
    INV = typed;
    std::string problem;
    step = writeJob(work, form, audit, problem);
    if (step == Step::Done)
      (void)mark.write(work);  // a failed write stops the work
    else if (step == Step::Changed)
      work.refuse(kRecordChangedTitle, kRecordChangedText);
    else if (step == Step::Failed && !problem.empty())
      work.refuse("Error", problem);
    else if (step == Step::Failed)
      work.step(false);
  });
  if (saved) {
    mark.remove();
    form.closeAllowed = true;
    return SaveOutcome::Saved;
  }
  INV = typed;
  if (form.request == Request::Insert) ACCESS_INV.forgetPosition();
  if (step == Step::Changed) {
    tell(kRecordChangedText, kRecordChangedTitle);
    reloadJob(form);
    return SaveOutcome::Changed;
  }
  if (saved.mayHaveLanded) {
    tell(
        "The connection to the database server was lost as the job was being saved, and whether the save was "
        "recorded could not be found out. Look at job " +
            std::to_string(typed.JOB_NO) + " before saving it again.",
        "Error");
    return SaveOutcome::Failed;
  }
  tell("The job could not be saved; nothing of this save was recorded.|" + saved.message, "Error");
  return SaveOutcome::Failed;
}

namespace {

std::vector<std::string> lacking(const dict::INV_Record& job) {
  std::vector<std::string> out;
  if (job.TO_LOC.empty() && job.TO_DET1.empty() && job.TO_DET2.empty() && job.TO_DET3.empty() &&
      job.TO_DET4.empty())
    out.push_back("no delivery suburb or address");
  if (job.WEIGHT.value().isZero()) out.push_back("no weight");
  if (job.REFERENCE.empty() && !(CONTROL.REFERENCE_REQUIRED == "Y")) out.push_back("no reference");
  return out;
}

}  // namespace

std::vector<std::string> missingJobDetails(const JobFormState& form, const dict::INV_Record& job) {
  std::vector<std::string> missing = lacking(job);
  if (form.request != Request::Insert) {
    const auto before = lacking(form.opening.job);
    std::erase_if(missing, [&](const std::string& m) {
      return std::find(before.begin(), before.end(), m) != before.end();
    });
  }
  // A reference alone is no reason to ask: many jobs have none.
  if (missing.size() == 1 && missing.front() == "no reference") missing.clear();
  return missing;
}

std::string missingDetailsQuestion(const std::vector<std::string>& missing) {
  std::string list;
  for (std::size_t i = 0; i < missing.size(); ++i)
    list += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
  return "This job has " + list + ".|Save it as it is?";
}

SaveOutcome okJob(JobFormState& form, const Decimal& typedCharge) {
  if (form.request == Request::View) {
    checkJobDrivers(form, false);
    return SaveOutcome::Saved;
  }
  AuditResult audit;
  if (form.request == Request::Change)
    audit = form.siteEdition ? auditSiteJobChange(form.opening, INV, readLegs(INV.JOB_NO))
                             : auditJobChange(form.opening, INV, readLegs(INV.JOB_NO));
  return saveJob(form, audit, typedCharge);
}

}  // namespace vok::booking
