#include "maintenance/places/place_lookups.h"

#include <functional>
#include <vector>

#include "dictionary/tables/branches.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/locfile.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "services/windows/selection_windows.h"

namespace vok::places {

namespace {

// True when `sql` finds a row; the table is opened for the look-up when it is not.
bool found(table::FileAccess& access, const char* sql, const std::string& value) {
  const bool opened = !access.isOpen();
  if (opened && access.open() != table::level::Benign) return false;
  const bool hit =
      access.sendSql(sql, {value}) == table::level::Benign && access.nextRow() == table::level::Benign;
  if (opened) access.close();
  return hit;
}

bool chosen(const std::function<void()>& window) {
  GLOBALREQUEST = ui::request::Select;
  window();
  return GLOBALRESPONSE == ui::response::Completed;
}

bool lookUp(std::string& value, table::FileAccess& access, const char* sql,
            const std::function<void()>& select, const std::function<std::string()>& choice) {
  const std::string typed = clip(value);
  if (typed.empty()) return true;
  if (found(access, sql, typed)) return true;
  if (!chosen(select)) return false;
  value = choice();
  return true;
}

}  // namespace

bool lookUpLocation(std::string& name) {
  const std::string typed = clip(name);
  return lookUp(
      name, ACCESS_LOCFILE, "SELECT * FROM locfile WHERE LOC = ?", [&] { SELECTLOCFILE_SQL(typed); },
      [] { return clip(LOCFILE.LOC.view()); });
}

bool lookUpClient(std::string& code) {
  const std::string typed = clip(code);
  return lookUp(
      code, ACCESS_CUSTFILE, "SELECT * FROM custfile WHERE CLIENT_CODE = ?",
      [&] { SELECTCUSTFILE_SQL(typed); }, [] { return clip(CUSTFILE.CLIENT_CODE.view()); });
}

bool lookUpBranch(std::string& code) {
  const std::string typed = clip(code);
  return lookUp(
      code, ACCESS_BRANCHES, "SELECT * FROM branches WHERE BRANCH = ?", [&] { SELECTBRANCH(typed); },
      [] { return clip(BRANCHES.BRANCH.view()); });
}

void toCapitals(ui::Window& w, ui::Control& c) {
  const std::string shown = upper(c.value);
  if (shown != c.value) w.setValue(c, shown);
}

}  // namespace vok::places
