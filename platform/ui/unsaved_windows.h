#pragma once
// The windows of the program that hold changes not yet saved, as each window's thread
// last told after an event (what closing the program would ask about). When the program
// is shut down rather than closed by its operator, forms close without asking and keep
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
