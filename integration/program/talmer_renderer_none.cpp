#include "integration/program/talmer_renderer.h"

namespace vok::integration {

// Built when no renderer is part of the program.
int runTalmerWithRenderer(int, char**, const std::function<int(const ui::SourceFactory&)>& program) {
  return program({});
}

}  // namespace vok::integration
