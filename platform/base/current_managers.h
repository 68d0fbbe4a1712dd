#pragma once
// The error and INI managers the program's code reports and keeps settings through:
// the libraries' own until a program hands over its own at start-up. Window runtime,
// table access and business code all ask here, so none of them needs the others.
#include <filesystem>

namespace vok {

class ErrorManager;
class IniFile;

ErrorManager& currentErrors();
IniFile& currentIni();
ErrorManager& libraryErrors();  // LOCALERRORS
IniFile& libraryIni();          // LOCALINIMGR

// Makes the given managers current; a null one leaves the current one as it is.
void setCurrentManagers(ErrorManager* errors, IniFile* ini);

// Where the desktop's own INI file lives ("c:\temp\voksql.ini" on the original
// machines): $VOK_DESKTOP_INI, else voksql.ini in the system's temporary folder.
std::filesystem::path desktopIniPath();

}  // namespace vok
