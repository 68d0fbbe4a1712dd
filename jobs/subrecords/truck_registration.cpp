#include "jobs/subrecords/truck_registration.h"

#include "dictionary/tables/inv_driv.h"
#include "platform/base/text_util.h"

namespace vok::jobs {

RegistrationLookup checkTruckRegistration(std::uint32_t jobNo, std::string_view registration) {
  std::string sql = "SELECT * FROM inv_driv WHERE JOB_NO = ? AND TRUCK_REG = ?";
  // Trimmed both ends, as typed text is compared.
  std::string reg = clip(left(registration));
  if (ACCESS_INV_DRIV.sendSql(sql, {jobNo, reg}) != Level::Benign) return {RegistrationCheck::Failed, sql};
  int got = ACCESS_INV_DRIV.nextRow();
  if (got == Level::Benign) return {RegistrationCheck::Carried, sql};
  if (ACCESS_INV_DRIV.errorCode() == table::errcode::NoMoreRows) return {RegistrationCheck::NotCarried, sql};
  return {RegistrationCheck::Failed, sql};
}

}  // namespace vok::jobs
