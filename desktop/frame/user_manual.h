#pragma once
// The "User Manual" item: the help file "VokManual.chm", opened with the desktop's
// document opener (never through a shell) and only when the file is there.
#include <filesystem>

namespace vok::desktop {

inline constexpr const char* kManualFile = "VokManual.chm";
inline constexpr const char* kManualSection = "Help";  // desktop INI: where an installation may
inline constexpr const char* kManualKey = "Manual";    // keep the manual elsewhere

// The INI value when set, else "VokManual.chm" in the current directory.
std::filesystem::path userManualPath();

// Opens the manual; false (and nothing started) when the file is missing.
bool openUserManual();

}  // namespace vok::desktop
