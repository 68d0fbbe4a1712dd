// Builds without a renderer: the program runs on the calling thread, windows headless.
#include "platform/service/window_host.h"

namespace vok::service {

int runShowingWindows(const ServiceIdentity&, int, const char* const*, const std::function<int()>& program) {
  return program();
}

int runShowingWindows(int, const char* const*, const std::function<int()>& program) { return program(); }

}  // namespace vok::service
