#pragma once
// Window positions and sizes kept in the INI object (vok::currentIni()) in a
// section named after the procedure: keys XPos, YPos, Width, Height.
#include <string_view>

namespace vok::ui {

class Window;

// Sets the window's position and size from the INI object; false when none is kept.
bool restorePosition(std::string_view procedure, Window& window);
void storePosition(std::string_view procedure, const Window& window);

}  // namespace vok::ui
