#pragma once
// Who a background program is to the operating system: the name of its systemd unit
// (and of its lock file), the name shown for it, its description, the database unit it
// starts after, and how its tray icon looks when it runs by hand on a display.
#include <string>

namespace vok::service {

struct ServiceIdentity {
  std::string name;         // unit and lock file name, without ".service"
  std::string displayName;  // shown in messages
  std::string description;  // the unit's Description=
  std::string databaseUnit = "mariadb.service";
  std::string trayText;  // the tray icon's tooltip; blank: the program's file name
  // The tray icon's picture: a file of that name beside the program (or in its
  // $VOK_SERVICE_HOME); without one the desktop's standard computer icon.
  std::string trayIcon;
  // Units it starts after and wants besides the database's (the front after the portals).
  std::string afterUnits;
  // It listens on ports below 1024 (80, 443) without being root: the unit grants that
  // one capability.
  bool bindsLowPorts = false;
};

}  // namespace vok::service
