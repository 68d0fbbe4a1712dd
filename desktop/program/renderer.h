#pragma once
// The seam where the desktop's renderer plugs in: the factory of the event sources that
// show each thread's windows to people. Empty while no renderer is built into the
// program (the program then runs headless).
#include "platform/ui/procedure_thread.h"

namespace vok::desktop {

ui::SourceFactory rendererSourceFactory();

}  // namespace vok::desktop
