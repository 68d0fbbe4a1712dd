/*
 * Lets the start and the stop of a library each succeed once, keeps a process-wide trace of both,
 * and hands an error manager to the calling thread's tables.
 */
#include "dictionary/library/library_chain.h"

#include <mutex>

#include "dictionary/library/vokglob.h"
#include "dictionary/table_support.h"
#include "platform/base/error_object.h"

namespace vok::dict {

namespace {
std::mutex traceMutex;
std::vector<std::string>& trace() {
  static std::vector<std::string> t;
  return t;
}
void record(const char* name, const char* step) {
  std::lock_guard lock(traceMutex);
  trace().push_back(std::string(name) + ":" + step);
}
}  // namespace

bool LibraryChain::startOnce() {
  // The exchange sets the flag and gives its old value in one step, so of two threads starting
  // together only one gets true.
  if (started_.exchange(true)) return false;
  record(name_, "INIT");
  return true;
}

bool LibraryChain::stopOnce() {
  if (stopped_.exchange(true)) return false;
  record(name_, "KILL");
  return true;
}

void handErrorsToTables(ErrorManager* errors) {
  ErrorManager* e = errors ? errors : &currentErrors();
  const auto& reg = registry();
  for (const auto* t : reg.tables) reg.access(t->index).setErrors(e);
}

std::vector<std::string> libraryTrace() {
  std::lock_guard lock(traceMutex);
  return trace();
}

}  // namespace vok::dict
