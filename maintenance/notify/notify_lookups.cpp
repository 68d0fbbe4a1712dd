// Client and service look-ups of the notification forms.
#include "maintenance/notify/notify_lookups.h"

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/service.h"
#include "services/windows/look_up_tables.h"

namespace vok::maint::notify {

bool isClient(const std::string& code) {
  // A blank code returns before the table is opened, and a failed open returns before the close
  // below, so opens and closes stay paired.
  if (code.empty() || ACCESS_CUSTFILE.open() != 0) return false;
  // The key field is overwritten even when no client is found.
  CUSTFILE.CLIENT_CODE = std::string_view(code);
  const bool found = ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) == 0;
  ACCESS_CUSTFILE.close();
  return found;
}

bool chooseClient(std::string& code) {
  ui::LookUpTable clients = svc::clientLookUp();
  clients.required = true;
  // Anything but a cancelled selection counts as chosen.
  return ui::lookUpCode(clients, code) != ui::LookUpResult::Cancelled;
}

bool chooseService(std::string& code) {
  return ui::lookUpCode(svc::serviceLookUp(), code) != ui::LookUpResult::Cancelled;
}

}  // namespace vok::maint::notify
