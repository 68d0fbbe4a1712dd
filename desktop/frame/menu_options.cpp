/*
 * Turns the start-up globals into a set of switches and uses them to hide marked items; a separate
 * pass disables items whose procedure is not registered. Both passes change the menu in place and
 * set different flags, so neither undoes the other.
 */
#include "desktop/frame/menu_options.h"

#include <algorithm>

#include "desktop/frame/main_menu.h"
#include "dictionary/library/glo.h"
#include "platform/base/text_util.h"
#include "platform/ui/frame_menu.h"
#include "platform/ui/procedure_registry.h"

namespace vok::desktop {

MenuOptions menuOptionsFromGlobals() {
  MenuOptions o;
  // The whole 10-character value is compared, so "ZENTA2" is the standard edition.
  o.siteEdition = clip(GLO.SYSTEM_VERSION.view()) == "ZENTA";
  o.mdt = GLO.MDT_SYSTEM == "Y";
  o.myob = GLO.MYOB_INV_DUMP == "Y";
  o.warehouse = clip(GLO.WH_INTERFACE.view()) == "Y";
  return o;
}

void hideByOptions(ui::FrameMenu& menu, const MenuOptions& o) {
  for (ui::MenuItem& item : menu.items()) {
    const std::string& m = item.mark;
    // An item whose mark matches none of these clauses, such as one without a mark, is left as it
    // is.
    bool hide = (m == mark::Mdt && !o.mdt) || (m == mark::Myob && !o.myob) ||
                (m == mark::Warehouse && !o.warehouse) || (m == mark::StandardOnly && o.siteEdition) ||
                (m == mark::ZentaOnly && !o.siteEdition);
    if (hide) item.hidden = true;
  }
}

std::vector<std::string> disableMissingProcedures(ui::FrameMenu& menu) {
  std::vector<std::string> missing;
  for (ui::MenuItem& item : menu.items()) {
    if (item.procedure.empty() || item.runOn == ui::RunOn::Standard) continue;
    // Only a leading "ds_" counts: "ds_LockScreen" is passed over and stays enabled without a
    // registry entry.
    if (item.procedure.rfind("ds_", 0) == 0) continue;  // the login kit's own operations
    if (ui::hasProcedure(item.procedure)) continue;
    item.disabled = true;
    if (std::find(missing.begin(), missing.end(), item.procedure) == missing.end())
      missing.push_back(item.procedure);
  }
  return missing;
}

}  // namespace vok::desktop
