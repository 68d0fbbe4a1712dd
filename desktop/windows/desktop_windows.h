#pragma once
// The desktop shell's windows and hooks, for the frame and the program start-up.
//
//   installDesktopWindows()   once at start-up: the login kit's windows, the kit's
//                             rights for every protected window, the operator's
//                             activity keeping the login alive, and the system users'
//                             refresh lists into the refresh broadcast
//   RefreshRelay              the frame starts it with ThisNetRefresh (service
//                             "NetRefreshvok") and stops it on closing
//   RemoteCloseDown           the frame's close-down server (service "NetCloseAppvok")
//                             with its warning and close-down windows
//   CloseApp, SystemHaltScreen, BROWSESYSUSER, RUNTIMEFILEMANAGER: menu procedures
#include "desktop/windows/close_app_window.h"
#include "desktop/windows/file_manager_window.h"
#include "desktop/windows/refresh_relay.h"
#include "desktop/windows/remote_close_down.h"
#include "desktop/windows/system_halt_window.h"
#include "desktop/windows/sysuser_windows.h"

namespace vok::desktop {

void installDesktopWindows();
// Puts the runtime's defaults back (tests, and the end of the program).
void uninstallDesktopWindows();

}  // namespace vok::desktop
