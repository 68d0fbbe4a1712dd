#pragma once
// The utilities program's editors of the system parameters and the configuration
// options (the counters' editor is the desktop's, services/windows/settings_windows.h):
//   - `BrowseSYSTABLE` ("System Parameters (SYSTABLE)"): the parameters in name order,
//     limited to the names that start with the text of "Display Parameters starting
//     with"; its form is the shared `UpdateSYSTABLE`. Rights "Access|Update" under
//     "BrowseSYSTABLE": without the second the add, change and delete buttons are hidden
//     and no request opens the form.
//   - `BrowseCONFIG` ("CONFIG Table") with its form `UpdateCONFIG` ("Update the CONFIG
//     File"), searchable by name. It holds passwords too, so it asks for the same
//     rights under "BrowseCONFIG".
// A secret setting (an FTP or SMTP password and the like, secret_settings.h) shows a
// mask in the lists and a password entry in the forms, and is never logged.
#include <string>
#include <utility>

namespace vok::utilities {

// The bounds of the names that start with `prefix`: the prefix without trailing blanks,
// and the prefix followed by 'z' up to 30 characters.
std::pair<std::string, std::string> prefixRange(std::string_view prefix);

void BrowseSYSTABLE();
void BrowseCONFIG();
void UpdateCONFIG();

}  // namespace vok::utilities
