#pragma once
// Who a background program is to the operating system: the name of its systemd unit
// (and of its lock file), the name shown for it, its description, and the database unit
// it starts after.
#include <string>

namespace vok::service {

struct ServiceIdentity {
  std::string name;         // unit and lock file name, without ".service"
  std::string displayName;  // shown in messages
  std::string description;  // the unit's Description=
  std::string databaseUnit = "mariadb.service";
};

}  // namespace vok::service
