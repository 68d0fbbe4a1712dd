#pragma once
// Start and stop of the global library, its own error and INI managers (used until a
// program hands over its own), and the per-thread set-up of the table objects.
#include "platform/base/current_managers.h"

// Starts the library once: the caller's managers (either may be null, leaving the
// library's own) become current and go to every table's access object of the calling
// thread. A second call does nothing.
void VOKGLOB_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR);
// Stops the library once; the global library has nothing below it to stop.
void VOKGLOB_KILL();

namespace vok::dict {

using vok::currentErrors;
using vok::currentIni;
using vok::desktopIniPath;
using vok::libraryErrors;
using vok::libraryIni;

// Builds the calling thread's access and relation objects of every table and gives them
// the current error manager. Threads that the runtime starts call it first; a thread
// that does not call it gets each table's objects at their first use.
void DictionaryInit();
// Clears the calling thread's record buffers (and their read positions) and its own
// globals, so that nothing of one unit of work (a web request) reaches the next.
void DictionaryClear();

bool initDone();
bool killDone();

}  // namespace vok::dict
