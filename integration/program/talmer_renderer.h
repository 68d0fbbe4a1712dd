#pragma once
// Where talmer's renderer plugs in: with Qt (talmer_renderer_qt.cpp) the program runs on
// a thread of its own and the windows on the calling thread; without it
// (talmer_renderer_none.cpp) the program runs headless on the calling thread.
#include <functional>

#include "platform/ui/procedure_thread.h"

namespace vok::integration {

int runTalmerWithRenderer(int argc, char** argv, const std::function<int(const ui::SourceFactory&)>& program);

}  // namespace vok::integration
