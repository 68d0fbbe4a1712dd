#pragma once
// The window runtime's rights come from the login kit: a protected window's mask is the
// kit's answer (ds_Allowed) for the program's login, and Ctrl+F8 opens the kit's rights
// editor (ds_SetAccess). Without a login nobody holds any right; an expired login shows
// the lock screen first (liveAppLoginHandle).
#include <cstdint>
#include <string_view>

#include "platform/ui/rights.h"

namespace vok::desktop {

class KitRightsProvider final : public ui::RightsProvider {
 public:
  std::uint32_t allowed(std::string_view procedure) override;
  void editRights(std::string_view procedure, std::string_view rightNames) override;
};

// The check every protected desktop window makes before it opens: true when the
// program's login holds "Access" on `procedure`; otherwise the kit's message
// "AccessRestricted" is shown and GLOBALRESPONSE is set to cancelled.
bool kitAccess(std::string_view procedure);

}  // namespace vok::desktop
