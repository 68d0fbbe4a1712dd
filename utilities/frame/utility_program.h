#pragma once
// The utilities program around its frame: the process-wide error and INI objects
// ("vokutil.INI", which keeps each window's place), the login kit's set-up, the global
// library's start, the frame `Main`, and the close-down in the reverse order. It starts
// no other library of the system.
#include "platform/ui/procedure_thread.h"

namespace vok::utilities {

// Registers the tools this program is put together with, by the names the menu uses.
void registerUtilityProcedures();

// Runs the program; `sources` makes the event source of every thread that shows windows
// (the frame's first). Returns the exit code.
int runUtilities(const ui::SourceFactory& sources);

}  // namespace vok::utilities
