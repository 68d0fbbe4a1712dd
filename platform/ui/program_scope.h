#pragma once
// The window context of a windowed program's main thread for the length of its run: the
// factory of every later thread's event source, the frame thread's own source, the
// process's error manager and the message windows that report through it. Each program
// (the desktop, the utilities, talmer) opens one before its libraries start; the
// destructor puts back what was there before, so headless tests can run one program after
// another in one process.
#include <memory>

#include "platform/ui/procedure_thread.h"

namespace vok {
class ErrorManager;
}

namespace vok::ui {

class ProgramScope {
 public:
  // `errors` must outlive the scope (the libraries keep a reference: the programs keep it
  // for the whole process). `sources` empty leaves the process default source.
  ProgramScope(ErrorManager& errors, const SourceFactory& sources);
  ~ProgramScope();
  ProgramScope(const ProgramScope&) = delete;
  ProgramScope& operator=(const ProgramScope&) = delete;

 private:
  std::shared_ptr<EventSource> frameSource_;
  EventSource* previousSource_ = nullptr;
  ErrorManager* previousErrors_ = nullptr;
};

}  // namespace vok::ui
