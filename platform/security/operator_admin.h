#pragma once
// Operator maintenance (the back end of the kit's operator list): only an active
// administrator's live login may list, add, change, delete operators or set a new
// password for one. The last active administrator cannot be taken away, so the company
// never locks itself out.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/security/kit_status.h"
#include "platform/security/operator_store.h"
#include "platform/security/session_store.h"

namespace vok::security {

// Operators without their password hashes; empty unless the caller is an administrator.
std::vector<Operator> listOperators(LoginHandle handle);

KitStatus addOperator(LoginHandle handle, const OperatorDetails& details, std::string_view password,
                      std::uint32_t* newId = nullptr);
KitStatus changeOperator(LoginHandle handle, std::uint32_t id, const OperatorDetails& details);
KitStatus deleteOperator(LoginHandle handle, std::uint32_t id);
KitStatus resetPassword(LoginHandle handle, std::uint32_t id, std::string_view newPassword);

}  // namespace vok::security
