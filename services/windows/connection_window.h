#pragma once
// The "Connect to MySQL database" window of `CONNECTTOMYSQL` (procedure `ConnectToMySQL`):
// the connection settings of "varno.ini" shown and edited; Connect answers with them,
// Cancel without. The password is never shown: its entry displays a fixed mask.
#include "services/settings/connection_string.h"

namespace vok::windows {

// The ODBC driver choices of the window: caption and the driver name it stands for.
struct DriverChoice {
  const char* caption;
  const char* driver;
};
inline constexpr DriverChoice kDriverChoices[] = {
    {"MyODBC 2", "MySQL"}, {"MyODBC 3", "MySQL ODBC 3.51 Driver"}, {"MyODBC 5", "MySQL ODBC 5.1 Driver"}};

// What the password entry shows while a password is held.
inline constexpr const char* kPasswordMask = "********";

// Runs the window on `settings`; true for Connect (settings as entered), false for Cancel.
bool ConnectToMySQL(services::ConnectionSettings& settings);

}  // namespace vok::windows
