#pragma once
// Start and stop of the vokmnt library, the maintenance windows of the desktop program
// (once each; see library_chain.h).
//   - VOKMNT_INIT runs its work the first time only: the caller's error object (the
//     current one when null) goes to the calling thread's access object of every table
//     the library uses, then VOKINV_INIT and VOKPCJ_INIT start with the two objects
//     exactly as received (null stays null: those libraries keep their own).
//   - VOKMNT_KILL runs the first time only, also without a preceding start: VOKINV_KILL,
//     then VOKPCJ_KILL. It releases nothing of its own.
// Before a start, or when the caller gives no objects, the windows report through the
// global library's own error object and keep their positions in the desktop INI file
// (dictionary/library/vokglob.h).
#include <span>

namespace vok {
class ErrorManager;
class IniFile;
}  // namespace vok

void VOKMNT_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR);
void VOKMNT_KILL();

namespace vok::mnt {
// The labels of the tables whose access objects VOKMNT_INIT gives the error object to.
std::span<const char* const> libraryTables();
}  // namespace vok::mnt
