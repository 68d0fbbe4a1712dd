#pragma once
// How a background program runs when it may show windows. Run by hand ("/exe") on a
// display, the window runtime's renderer takes the calling thread and the program runs
// on a thread of its own; its status window then shows in a small frame of its own,
// with a tray icon ("Show", "Hide", "Exit") where the desktop has a tray. Otherwise
// (a service, headless, no display, or a build without a renderer) the program simply
// runs on the calling thread.
#include <functional>

#include "platform/service/service_identity.h"

namespace vok::service {

// `id` gives the tray icon's text and picture.
int runShowingWindows(const ServiceIdentity& id, int argc, const char* const* argv,
                      const std::function<int()>& program);
int runShowingWindows(int argc, const char* const* argv, const std::function<int()>& program);

}  // namespace vok::service
