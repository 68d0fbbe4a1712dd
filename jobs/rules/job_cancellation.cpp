/*
 * Copies a job field by field into the shared INV_CAN buffer, adds it to the cancelled jobs and
 * clears what other tables hold under its number. The copy and the add work on that one global
 * buffer, so nothing else may use INV_CAN between them. Both removals walk one table list, built
 * from the dictionary's relations, and differ in whether restricted tables are emptied too.
 */
#include "jobs/rules/job_cancellation.h"

#include "dictionary/reads/inv_can.h"
#include "dictionary/table_support.h"
#include "jobs/rules/job_holders.h"
#include "platform/table/field_value.h"
#include "platform/table/row_query.h"

namespace vok::jobrules {

namespace {

// Checks the field after the copy. The value read back must equal the one wanted, which catches
// digits lost on the way, and its units must stay below ten to the power of the field's digits:
// with 5 digits, 99999 units pass and 100000 do not.
bool decimalFits(const table::FieldMeta& to, const void* record, const Decimal& wanted) {
  const Decimal stored = to.getDecimal(table::fieldAddress(record, to));
  if (!(stored == wanted)) return false;
  Int128 units = stored.units() < 0 ? -stored.units() : stored.units();
  Int128 limit = 1;
  for (int i = 0; i < to.digits; ++i) limit *= 10;
  return units < limit;
}

// The relations that link the job's number (its primary key) to a field of the same name.
std::vector<JobRowTable> readJobRowTables() {
  const table::TableMeta& job = dict::INV_meta;
  const int number = job.keys[job.identityKey()].components[0].field;
  std::vector<JobRowTable> tables;
  for (const auto& r : job.relations) {
    // Only a relation tied by the job's number alone counts; one linked through another field or
    // several is a look-up or belongs to something else.
    if (r.childOnly || r.links.size() != 1 || r.links[0].field != number) continue;
    const table::TableMeta* related = dict::registry().tables[r.relatedTable];
    const int field = r.links[0].relatedField;
    const bool kept = r.onDelete == table::Rule::Restrict || r.onDelete == table::Rule::DbRestrict;
    if (std::string_view(related->fields[field].name) == job.fields[number].name)
      tables.push_back({related, field, kept});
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
        // The loop goes on after a misfit, so the message can name all the fields at once, parted
        // by commas.
        unfit += (unfit.empty() ? "" : ", ") + std::string(to.name);
      }
      break;
    }
  }
  return unfit.empty();
}

std::string unfitText(std::uint32_t jobNo, std::string_view unfit) {
  return "Job " + std::to_string(jobNo) + " cannot be cancelled: its " + std::string(unfit) +
         " do not fit the cancelled jobs file. The job has been kept.";
}

bool writeCancellation(const dict::INV_Record& job, std::string_view cancelledBy, std::string_view reason,
                       std::string& unfit) {
  if (!copyJobToCancelled(job, unfit)) return false;
  // Set after the copy, which clears the whole buffer first and would wipe them.
  INV_CAN.CANCELLED_BY = cancelledBy;
  INV_CAN.REASON_FOR_CANCELLATION = reason;
  return ACCESS_INV_CAN.add() == 0;
}

const std::vector<JobRowTable>& jobRowTables() {
  // Built on the first call and kept for the life of the process, so later dictionary changes are
  // not seen.
  static const std::vector<JobRowTable> tables = readJobRowTables();
  return tables;
}

namespace {

bool removeJobsRows(std::uint32_t jobNo, bool alsoKept) {
  for (const JobRowTable& t : jobRowTables()) {
    if (t.keptByDelete && !alsoKept) continue;
    const table::Condition ofJob{t.jobField, table::Compare::Equal, {db::Param(jobNo)}};
    if (!table::deleteRows(dict::registry().access(t.table->index), {ofJob})) return false;
  }
  return true;
}

}  // namespace

bool removeCancelledJobsRows(std::uint32_t jobNo) {
  // The lines of drivers who do not hold the job (job_holders.h) go with it; a holder's
  // line keeps it, as the road's rules already refused.
  std::vector<std::int16_t> notHolding;
  // The lines go first; if that fails, no other table is touched.
  return removeLinesNotHolding(jobNo, notHolding) && removeJobsRows(jobNo, false);
}

bool removeNewJobsRows(std::uint32_t jobNo) { return removeJobsRows(jobNo, true); }

}  // namespace vok::jobrules
