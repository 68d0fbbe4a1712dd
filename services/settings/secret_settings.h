#pragma once
// Settings that hold secrets: the remote close-down secret, the FTP and SMTP passwords
// and any other setting whose name says "password" or "secret" (any case). Their values
// are never shown in a list or form (a fixed mask stands in the list, a password entry
// in the form), never found by searching values, and never logged.
#include <span>
#include <string_view>

namespace vok::services {

// What a list shows in place of a secret value.
inline constexpr std::string_view kSecretMask = "********";

bool isSecretSettingName(std::string_view name);
// The words that make a name secret, for searches that must leave secrets out.
std::span<const std::string_view> secretNameWords();

}  // namespace vok::services
