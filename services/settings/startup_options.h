#pragma once
// Start-up of a program that shows the option-dependent screens: the halt flag from
// "VOK.INI", the database connection, and the options loaded into the `GLO.` flags.

#include <string>

namespace vok::services {

// Where the halt flag is kept: "VOK.INI" in the current directory.
std::string haltIniPath();

}  // namespace vok::services

// Reads "SystemHalt" (section "Global") into `GLO.SYSTEMHALT` and stops there when it is
// 'Y'. Otherwise connects (CONNECTTOMYSQL) and, when a connection string was built,
// loads the fifteen options into their `GLO.` flags, upper-cased; an empty
// "Warehouse Invoice Option" becomes "COMBINED", in memory and in `CONFIG`.
void INITIALISEAPP();
