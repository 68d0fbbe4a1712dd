#pragma once
// Procedures by the names they are known by ("BROWSECUSTFILE", "CloseApp"). Each
// subsystem declares its own; a program registers those it is put together with. The
// desktop frame looks an item's procedure up when it builds its menu (items without
// one stay disabled), and one subsystem opens another's window by name, so that
// neither includes the other.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vok::ui {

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

// Runs the procedure registered under `name` on the calling thread; false when there is
// none (the caller says so to the operator).
bool callProcedure(std::string_view name, const std::string& argument = {});

// A subsystem's procedures, declared once in its own folder.
struct ProcedureEntry {
  ProcedureEntry(const char* n, void (*plain)())
      : name(n), procedure([plain](const std::string&) { plain(); }) {}
  ProcedureEntry(const char* n, Procedure p) : name(n), procedure(std::move(p)) {}
  const char* name;
  Procedure procedure;
};
using ProcedureList = std::vector<ProcedureEntry>;
void registerProcedures(const ProcedureList& list);

}  // namespace vok::ui
