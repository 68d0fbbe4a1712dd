#include "maintenance/rates/rate_lookups.h"

#include "dictionary/tables/locfile.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/service.h"
#include "platform/base/text_util.h"
#include "platform/db/param.h"
#include "platform/ui/request.h"
#include "services/windows/selection_windows.h"

namespace vok::maintenance {

namespace {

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
  if (typed.empty() ||
      found(ACCESS_RATEDATES, "SELECT * FROM ratedates WHERE RATE_DATE = ?", {typed.toSql()}))
    return LookUp::Kept;
  return select(viewing, [] { SELECTRATEDATES(); });
}

LookUp lookUpService(const std::string& typed, bool viewing) {
  const std::string code = clip(typed);
  if (code.empty() || found(ACCESS_SERVICE, "SELECT * FROM service WHERE SERVICE = ?", {code}))
    return LookUp::Kept;
  return select(viewing, [&] { SELECTSERVICE_SQL(code); });
}

LookUp lookUpLocation(const std::string& typed, bool viewing) {
  const std::string name = clip(typed);
  if (name.empty() || found(ACCESS_LOCFILE, "SELECT * FROM locfile WHERE LOC = ?", {name}))
    return LookUp::Kept;
  return select(viewing, [&] { SELECTLOCFILE_SQL(name); });
}

Date newestRateDate() {
  if (found(ACCESS_RATEDATES, "SELECT * FROM ratedates ORDER BY RATE_DATE DESC LIMIT 1", {}))
    return RATEDATES.RATE_DATE;
  return Date();
}

}  // namespace vok::maintenance
