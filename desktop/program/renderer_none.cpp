#include "desktop/program/renderer.h"

namespace vok::desktop {

// Built when no renderer is part of the program; a renderer build links its own
// definition instead of this file.
ui::SourceFactory rendererSourceFactory() { return {}; }

}  // namespace vok::desktop
