#pragma once
// The database connection of a background program: the ODBC connection string in
// $VOK_DB_CONNECTION (kept off the command line), else the program's ini file as the
// desktop reads it (with `initialiseApp` its full start-up settings, which may also say
// the system is halted). `tell` gets the reason when there is no connection.
#include <functional>
#include <string>

namespace vok::services {

bool connectServiceDatabase(const std::function<void(const std::string&)>& tell, bool initialiseApp = false);

}  // namespace vok::services
