#pragma once
// Once-only start and stop of one library of the system. Every library's INIT runs its
// work the first time only and then starts the libraries it depends on; its KILL stops
// the same libraries in the same order. The order of all starts and stops is kept so
// that it can be checked.
#include <atomic>
#include <string>
#include <vector>

namespace vok {
class ErrorManager;
class IniFile;
}  // namespace vok

namespace vok::dict {

class LibraryChain {
 public:
  explicit LibraryChain(const char* name) : name_(name) {}
  // True the first time; records "<NAME>:INIT".
  bool startOnce();
  // True the first time; records "<NAME>:KILL".
  bool stopOnce();

 private:
  const char* name_;
  std::atomic<bool> started_{false};
  std::atomic<bool> stopped_{false};
};

// Gives the error manager (the current one when null) to every table's access object of
// the calling thread, as each library's INIT does for the tables it uses.
void handErrorsToTables(ErrorManager* errors);

std::vector<std::string> libraryTrace();

}  // namespace vok::dict
