/*
 * Keeps the process's two output hooks behind one mutex: the getters hand out copies, so a caller
 * runs its hook after the lock is released, and the setters swap hooks in one step.
 */
#include "platform/report/output_hooks.h"

#include <mutex>
#include <utility>

namespace vok::report {

namespace {
std::mutex hooksMutex;
PreviewHook previewHook;
PrintHook printHook;
}  // namespace

PreviewHook currentPreview() {
  std::lock_guard lock(hooksMutex);
  return previewHook;
}

PrintHook currentPrint() {
  std::lock_guard lock(hooksMutex);
  return printHook;
}

PreviewHook setPreviewHook(PreviewHook hook) {
  std::lock_guard lock(hooksMutex);
  return std::exchange(previewHook, std::move(hook));
}

PrintHook setPrintHook(PrintHook hook) {
  std::lock_guard lock(hooksMutex);
  return std::exchange(printHook, std::move(hook));
}

}  // namespace vok::report
