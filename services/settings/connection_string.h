#pragma once
// The ODBC connection string of the system's database, built from the connection
// settings kept in "varno.ini".
#include <string>
#include <string_view>

namespace vok::services {

struct ConnectionSettings {
  std::string server;  // host name, or the path of the server's socket when it begins with "/"
  std::string socket;  // the server's socket, when the host is reached through one
  std::string databaseName;
  std::string userName;
  std::string password;
  bool rememberPassword = false;
  bool autoLogon = false;
  std::string driver;  // a registered ODBC driver name or the path of a driver library

  // Driver, server (or socket), database name, user name and password all given.
  bool complete() const;
};

// One value as ODBC reads it: as it is when plain, else between braces with every "}"
// doubled, so that ";", "{", "}" and "=" inside a value cannot end or break it.
std::string odbcValue(std::string_view value, bool alwaysBraced = false);

// "driver=...;server=...;user=...;password=...;database=...;", each value with its
// trailing blanks cut and quoted by odbcValue (the password always braced). A server
// beginning with "/" is a socket path and goes in as "socket=" instead; a separate
// socket follows the server. The string holds the password: never log or show it.
std::string buildConnectionString(const ConnectionSettings& settings);

}  // namespace vok::services
