#pragma once
// Changing one SYSUSER row (the form "System User"): only the e-mail address and the
// branch change, only for an operator holding "Change" on the window, and the branch
// must be blank or one of BRANCHES. A saved change sends "|SYSUSER|BRANCHES|".
#include <cstdint>
#include <string_view>

#include "platform/security/kit_status.h"
#include "platform/security/session_store.h"

namespace vok::users {

security::KitStatus changeSystemUser(security::LoginHandle handle, std::uint32_t recId,
                                     std::string_view email, std::string_view branch);

}  // namespace vok::users
