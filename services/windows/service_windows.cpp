/*
 * Registers two window procedures as callbacks, so that the settings and mail services can open
 * them without including them.
 */
#include "services/windows/service_windows.h"

#include "services/mail/email_send.h"
#include "services/settings/connect_to_mysql.h"
#include "services/windows/connection_window.h"
#include "services/windows/email_windows.h"

namespace vok::windows {

void installServiceWindows() {
  services::setConnectionPrompt(ConnectToMySQL);
  mail::setSendWindow(Email_Send);
}

}  // namespace vok::windows
