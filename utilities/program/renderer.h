#pragma once
// Where the utilities program's renderer plugs in: a renderer build (renderer_qt.cpp)
// runs the program on a thread of its own and the GUI on the calling thread; without a
// renderer (renderer_none.cpp) the program runs headless on the calling thread.
#include <functional>

#include "platform/ui/procedure_thread.h"

namespace vok::utilities {

using ProgramRun = std::function<int(const ui::SourceFactory&)>;

int runWithRenderer(int argc, char** argv, const ProgramRun& program);

}  // namespace vok::utilities
