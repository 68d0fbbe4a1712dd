#pragma once
// The login kit's rights editor (Ctrl+F8 in a protected window; administrators only):
// the procedure's right names as tick boxes, every operator in a list; choosing an
// operator shows that operator's rights, ticking changes them, and OK saves every
// operator's mask in one transaction.
#include <string_view>

#include "platform/security/session_store.h"

namespace vok::desktop {

void rightsEditorWindow(security::LoginHandle handle, std::string_view procedure,
                        std::string_view rightNames);

}  // namespace vok::desktop
