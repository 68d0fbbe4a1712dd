#include "jobs/booking/job_cancel.h"

#include "dictionary/library/glo.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/table_support.h"
#include "dictionary/tables/inv_can.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/rules/job_roads.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/field_value.h"
#include "platform/table/row_query.h"
#include "services/settings/counters.h"

namespace vok::booking {

namespace {

// The job's dependent rows that go with it, in the order they are removed.
constexpr const char* kDependents[] = {"inv_addc",   "inv_audit", "inv_driv",
                                       "inv_detail", "inv_foj",   "inv_notes"};

bool deleteDependents(std::uint32_t jobNo) {
  for (const char* t : kDependents) {
    if (!runSql(std::string("DELETE FROM ") + t + " WHERE JOB_NO = ?", {jobNo})) return false;
  }
  return true;
}

bool decimalFits(const table::FieldMeta& to, const void* record, const Decimal& wanted) {
  const Decimal stored = to.getDecimal(table::fieldAddress(record, to));
  if (!(stored == wanted)) return false;
  Int128 units = stored.units() < 0 ? -stored.units() : stored.units();
  Int128 limit = 1;
  for (int i = 0; i < to.digits; ++i) limit *= 10;
  return units < limit;
}

// Every table that holds rows of one job, read from the dictionary: the tables whose key
// is led by JOB_NO, except those where JOB_NO alone is the whole primary key (the job
// itself, and its copies in the history and cancelled-jobs files). This takes in the
// job table's related tables and the rest the job's windows write (dimensions,
// containers, pack IDs, job events, misc rows, device rows), and any added later.
std::vector<std::string> jobRowTables() {
  std::vector<std::string> tables;
  for (const table::TableMeta* t : dict::registry().tables) {
    if (t->local || t->aliasOf >= 0) continue;
    const int jobNo = t->fieldIndex("JOB_NO");
    if (jobNo < 0) continue;
    bool led = false, wholeJob = false;
    for (const auto& k : t->keys) {
      if (k.components.empty() || k.components[0].field != jobNo) continue;
      led = true;
      if (k.kind == table::KeyKind::Primary && k.components.size() == 1) wholeJob = true;
    }
    if (led && !wholeJob) tables.emplace_back(t->sqlName);
  }
  return tables;
}

}  // namespace

bool copyJobToCancelled(const dict::INV_Record& job, std::string& unfit) {
  unfit.clear();
  table::clearRecord(&INV_CAN, dict::INV_CAN_meta);
  for (const auto& to : dict::INV_CAN_meta.fields) {
    for (const auto& from : dict::INV_meta.fields) {
      if (std::string_view(to.name) != from.name) continue;
      if (std::string_view(to.name) == "QUOTED_JOB") {
        INV_CAN.QUOTED_JOB = job.QUOTED_JOB == "Y" ? 1 : 0;  // 'Y' flag into a number
        break;
      }
      table::copyField(&INV_CAN, to, &job, from);
      if (to.type == table::FieldType::Decimal &&
          !decimalFits(to, &INV_CAN, from.getDecimal(table::fieldAddress(&job, from)))) {
        unfit += (unfit.empty() ? "" : ", ") + std::string(to.name);
      }
      break;
    }
  }
  return unfit.empty();
}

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
  if (!copyJobToCancelled(INV, unfit)) {
    tell("Job " + std::to_string(INV.JOB_NO) + " cannot be cancelled: its " + unfit +
             " do not fit the cancelled jobs file. The job has been kept.",
         "Warning");
    return CancelOutcome::Failed;
  }
  INV_CAN.CANCELLED_BY = GLO.LOGIN_ID.view();
  INV_CAN.REASON_FOR_CANCELLATION = askReason ? askReason() : std::string();
  if (INV_CAN.REASON_FOR_CANCELLATION.empty()) {
    tell("Job was not cancelled.", "Notification");
    return CancelOutcome::NotCancelled;
  }

  const db::Outcome cancelled = db::runWork([](db::Work& work) {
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
    if (!work.step(ACCESS_INV_CAN.add() == 0) || !work.step(deleteDependents(INV.JOB_NO))) return;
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
    for (const std::string& t : jobRowTables())
      if (!work.run("DELETE FROM `" + t + "` WHERE JOB_NO = ?", {jobNo})) return;
  });
  if (given) SET_UNUSED_NUMBER("INV", jobNo);
  return given;
}

}  // namespace vok::booking
