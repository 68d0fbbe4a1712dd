#include "jobs/rules/job_cancellation.h"

#include "dictionary/reads/inv_addc.h"
#include "dictionary/reads/inv_audit.h"
#include "dictionary/reads/inv_can.h"
#include "dictionary/reads/inv_cont.h"
#include "dictionary/reads/inv_detail.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/reads/inv_foj.h"
#include "dictionary/reads/inv_notes.h"
#include "dictionary/reads/inv_packid.h"
#include "dictionary/table_support.h"
#include "platform/table/field_value.h"
#include "platform/table/row_query.h"

namespace vok::jobrules {

namespace {

bool decimalFits(const table::FieldMeta& to, const void* record, const Decimal& wanted) {
  const Decimal stored = to.getDecimal(table::fieldAddress(record, to));
  if (!(stored == wanted)) return false;
  Int128 units = stored.units() < 0 ? -stored.units() : stored.units();
  Int128 limit = 1;
  for (int i = 0; i < to.digits; ++i) limit *= 10;
  return units < limit;
}

template <typename Record>
bool removeUnder(std::uint32_t jobNo) {
  return static_cast<bool>(table::deleteWhere(table::eq(&Record::JOB_NO, jobNo)));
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

std::string unfitText(std::uint32_t jobNo, std::string_view unfit) {
  return "Job " + std::to_string(jobNo) + " cannot be cancelled: its " + std::string(unfit) +
         " do not fit the cancelled jobs file. The job has been kept.";
}

bool writeCancellation(const dict::INV_Record& job, std::string_view cancelledBy, std::string_view reason,
                       std::string& unfit) {
  if (!copyJobToCancelled(job, unfit)) return false;
  INV_CAN.CANCELLED_BY = cancelledBy;
  INV_CAN.REASON_FOR_CANCELLATION = reason;
  return ACCESS_INV_CAN.add() == 0;
}

bool removeCancelledJobsRows(std::uint32_t jobNo) {
  return removeUnder<dict::INV_ADDC_Record>(jobNo) && removeUnder<dict::INV_AUDIT_Record>(jobNo) &&
         removeUnder<dict::INV_DRIV_Record>(jobNo) && removeUnder<dict::INV_DETAIL_Record>(jobNo) &&
         removeUnder<dict::INV_FOJ_Record>(jobNo) && removeUnder<dict::INV_NOTES_Record>(jobNo) &&
         removeUnder<dict::INV_CONT_Record>(jobNo) && removeUnder<dict::INV_PACKID_Record>(jobNo);
}

}  // namespace vok::jobrules
