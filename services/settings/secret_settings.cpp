/*
 * Tells by substring whether a setting's name marks its value as secret, and hands out the same
 * word list for searches.
 */
#include "services/settings/secret_settings.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vok::services {

namespace {
// Keep entries in lower case: only the name is lowered, so "FTP Password" is found as "ftp
// password".
constexpr std::string_view kSecretWords[] = {"password", "passwd", "secret"};
}

std::span<const std::string_view> secretNameWords() { return kSecretWords; }

bool isSecretSettingName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view word : kSecretWords)
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace vok::services
