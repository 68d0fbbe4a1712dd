#pragma once
// Where a report's pages go to be shown and printed: the desktop plugs in its Qt
// preview and print; headless runs (services, tests) keep the page files instead.
#include <functional>
#include <string>
#include <vector>

namespace vok::report {

// Shows the pages; true when the operator confirms (prints or goes on).
using PreviewHook = std::function<bool(const std::vector<std::string>& pageFiles, const std::string& title)>;
// Sends the pages to the printer; true when they were handed over.
using PrintHook = std::function<bool(const std::vector<std::string>& pageFiles, const std::string& title)>;
// Process-wide, set once by a program before its threads start; each returns the hook
// it replaced. Empty hooks restore the headless defaults.
PreviewHook setPreviewHook(PreviewHook hook);
PrintHook setPrintHook(PrintHook hook);
// The hooks in force (empty: headless).
PreviewHook currentPreview();
PrintHook currentPrint();

}  // namespace vok::report
