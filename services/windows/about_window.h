#pragma once
// `ABOUTSCREEN`: the "About ..." window with the maker's notice and an OK button. It
// reads and writes nothing but its own window position (kept under "AboutScreen").
void ABOUTSCREEN();

namespace vok::windows {

// The lines of the maker's notice, top to bottom.
inline constexpr const char* kAboutLines[] = {
    "This software and its documentation are the property of",
    "Vok Freight Systems Pty Ltd, (c) 2004-2026.",
    "Vok Freight Systems Pty Ltd",
    "PO Box 1180, Carlton South VIC 3053, Australia",
    "Phone: +61 3 9000 1180",
    "Fax:   +61 3 9000 1181",
    "www.vokfreight.example",
};

}  // namespace vok::windows
