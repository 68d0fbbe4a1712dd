#pragma once
// RUNTIMEFILEMANAGER (window procedure RuntimeFileManager), the window "File Manager":
// every declared table with its record count; the operator tags tables and gets their
// information, creates the missing ones from the dictionary or packs them. It can
// create and pack tables, so it asks for rights of its own on "RuntimeFileManager":
// "Access" to open it, "Create" and "Pack" for those two buttons.
void RUNTIMEFILEMANAGER();

namespace vok::desktop {

// The desktop INI value naming a damaged local file; when it is set the file maintenance
// window opens before anything else.
inline constexpr const char* kBadFileSection = "FileConversion";
inline constexpr const char* kBadFileKey = "BadFile";

}  // namespace vok::desktop
inline void RuntimeFileManager() { RUNTIMEFILEMANAGER(); }
