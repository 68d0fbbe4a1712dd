#pragma once
// The procedures the desktop's menu and toolbar can start, by the names they are known
// by ("BROWSECUSTFILE", "CloseApp"). Each library or window module registers its own
// procedures when the program is put together; the frame looks an item's procedure up
// when it builds its menu and keeps the items without one disabled.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::desktop {

// A procedure with the one text argument a menu item may pass (ignored by the
// procedures that take none).
using Procedure = std::function<void(const std::string& argument)>;

void registerProcedure(std::string name, Procedure procedure);
// For procedures that take no argument.
void registerPlainProcedure(std::string name, std::function<void()> procedure);
void unregisterProcedure(std::string_view name);

// A copy of the procedure registered under `name` (compared without case); empty when
// there is none.
Procedure findProcedure(std::string_view name);
bool hasProcedure(std::string_view name);
std::vector<std::string> registeredProcedures();

}  // namespace vok::desktop
