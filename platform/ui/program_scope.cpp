/*
 * Installs the source factory, event source and error manager in the constructor and switches them
 * in the destructor.
 */
#include "platform/ui/program_scope.h"

#include "platform/base/error_object.h"
#include "platform/ui/message_window.h"
#include "platform/ui/thread_context.h"

namespace vok::ui {

ProgramScope::ProgramScope(ErrorManager& errors, const SourceFactory& sources) {
  setSourceFactory(sources);
  frameSource_ = sources ? sources() : nullptr;
  previousSource_ = setEventSource(frameSource_.get());
  previousErrors_ = ErrorManager::current();
  ErrorManager::setCurrent(&errors);
  installMessageWindows(&errors);
}

ProgramScope::~ProgramScope() {
  // The destructor body runs before frameSource_ is released, so the source is still alive while
  // it is being replaced.
  setEventSource(previousSource_);
  setSourceFactory(nullptr);
  ErrorManager::setCurrent(previousErrors_);
}

}  // namespace vok::ui
