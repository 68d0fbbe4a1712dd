#include "utilities/program/renderer.h"

namespace vok::utilities {

// Built when no renderer is part of the program.
int runWithRenderer(int, char**, const ProgramRun& program) { return program({}); }

}  // namespace vok::utilities
