#pragma once
// The windows of the program that hold changes not yet saved, as each window manager
// notes after every event and as it closes. Closing the program does not go by this
// list: each window answers the program's request to close as its close box does (see
// ChildThreads::askToClose). When an administrator shuts the program down instead
// (the remote close-down sets the flag below), forms close without asking and keep
// nothing.
#include <string>
#include <vector>

namespace vok::ui {

// `window` (any address that names it while it is open) holds changes, or no longer.
void noteUnsaved(const void* window, const std::string& title, bool holds);
// The titles of the windows that hold changes, in the order they began to.
std::vector<std::string> unsavedWindows();

// The program is being shut down over unsaved changes: forms close without asking.
void setClosingOverChanges(bool on);
bool closingOverChanges();

}  // namespace vok::ui
