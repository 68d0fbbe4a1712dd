#include "desktop/windows/desktop_windows.h"

#include "desktop/windows/kit_rights.h"
#include "desktop/windows/kit_windows.h"
#include "platform/net/net_settings.h"
#include "platform/security/login_kit.h"
#include "platform/security/secwin_api.h"
#include "platform/ui/operator_activity.h"
#include "platform/ui/refresh_notifier.h"
#include "services/settings/settings_access.h"
#include "services/users/system_users.h"

namespace vok::desktop {

namespace {
RuntimeKitDialogs kitWindows;
KitRightsProvider kitRights;
}  // namespace

void installDesktopWindows() {
  security::setKitDialogs(&kitWindows);
  ui::setRightsProvider(&kitRights);
  // While the operator works, the login stays alive even when no window checks rights.
  ui::setOperatorActivityListener([] { security::keepAlive(security::appLoginHandle()); });
  users::setRefreshSender([](std::string_view list) { ThisNetRefresh.send(list); });
  // The running copies read their secret and listen address from the system's settings.
  net::setSettingReader(&services::readSystableValue);
}

void uninstallDesktopWindows() {
  security::setKitDialogs(nullptr);
  ui::setRightsProvider(nullptr);
  ui::setOperatorActivityListener(nullptr);
  users::setRefreshSender(nullptr);
  net::setSettingReader(nullptr);
}

}  // namespace vok::desktop
