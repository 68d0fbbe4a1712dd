#pragma once
// Window positions and sizes kept in a section named after the procedure: keys XPos,
// YPos, Width, Height. They go to the operator's own positions file once the program
// names one (keepPositionsIn), else to the INI object (vok::currentIni()).
#include <filesystem>
#include <string_view>

namespace vok::ui {

class Window;

// Sets the window's position and size from the kept values; false when none is kept.
bool restorePosition(std::string_view procedure, Window& window);
void storePosition(std::string_view procedure, const Window& window);

// From now on positions are kept in the file at `path` (its folders made when first
// written); an empty path goes back to the INI object.
void keepPositionsIn(const std::filesystem::path& path);

// Where a desktop keeps one operator's window positions for one company, so that
// operators sharing a machine, and one operator's companies, each keep their own:
// $XDG_CONFIG_HOME (else ~/.config)/vok/positions/<company>/<operator>.ini, or beside a
// desktop INI file named by VOK_DESKTOP_INI ("/x/voksql.ini": /x/voksql-positions/...).
// Characters other than letters, digits, '-' and '_' in the two names become '_'.
std::filesystem::path operatorPositionsFile(std::string_view company, std::string_view login);

}  // namespace vok::ui
