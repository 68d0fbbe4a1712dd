#pragma once
// The operator form of the login kit's operator list (administrators only: the kit
// refuses everyone else), and the window that sets a new password for an operator.
#include <cstdint>
#include <string>

#include "platform/security/operator_store.h"
#include "platform/security/session_store.h"

namespace vok::desktop {

// "Login User": adds an operator (existing null, with password and confirmation) or
// changes one. True when the kit stored it.
bool operatorForm(security::LoginHandle handle, const security::Operator* existing);

// "Set Password": a new password for the operator `id`; true when the kit stored it.
bool passwordResetWindow(security::LoginHandle handle, std::uint32_t id, const std::string& login);

}  // namespace vok::desktop
