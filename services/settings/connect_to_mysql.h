#pragma once
// Filling `GLO.DBOWNER` (and every thread's default connection) from the connection
// settings in "varno.ini" in the current directory, section "vok".
#include <functional>
#include <string>

#include "services/settings/connection_string.h"

namespace vok {
class IniFile;
}

namespace vok::services {

// Where the connection settings are kept: "varno.ini" in the current directory.
std::string connectionIniPath();

ConnectionSettings readConnectionSettings(const IniFile& ini);

// Saves the settings as Connect does: the password only when it is to be remembered
// (else the key is written empty). The file is kept readable by its owner only.
void writeConnectionSettings(IniFile& ini, const ConnectionSettings& settings);

// Asks the operator for the connection settings, starting from those read. Answers true
// for Connect (with the settings as entered) and false for Cancel. The window layer
// plugs its "Connect to MySQL database" window in here; without one nothing is asked.
using ConnectionPrompt = std::function<bool(ConnectionSettings&)>;
ConnectionPrompt setConnectionPrompt(ConnectionPrompt prompt);

// The connection string last made the default (the full text, which `GLO.DBOWNER`
// may have had to cut at 255 characters). Holds the password: never log or show it.
std::string currentConnectionString();

}  // namespace vok::services

// Makes `GLO.DBOWNER` blank, then fills it from "varno.ini": silently when "AutoLogon" is
// set and the connection settings are complete, otherwise through the connection prompt,
// whose Connect saves the settings back. A string built also becomes every thread's
// default connection. No connection is tried here.
void CONNECTTOMYSQL();
