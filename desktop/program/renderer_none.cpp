#include "desktop/program/renderer.h"

namespace vok::desktop {

// Built when no renderer is part of the program; a renderer build links renderer_qt.cpp
// instead of this file.
bool rendererBuiltIn() { return false; }

int runWithRenderer(int, char**, const DesktopRun& desktop, const RendererOptions&) { return desktop({}); }

}  // namespace vok::desktop
