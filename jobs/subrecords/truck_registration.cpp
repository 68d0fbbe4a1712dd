/*
 * Asks the database whether one row holds both the job number and the registration, and returns
 * the statement with every answer.
 */
#include "jobs/subrecords/truck_registration.h"

#include "dictionary/reads/inv_driv.h"
#include "platform/base/text_util.h"
#include "platform/table/row_query.h"

namespace vok::jobs {

RegistrationLookup checkTruckRegistration(std::uint32_t jobNo, std::string_view registration) {
  using Line = dict::INV_DRIV_Record;
  // Trimmed both ends, as typed text is compared.
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::TRUCK_REG, clip(left(registration))));
  const table::RowRead carried = lines.exists();
  // Failure is tested before `found`, so a failed read is not reported as NotCarried.
  if (carried.failed) return {RegistrationCheck::Failed, lines.sql()};
  return {carried.found ? RegistrationCheck::Carried : RegistrationCheck::NotCarried, lines.sql()};
}

}  // namespace vok::jobs
