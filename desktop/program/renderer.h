#pragma once
// The seam where the desktop's renderer plugs in. A renderer build (renderer_qt.cpp)
// runs the desktop on a thread of its own while the GUI runs on the calling thread, and
// gives it the factory of the event sources that show each thread's windows to people;
// without a renderer (renderer_none.cpp) the desktop runs headless on the calling thread.
#include <functional>
#include <string>

#include "platform/ui/procedure_thread.h"

namespace vok::desktop {

// The desktop program, given its event sources; returns the exit code.
using DesktopRun = std::function<int(const ui::SourceFactory&)>;

struct RendererOptions {
  std::string grabFolder;  // --grab: pictures of a short tour of the program go here
  std::string grabLogin;   // the operator the tour logs in as
  std::string grabPassword;
};

// False in a build without a renderer.
bool rendererBuiltIn();

int runWithRenderer(int argc, char** argv, const DesktopRun& desktop, const RendererOptions& options);

}  // namespace vok::desktop
