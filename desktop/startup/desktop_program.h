#pragma once
// The desktop program's own code: it sets up the process-wide objects, starts every
// library in the desktop order, runs the frame `Main` until the operator closes it, and
// then stops everything again in a fixed order. No step of it can stop the program;
// ending early is decided inside `Main`, and the whole close-down runs after it anyway.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/procedure_thread.h"

namespace vok::desktop {

// True when the command line asks for the network trace: one of "/nettalklog",
// "/nettalklogerrors", "/neterrors", "/netall", and not "/netnolog" (anywhere in the
// line, as written).
bool netTraceWanted(const std::vector<std::string>& commandLine);

// Runs the desktop program. `sources` makes the event source of every thread that shows
// windows (the frame's thread first): a renderer's factory for people, a scripted one
// for headless runs; empty leaves the process default. Returns the exit code.
int runDesktop(const std::vector<std::string>& commandLine, const ui::SourceFactory& sources);

}  // namespace vok::desktop
