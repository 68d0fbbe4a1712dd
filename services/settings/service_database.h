#pragma once
// The database connection of a background program: the ODBC connection string in
// $VOK_DB_CONNECTION (kept off the command line), else the program's ini file as the
// desktop reads it (with `initialiseApp` its full start-up settings, which may also say
// the system is halted). `tell` gets the reason when there is no connection.
#include <functional>
#include <string>

namespace vok::services {

bool connectServiceDatabase(const std::function<void(const std::string&)>& tell, bool initialiseApp = false);

// A background program's libraries: the connection above, then the shared library
// (VOKGLOB_INIT); false, after `tell`, when there is no connection. Stopped again
// (VOKGLOB_KILL) by stopServiceLibraries.
bool startServiceLibraries(const std::function<void(const std::string&)>& tell, bool initialiseApp = false);
void stopServiceLibraries();

}  // namespace vok::services
