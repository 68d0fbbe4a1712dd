#pragma once
// Where the running copies listen for each other. By default on the loopback address
// only, so that nothing outside the machine can reach them; the SYSTABLE setting
// "Running Copies Listen Address" names another (one numeric IPv4 address of the
// machine, or "0.0.0.0" for every interface) when copies on other machines must meet.
#include <string>

#include "platform/net/net_refresh.h"

namespace vok::net {

inline constexpr const char* kListenAddressSetting = "Running Copies Listen Address";
inline constexpr const char* kLoopbackAddress = "127.0.0.1";

// The listen options the setting asks for (loopback when it is empty, unreadable or not
// an IPv4 address; the last two are logged).
ListenOptions listenOptionsFromSettings();

// The address a copy gives the others: the advertised host when set, else the bound
// address when it is one address, else the machine's name.
std::string advertisedHostOf(const ListenOptions& options);

}  // namespace vok::net
