#pragma once
// Rights per procedure: each protected procedure names up to 32 rights (the first
// "Access") and each operator holds a mask per procedure; an administrator holds every
// right. Every question checks the login first: no live, unlocked login, no rights.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/security/kit_status.h"
#include "platform/security/right_names.h"
#include "platform/security/session_store.h"

namespace vok::security {

// The operator's mask on `procedure` (ds_Allowed); 0 without a live login.
std::uint32_t allowedMask(LoginHandle handle, std::string_view procedure);

// True when the operator holds the right named `right` on `procedure`, placed by the
// procedure's declared right names (or by `rightNames` when given).
bool hasRight(LoginHandle handle, std::string_view procedure, std::string_view right,
              std::string_view rightNames = {});

// Records the right names a procedure uses, for the rights editor (any live login may
// do so: the names come from the program, not from the operator).
KitStatus declareRights(LoginHandle handle, std::string_view procedure, std::string_view rightNames);
// The declared names of `procedure` ("Access" and 31 empty names when none).
std::string declaredRightNames(std::string_view procedure);

// Sets an operator's mask on a procedure; administrators only.
KitStatus setRights(LoginHandle handle, std::uint32_t operatorId, std::string_view procedure,
                    std::uint32_t mask);

// Procedure names are cut to 64 characters and compared without case.
inline constexpr std::size_t kMaxProcedureName = 64;

}  // namespace vok::security
