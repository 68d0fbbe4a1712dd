#pragma once
// The procedures this program is put together with, registered under the names the
// frame's menu and toolbar know them by. Items whose procedure is not listed here stay
// disabled.
#include <string>
#include <vector>

namespace vok::desktop {

// Registers every procedure of the program (again, when called again).
void registerProgramProcedures();
// The names registerProgramProcedures() registers.
std::vector<std::string> programProcedureNames();

}  // namespace vok::desktop
