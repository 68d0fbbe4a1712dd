/*
 * Keeps one process-wide table of procedures under upper-cased names, guarded by a mutex. Lookups
 * hand out copies, and callProcedure runs its copy after the lock is released, so a running
 * procedure may itself register, find or call others.
 */
#include "platform/ui/procedure_registry.h"

#include <map>
#include <mutex>

#include "platform/base/text_util.h"

namespace vok::ui {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::pair<std::string, Procedure>> byKey;  // upper-cased name
};

// Built on first use, so registration also works from another file's static initializers.
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void registerProcedure(std::string name, Procedure procedure) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // The key is made before `name` is moved into the entry, which keeps the original spelling for
  // registeredProcedures. Registering "closeapp" after "CloseApp" replaces the first.
  std::string key = upper(name);
  r.byKey[key] = {std::move(name), std::move(procedure)};
}

void registerPlainProcedure(std::string name, std::function<void()> procedure) {
  registerProcedure(std::move(name), [p = std::move(procedure)](const std::string&) { p(); });
}

void unregisterProcedure(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.byKey.erase(upper(std::string(name)));
}

Procedure findProcedure(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byKey.find(upper(std::string(name)));
  return it == r.byKey.end() ? Procedure{} : it->second.second;
}

// An entry that holds an empty function counts as absent here.
bool hasProcedure(std::string_view name) { return static_cast<bool>(findProcedure(name)); }

std::vector<std::string> registeredProcedures() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> out;
  for (const auto& [key, entry] : r.byKey) out.push_back(entry.first);
  return out;
}

bool callProcedure(std::string_view name, const std::string& argument) {
  Procedure procedure = findProcedure(name);
  if (!procedure) return false;
  procedure(argument);
  return true;
}

void registerProcedures(const ProcedureList& list) {
  for (const auto& entry : list) registerProcedure(entry.name, entry.procedure);
}

}  // namespace vok::ui
