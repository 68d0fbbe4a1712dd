/*
 * Turns one stored setting into listen options and picks the host a copy publishes, staying on
 * loopback whenever the setting gives no usable IPv4 address.
 */
#include "platform/net/listen_address.h"

#include <arpa/inet.h>

#include "platform/base/text_util.h"
#include "platform/net/net_log.h"
#include "platform/net/net_settings.h"
#include "platform/security/session_store.h"

namespace vok::net {

namespace {
bool isIpv4(const std::string& text) {
  // inet_pton accepts only full dotted-quad text, so a host name or a short form such as "127.1"
  // is refused.
  in_addr a{};
  return ::inet_pton(AF_INET, text.c_str(), &a) == 1;
}
}  // namespace

ListenOptions listenOptionsFromSettings() {
  ListenOptions o;
  o.bindAddress = kLoopbackAddress;
  auto value = readSetting(kListenAddressSetting);
  if (!value) {
    netLog(std::string("cannot read \"") + kListenAddressSetting + "\"; listening on the loopback address");
    return o;
  }
  std::string address = clip(*value);
  if (address.empty()) return o;
  if (!isIpv4(address)) {
    netLog(std::string("\"") + kListenAddressSetting +
           "\" is not an IPv4 address; listening on the loopback address");
    return o;
  }
  o.bindAddress = address;
  return o;
}

std::string advertisedHostOf(const ListenOptions& options) {
  if (!options.advertisedHost.empty()) return options.advertisedHost;
  if (options.bindAddress != "0.0.0.0" && !options.bindAddress.empty()) return options.bindAddress;
  return security::hostName();
}

}  // namespace vok::net
