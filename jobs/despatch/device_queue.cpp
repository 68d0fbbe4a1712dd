/*
 * Fills the shared MDTXOUT buffer and adds it as a row. Fields beyond the primed ones must be set
 * between primeDeviceRow and addDeviceRow, because priming resets the whole record.
 */
#include "jobs/despatch/device_queue.h"

#include "dictionary/library/glo.h"
#include "dictionary/tables.h"
#include "platform/table/levels.h"

namespace vok::jobs {

void primeDeviceRow(std::int16_t driver, std::string_view type) {
  MDTXOUT = dict::MDTXOUT_Record{};
  MDTXOUT.MSG_SENT_FLAG = "N";
  MDTXOUT.MSG_TYPE = type;
  MDTXOUT.MSG_DATE_CREATED = Date::today();
  MDTXOUT.MSG_TIME_CREATED = Time::now();
  MDTXOUT.DRIVER = driver;
  MDTXOUT.SENT_BY = GLO.LOGIN_ID.view();
}

bool addDeviceRow() { return ACCESS_MDTXOUT.add() == table::level::Benign; }

bool queueDeviceVersionRequest(std::int16_t driver) {
  primeDeviceRow(driver, kDeviceVersionRequest);
  return addDeviceRow();
}

}  // namespace vok::jobs
