/*
 * Checks a typed client, service, town or address code against its table and falls back to a
 * selection window. Each look-up trims the entry, answers true when it is blank or found, and
 * otherwise goes through selected(); the chosen row is then read from the table's global buffer
 * and its key copied into the entry. The entry changes only on that last step, so a false answer
 * leaves the typed value in place.
 */
#include "jobs/booking/windows/job_lookups.h"

#include "dictionary/reads/service.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/pudeladdr.h"
#include "jobs/booking/field_events.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "services/windows/selection_windows.h"

namespace vok::booking {

namespace {

// Both calls answer 0 on success, so a query that fails counts as not found, just like one without
// rows.
bool found(table::FileAccess& access, const char* sql, std::vector<db::Param> params) {
  return access.sendSql(sql, std::move(params)) == 0 && access.nextRow() == 0;
}

// Runs a selection window with the select request; true when a row was chosen.
template <typename F>
bool selected(bool viewing, F&& window) {
  if (viewing) return false;
  GLOBALREQUEST = ui::request::Select;
  window();
  return GLOBALRESPONSE == ui::response::Completed;
}

}  // namespace

bool lookUpClient(bool viewing) {
  const std::string code = INV.CLIENT_CODE.clip();
  // The fetch stands before the blank test, so it runs for an empty code too; the other look-ups
  // skip their read then.
  if (fetchClient(code) || code.empty()) return true;
  if (!selected(viewing, [&] { SELECTCUSTFILE_SQL(code); })) return false;
  INV.CLIENT_CODE = CUSTFILE.CLIENT_CODE.view();
  return true;
}

bool lookUpService(bool viewing) {
  const std::string code = INV.SERVICE.clip();
  if (code.empty() || dict::readRow(SERVICE, code)) return true;
  if (!selected(viewing, [&] { SELECTSERVICE_SQL(code); })) return false;
  INV.SERVICE = SERVICE.SERVICE.view();
  return true;
}

bool lookUpTown(bool pickup, bool viewing) {
  auto& town = pickup ? INV.FR_LOC : INV.TO_LOC;
  const std::string name = town.clip();
  if (name.empty() || found(ACCESS_LOCFILE, "SELECT * FROM locfile WHERE LOC = ?", {name})) return true;
  if (!selected(viewing, [&] { SELECTLOCFILE_SQL(name); })) return false;
  town = LOCFILE.LOC.view();
  return true;
}

bool lookUpAddressCode(std::string& code, bool viewing) {
  const std::string typed = clip(code);
  if (typed.empty() ||
      found(ACCESS_PUDELADDR,
            "SELECT * FROM pudeladdr WHERE CODE = ? AND (CLIENT_CODE = ? OR CLIENT_CODE = '')",
            {typed, INV.CLIENT_CODE.clip()}))
    return true;
  if (!selected(viewing, [&] { SELECTPUDELADDR_SQL(INV.CLIENT_CODE.view(), typed); })) return false;
  code = PUDELADDR.CODE.clip();
  return true;
}

}  // namespace vok::booking
