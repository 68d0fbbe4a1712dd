// Client and service look-ups of the notification forms.
#include "maintenance/notify/notify_lookups.h"

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/service.h"
#include "platform/ui/request.h"
#include "services/windows/selection_windows.h"

using namespace vok::ui;

namespace vok::maint::notify {

bool isClient(const std::string& code) {
  if (code.empty() || ACCESS_CUSTFILE.open() != 0) return false;
  CUSTFILE.CLIENT_CODE = std::string_view(code);
  const bool found = ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY) == 0;
  ACCESS_CUSTFILE.close();
  return found;
}

bool isService(const std::string& code) {
  if (code.empty() || ACCESS_SERVICE.open() != 0) return false;
  SERVICE.SERVICE = std::string_view(code);
  const bool found = ACCESS_SERVICE.tryFetch(SERVICE.BY_SERVICE) == 0;
  ACCESS_SERVICE.close();
  return found;
}

bool chooseClient(std::string& code) {
  if (isClient(code)) return true;
  GLOBALREQUEST = request::Select;
  SELECTCUSTFILE_SQL(code);
  if (GLOBALRESPONSE != response::Completed) return false;
  code = CUSTFILE.CLIENT_CODE.clip();
  return true;
}

bool chooseService(std::string& code) {
  if (isService(code)) return true;
  GLOBALREQUEST = request::Select;
  SELECTSERVICE_SQL(code);
  if (GLOBALRESPONSE != response::Completed) return false;
  code = SERVICE.SERVICE.clip();
  return true;
}

}  // namespace vok::maint::notify
