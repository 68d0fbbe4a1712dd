/*
 * Passes the window runtime's questions about rights to the login kit, asking for the live login
 * on each call and keeping no answer.
 */
#include "desktop/windows/kit_rights.h"

#include "platform/security/secwin_api.h"
#include "platform/ui/request.h"

namespace vok::desktop {

std::uint32_t KitRightsProvider::allowed(std::string_view procedure) {
  return ds_Allowed(security::liveAppLoginHandle(), procedure);
}

void KitRightsProvider::editRights(std::string_view procedure, std::string_view rightNames) {
  ds_SetAccess(security::liveAppLoginHandle(), procedure, rightNames);
}

bool kitAccess(std::string_view procedure) {
  // Only the "Access" bit counts; other rights held without it do not open the window.
  if (ds_Allowed(security::liveAppLoginHandle(), procedure) & ui::kAccessRight) return true;
  ds_SecwinMessage("AccessRestricted");
  GLOBALRESPONSE = ui::response::Cancelled;
  return false;
}

}  // namespace vok::desktop
