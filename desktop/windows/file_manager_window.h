#pragma once
// RUNTIMEFILEMANAGER (window procedure RuntimeFileManager), the window "File Manager":
// every declared table with its record count; the operator tags tables and gets their
// information, creates the missing ones from the dictionary or packs them. It can
// create and pack tables, so it asks for rights of its own on "RuntimeFileManager":
// "Access" to open it, "Create" and "Pack" for those two buttons.
void RUNTIMEFILEMANAGER();
inline void RuntimeFileManager() { RUNTIMEFILEMANAGER(); }
