/*
 * Passes the request to the calling thread's event source, keeping WithOperator alive until it
 * answers.
 */
#include "platform/ui/file_dialog.h"

#include "platform/ui/thread_context.h"

namespace vok::ui {

std::optional<std::string> askFile(const FileDialogRequest& request) {
  WithOperator asking;
  return ThreadContext::current().source().fileDialog(request);
}

}  // namespace vok::ui
