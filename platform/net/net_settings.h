#pragma once
// The settings the running copies' network reads (the close-down secret, the listen
// address), through a reader the program installs at start-up: the platform does not
// know where the system keeps its settings. Without a reader nothing can be read, so
// nothing is signed or accepted and copies listen on the loopback address.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vok::net {

using SettingReader = std::function<std::optional<std::string>(std::string_view name)>;

void setSettingReader(SettingReader reader);
// The setting's value; nullopt when it cannot be read.
std::optional<std::string> readSetting(std::string_view name);

}  // namespace vok::net
