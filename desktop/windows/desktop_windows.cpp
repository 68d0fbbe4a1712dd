#include "desktop/windows/desktop_windows.h"

#include "desktop/windows/kit_rights.h"
#include "desktop/windows/kit_windows.h"
#include "platform/ui/refresh_notifier.h"
#include "services/users/system_users.h"

namespace vok::desktop {

namespace {
RuntimeKitDialogs kitWindows;
KitRightsProvider kitRights;
}  // namespace

void installDesktopWindows() {
  security::setKitDialogs(&kitWindows);
  ui::setRightsProvider(&kitRights);
  users::setRefreshSender([](std::string_view list) { ThisNetRefresh.send(list); });
}

void uninstallDesktopWindows() {
  security::setKitDialogs(nullptr);
  ui::setRightsProvider(nullptr);
  users::setRefreshSender(nullptr);
}

}  // namespace vok::desktop
