/*
 * Settles what a rate form does with a typed rate date, service or location. Dates are read here
 * and fall back to select, which opens the window and turns its response into a result; codes go
 * to the shared lookUpCode. Picks come back through the table buffers, not through the return
 * value.
 */
#include "maintenance/rates/rate_lookups.h"

#include "dictionary/reads/ratedates.h"
#include "dictionary/tables/ratedates.h"
#include "platform/base/text_util.h"
#include "platform/db/param.h"
#include "platform/ui/request.h"
#include "services/windows/look_up_tables.h"
#include "services/windows/selection_windows.h"

namespace vok::maintenance {

namespace {

// False for a failed statement as well as for an empty result; on true the row read is in the
// table's buffer.
bool found(table::FileAccess& access, const char* sql, std::vector<db::Param> params) {
  return access.sendSql(sql, std::move(params)) == 0 && access.nextRow() == 0;
}

template <typename F>
LookUp select(bool viewing, F&& window) {
  if (viewing) return LookUp::Cancelled;
  GLOBALREQUEST = ui::request::Select;
  window();
  return GLOBALRESPONSE == ui::response::Completed ? LookUp::Chosen : LookUp::Cancelled;
}

}  // namespace

LookUp lookUpRateDate(Date typed, bool viewing) {
  if (typed.empty() || dict::readRow(RATEDATES, typed).found) return LookUp::Kept;
  return select(viewing, [] { SELECTRATEDATES(); });
}

LookUp lookUpService(const std::string& typed, bool viewing) {
  std::string code = typed;
  return ui::lookUpCode(svc::serviceLookUp(), code, viewing);
}

LookUp lookUpLocation(const std::string& typed, bool viewing) {
  std::string name = typed;
  return ui::lookUpCode(svc::locationLookUp(), name, viewing);
}

Date newestRateDate() {
  if (found(ACCESS_RATEDATES, "SELECT * FROM ratedates ORDER BY RATE_DATE DESC LIMIT 1", {}))
    return RATEDATES.RATE_DATE;
  return Date();
}

}  // namespace vok::maintenance
