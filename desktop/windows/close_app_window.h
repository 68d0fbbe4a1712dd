#pragma once
// CloseApp, the window "Close Application": lists the running desktop copies and warns
// the operators of chosen copies (or all) to save their work, or closes those copies
// down. Its texts are kept in "NetTalk.Ini", section "NetCloseAnApp_vok".
#include <string>

namespace vok::desktop {

inline constexpr const char* kCloseAppIniSection = "NetCloseAnApp_vok";

// The file that keeps the window's texts: "NetTalk.Ini" in the current directory unless
// set (an empty path restores that).
std::string closeAppIniPath();
void setCloseAppIniPath(std::string path);

}  // namespace vok::desktop

// Needs "Access" on "CloseApp"; started by the frame on a thread of its own.
void CloseApp();
